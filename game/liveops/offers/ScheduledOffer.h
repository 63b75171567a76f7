/*
 * A config names one offer's schedule, product and rewards; the evaluator makes a ScheduleWindow
 * from the schedule, and the service holds that window's marks and keeps them through the storage
 * interface. Display data is a snapshot handed to the popup, while clicks come back through
 * callback lists. The service and the views struct hold references, so the storage and the views
 * must outlive them.
 */
#pragma once
// What every scheduled offer shares: its configuration, the per-window record and its storage,
// the window calculation, the data its screens show, and the interfaces of those screens.
#include "game/config/OverrideInfo.h"
#include "game/economy/rewards/RewardModel.h"
#include "game/liveops/schedules/Schedules.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/storage/CallbackList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere {
template <typename T>
class RecordCodec;
}

namespace Engine {
class RectTransform;
}

namespace Frostmere::Runtime::Features::ScheduledOffers {

class IOfferProduct;
using Rewards::LiveOpsReward;
using Utils::Database::OverrideInfoBool;
using Utils::Database::OverrideInfoInt;

struct ScheduledOfferConfig {
    std::string _offerId;
    std::string _offerName;
    std::string _scheduleDataSetId;
    OverrideInfoBool _isEnabled{false, true, {}};
    OverrideInfoInt _minFeatureLevel{false, 1, {}};
    // Not owned, and may be null: the controller checks it before use, and an offer without a
    // product shows an empty price and refuses purchases.
    IOfferProduct* _iapProduct = nullptr;
    std::vector<LiveOpsReward> _rewards;

    const std::string& OfferId() const { return _offerId; }
    const std::string& OfferName() const { return _offerName; }
    const std::string& ScheduleDataSetId() const { return _scheduleDataSetId; }
    bool IsEnabled() const { return _isEnabled.Get(); }
    int MinFeatureLevel() const { return _minFeatureLevel.Get(); }
    IOfferProduct* IapProduct() const { return _iapProduct; }
    const std::vector<LiveOpsReward>& Rewards() const { return _rewards; }
};

// Start and End carry meaning only while IsActive is true; the two-argument constructor sets it
// together with both ends.
struct ScheduleWindow {
    bool IsActive = false;
    DateTime Start, End;
    ScheduleWindow() = default;
    ScheduleWindow(DateTime start, DateTime end) : IsActive(true), Start(start), End(end) {}
    static ScheduleWindow Inactive() { return {}; }
};

struct ScheduledOfferEvaluator {
    // Gives an inactive window for a null schedule, for time that is not valid and for a moment
    // outside the schedule's windows.
    static ScheduleWindow Evaluate(const RecurringSchedules::ISchedule* schedule, bool isServerTimeValid, DateTime utcNow);
};

struct ScheduledOfferState {
    // The window the two flags belong to. A fresh record has 0, so the first real window differs
    // from it and resets the record.
    std::int64_t WindowStartTicks = 0;
    bool PopupShown = false;
    bool Purchased = false;
    bool operator==(const ScheduledOfferState&) const = default;
};

struct ScheduledOfferDisplayData {
    // Left at its default while no window is open or the time is not valid.
    TimeSpan TimeRemaining;
    std::string Price;
    // Needs both the product's consent and the offer's own purchase block to be off.
    bool CanPurchase = false;
    // Filled only while the offer blocks purchases; otherwise it stays at its default.
    TimeSpan TimeUntilPurchasable;
    std::optional<std::string> OriginalPrice;
    std::vector<LiveOpsReward> Rewards;
};

class IScheduledOffer {
public:
    virtual ~IScheduledOffer() = default;
    virtual bool IsAvailable() const = 0;
    virtual CallbackList<>& AvailabilityChanged() = 0;
    virtual ScheduledOfferDisplayData GetDisplayData() = 0;
    virtual void RequestPurchase(Engine::RectTransform* source, const std::string& location) = 0;
};

namespace UI {

class IScheduledOfferPopup {
public:
    virtual ~IScheduledOfferPopup() = default;
    virtual CallbackList<Engine::RectTransform*>& PurchaseClicked() = 0;
    // Called before Show, and again later when the price arrives or the purchase block changes, so
    // it must cope with being repeated on a popup already set up.
    virtual void Setup(const ScheduledOfferDisplayData& data) = 0;
    // The popup base's operations the controller uses.
    virtual void Show(const std::string& reason) = 0;
    virtual void Close() = 0;
    virtual std::string AnalyticsName() const = 0;
    // Lets the controller leave the popup alone if it has already gone by the time the rewards
    // have been presented.
    virtual bool IsShownInScene() const = 0;
};

class IScheduledOfferMenuButton {
public:
    virtual ~IScheduledOfferMenuButton() = default;
    virtual CallbackList<>& OnClick() = 0;
    virtual void SetRemainingTime(TimeSpan timeRemaining) = 0;
    // The right panel's requests.
    virtual void SetRequestShow(bool value) = 0;
    // Separate from the show request: the controller raises one or the other with true and does
    // not lower the opposite one itself.
    virtual void SetRequestHide(bool value) = 0;
};

} // namespace UI

// The views an offer drives, built with the interface: its popup and its right-panel button.
struct ScheduledOfferViews {
    UI::IScheduledOfferPopup& popup;
    UI::IScheduledOfferMenuButton& menuButton;
};

class IScheduledOfferStorage {
public:
    virtual ~IScheduledOfferStorage() = default;
    // None both when nothing is stored and when the record cannot be read; the service starts
    // afresh in either case.
    virtual std::optional<ScheduledOfferState> Load() = 0;
    virtual void Save(const ScheduledOfferState& state) = 0;
    virtual void Clear() = 0;
};

// "ScheduledOffer_" + offer id + "_State" as {"WindowStartTicks", "PopupShown", "Purchased"}.
class ScheduledOfferLocalStorage final : public IScheduledOfferStorage {
public:
    // Offer id "abc" gives "ScheduledOffer_abc_State". Changing an offer's id therefore leaves its
    // old record behind and starts a new one.
    explicit ScheduledOfferLocalStorage(const std::string& offerId) : _key("ScheduledOffer_" + offerId + "_State") {}
    const std::string& Key() const { return _key; }
    std::optional<ScheduledOfferState> Load() override;
    void Save(const ScheduledOfferState& state) override;
    void Clear() override;

    static const RecordCodec<ScheduledOfferState>& Codec();
    static std::string ToJson(const ScheduledOfferState& state);
    // None for text that is not such a record (said in `error`).
    static std::optional<ScheduledOfferState> Parse(std::string_view text, std::string* error = nullptr);

private:
    std::string _key;
};

// Call Initialize before reading the marks, then SyncWindow with the active window's start before
// setting them, so that a mark lands on the right window. Setting a mark twice saves once.
class ScheduledOfferService {
public:
    explicit ScheduledOfferService(IScheduledOfferStorage& storage) : _storage(storage) {}
    void Initialize();
    bool PopupShown() const { return _state.PopupShown; }
    bool Purchased() const { return _state.Purchased; }
    const ScheduledOfferState& State() const { return _state; }
    // True when the start differs from the recorded one and the marks were reset; false when the
    // window is the same.
    bool SyncWindow(DateTime windowStart);
    void MarkPopupShown();
    void MarkPurchased();
    void Reset();

private:
    IScheduledOfferStorage& _storage;
    ScheduledOfferState _state;
};

} // namespace Frostmere::Runtime::Features::ScheduledOffers
