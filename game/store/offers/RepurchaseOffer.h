#pragma once
// The repurchase offer: once, a player who bought a pack and then stopped buying is offered a
// discounted one for a while. The running offer is stored (its product, the original, the
// discount) and its countdown is a persistent timer, so it comes back after a restart.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/storage/CallbackList.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere {
class IAttemptTracker;
class ITimerService;
struct GameStateChangedEvent;
} // namespace Frostmere
namespace Frostmere::Store {
class IAPProductData;
class DiscountedIAPProductData;
} // namespace Frostmere::Store

namespace Frostmere {

struct DiscountOfferData {
    static constexpr const char* STORAGE_KEY = "RepurchaseOfferData";
    std::string offerProductId;
    std::string originalProductId;
    std::int32_t discountPercent = 0;
    bool hasBeenShown = false;

    // A fresh record for text that is absent, empty or not such a record (the last said once).
    static DiscountOfferData Load();
    // None for text that is not a record; fields of the wrong type keep their defaults.
    static std::optional<DiscountOfferData> Parse(std::string_view text);
    std::string ToJson() const;
    void Save() const;
    bool IsActive() const { return !offerProductId.empty(); }
    void ClearActiveOffer();
    static void Reset();
    bool operator==(const DiscountOfferData&) const = default;
};

// The start trigger: a lapsed payer. The last purchase of a pack that has a discounted version
// is remembered (in the purchase's own step); the offer may start once at least "threshold_hours"
// have passed since it and it lies at least "threshold_calendar_days" calendar days back.
struct RepurchaseTrigger {
    static constexpr const char* LastPurchaseIdKey = "RepurchaseOffer_LastPurchaseId";
    static constexpr const char* LastPurchaseTicksKey = "RepurchaseOffer_LastPurchaseTicks";
    static void RecordPurchase(const std::string& productId, DateTime utcNow);
    // Whether a new offer may start now, with the candidate ids (the lapsed product first).
    static bool Allows(float thresholdHours, int thresholdCalendarDays, DateTime utcNow, std::vector<std::string>& candidates);
};

class RepurchaseOfferHelper {
public:
    RepurchaseOfferHelper(float thresholdHours, int thresholdCalendarDays, Store::DiscountedIAPProductData* fallback,
                          std::vector<Store::DiscountedIAPProductData*> discounted)
        : _thresholdHours(thresholdHours), _thresholdCalendarDays(thresholdCalendarDays), _fallbackProduct(fallback),
          _discountedProducts(std::move(discounted)) {}
    Store::DiscountedIAPProductData* FindDiscountedProductById(const std::string& id) const;
    Store::IAPProductData* FindOriginalProductById(const std::string& id) const;
    Store::DiscountedIAPProductData* ResolveOfferProduct(const std::string& productId) const;
    float ThresholdHours() const { return _thresholdHours; }
    int ThresholdCalendarDays() const { return _thresholdCalendarDays; }
    Store::DiscountedIAPProductData* Fallback() const { return _fallbackProduct; }
    const std::vector<Store::DiscountedIAPProductData*>& Discounted() const { return _discountedProducts; }

private:
    float _thresholdHours;
    int _thresholdCalendarDays;
    Store::DiscountedIAPProductData* _fallbackProduct;
    std::vector<Store::DiscountedIAPProductData*> _discountedProducts;
};

// The offer's popup and its menu button, built with the interface.
class IRepurchaseOfferPopup {
public:
    virtual ~IRepurchaseOfferPopup() = default;
    virtual void Setup(Store::DiscountedIAPProductData& product, Store::IAPProductData& original, int discountPercent,
                       float secondsRemaining) = 0;
    virtual void SetTimerText(float secondsLeft) = 0;
    // Waits its turn in the popup queue.
    virtual void Enqueue() = 0;
    virtual void Close() = 0;
};

class IRepurchaseOfferButton {
public:
    virtual ~IRepurchaseOfferButton() = default;
    virtual CallbackList<>& Clicked() = 0;
    virtual void SetTimerText(float secondsLeft) = 0;
    virtual void SetOfferImage(const std::string& image) = 0;
    virtual void SetRequestShow(bool value) = 0;
    virtual void SetRequestHide(bool value) = 0;
};

struct RepurchaseOfferViews {
    IRepurchaseOfferPopup& popup;
    IRepurchaseOfferButton& button;
};

struct RepurchaseOfferRemote {
    bool enabled = false;
    int offerDurationSeconds = 0;
    float thresholdHours = 0;
    int thresholdCalendarDays = 0;
    static RepurchaseOfferRemote Read();
};

class RepurchaseOfferController final : public Engine::IStartable, public Engine::ITickable, public Engine::IDisposable {
public:
    static constexpr const char* DATASET_ID = "RepurchaseOffers";
    static constexpr const char* TIMER_KEY = "RepurchaseOfferTimer";
    static constexpr const char* AnalyticsName = "repurchase_offer";

    Store::DiscountedIAPProductData* _fallbackProduct = nullptr;
    std::vector<Store::DiscountedIAPProductData*> _discountedProducts;
    std::function<DateTime()> _utcNow; // the game's clock

    RepurchaseOfferController(RepurchaseOfferViews views, const IAttemptTracker& attempts, ITimerService& timers);
    ~RepurchaseOfferController() override { Dispose(); }

    void LoadRemoteConfigs(const RepurchaseOfferRemote& remote);
    void Start() override;
    void Tick() override;
    void Dispose() override;

    void TryProposeOffer();
    void OnGameStateChanged(const GameStateChangedEvent& e);
    void OnTimerComplete() { CloseOffer(); }
    void CheatForceShowOffer();
    const DiscountOfferData& OfferData() const { return _offerData; }
    static int DiscountPercent(float rate);

private:
    bool TryStartNewOffer();
    void RestoreFromRecord();
    void UpdateUIStates();
    void CloseOffer();
    void OnPurchased(Store::IAPProductData& product);
    float SecondsLeft() const;

    void ShowPopup(const std::string& reason);

    IRepurchaseOfferPopup& _popup;
    IRepurchaseOfferButton& _button;
    const IAttemptTracker& _attempts;
    ITimerService& _timers;
    bool _isFeatureEnabled = false;
    int _offerDurationSeconds = 0;
    DiscountOfferData _offerData;
    std::optional<RepurchaseOfferHelper> _offerHelper;
    bool _attached = false, _started = false;
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere
