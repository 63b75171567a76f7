#pragma once
// The Black Friday offer's model: cards of store products sold inside one calendar window, all
// sharing a cap of takes per window (a buy-all is one take); the remote record, the saved takes
// and their storage, the window, the display data, and the interface the store block uses.
#include "game/economy/rewards/RewardModel.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/storage/CallbackList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
}

namespace Frostmere::Runtime::Features::BlackFriday {

using Rewards::LiveOpsReward;
using ScheduledOffers::IOfferProduct;

struct BlackFridayRemoteData {
    static constexpr const char* TypeName = "BlackFridayRemoteData";
    bool IsEnabled = false;
    std::int32_t MinLevel = 2;
    std::string ScheduleStart;
    std::string ScheduleEnd;
    // A field of the wrong kind keeps its default (said in `problem`); none for a non-object.
    static std::optional<BlackFridayRemoteData> FromJson(std::string_view text, std::string* problem = nullptr);
};

struct BlackFridayOfferEntry {
    IOfferProduct* _product = nullptr;
    std::vector<LiveOpsReward> _rewards;
    IOfferProduct* Product() const { return _product; }
    const std::vector<LiveOpsReward>& Rewards() const { return _rewards; }
};

struct BlackFridayConfig {
    std::string _remoteDataId = "BlackFriday";
    std::string _offerId = "black_friday";
    std::string _offerName = "Black Friday";
    std::int32_t _maxPurchases = 3;
    std::vector<BlackFridayOfferEntry> _offers;
    IOfferProduct* _buyAllProduct = nullptr;
    IOfferProduct* _buyAllOriginalPriceProduct = nullptr;

    // Read anew on every use: none before the data sets are built or without the data set.
    std::optional<BlackFridayRemoteData> RemoteData() const;
    bool IsEnabled() const;
    std::int32_t MinLevel() const;
    const std::string& OfferId() const { return _offerId; }
    const std::string& OfferName() const { return _offerName; }
    std::int32_t MaxPurchases() const { return _maxPurchases; }
    const std::vector<BlackFridayOfferEntry>& Offers() const { return _offers; }
    IOfferProduct* BuyAllProduct() const { return _buyAllProduct; }
    IOfferProduct* BuyAllOriginalPriceProduct() const { return _buyAllOriginalPriceProduct; }
    std::vector<LiveOpsReward> GetBuyAllRewards() const;
};

struct BlackFridayState {
    std::int64_t WindowStartTicks = 0;
    bool PopupShown = false;
    std::int32_t TotalPurchases = 0;
    std::vector<std::int32_t> PurchaseCounts;
    bool operator==(const BlackFridayState&) const = default;
};

class IBlackFridayStorage {
public:
    virtual ~IBlackFridayStorage() = default;
    virtual std::optional<BlackFridayState> Load() = 0;
    virtual void Save(const BlackFridayState& state) = 0;
    virtual void Clear() = 0;
};

class BlackFridayLocalStorage final : public IBlackFridayStorage {
public:
    static constexpr const char* STATE_KEY = "BlackFriday_State";
    // Far more cards than any sale shows.
    static constexpr std::size_t MaxCards = 1000;
    std::optional<BlackFridayState> Load() override;
    void Save(const BlackFridayState& state) override;
    void Clear() override;
    static const RecordCodec<BlackFridayState>& Codec();
    static std::string ToJson(const BlackFridayState& state);
    static std::optional<BlackFridayState> Parse(std::string_view text, std::string* error = nullptr);
};

struct BlackFridayWindow {
    bool IsActive = false;
    DateTime Start, End; // End exclusive
    static BlackFridayWindow Inactive() { return {}; }
};

struct BlackFridayScheduleEvaluator {
    static BlackFridayWindow Evaluate(const std::optional<BlackFridayRemoteData>& remoteData, DateTime utcNow);
};

class BlackFridayService {
public:
    BlackFridayService(IBlackFridayStorage& storage, int offerCount, int maxPurchases)
        : _storage(storage), _offerCount(offerCount), _maxPurchases(maxPurchases) {}
    void Initialize() { _state = Normalize(_storage.Load()); }
    BlackFridayState Normalize(std::optional<BlackFridayState> state) const;
    bool SyncWindow(DateTime windowStart);
    int RemainingPurchases() const;
    bool IsOutOfStock() const { return RemainingPurchases() == 0; }
    int TotalPurchases() const { return _state.TotalPurchases; }
    bool PopupShown() const { return _state.PopupShown; }
    int GetPurchaseCount(int index) const;
    void MarkPopupShown();
    bool TryRecordPurchase(int index);
    bool TryRecordBuyAll();
    void Reset();
    const BlackFridayState& State() const { return _state; }

private:
    IBlackFridayStorage& _storage;
    int _offerCount;
    int _maxPurchases;
    BlackFridayState _state;
};

struct BlackFridayOfferDisplayData {
    std::string Price;
    bool CanPurchase = false;
    std::int32_t PurchaseCount = 0;
    std::vector<LiveOpsReward> Rewards;
};

struct BlackFridayDisplayData {
    TimeSpan TimeRemaining;
    int RemainingPurchases = 0;
    int MaxPurchases = 0;
    bool IsOutOfStock = true;
    std::vector<BlackFridayOfferDisplayData> Offers;
    std::string BuyAllPrice;
    std::optional<std::string> BuyAllOriginalPrice;
    int BuyAllDiscountPercent = 0;
    bool CanBuyAll = false;
};

// What the store's Black Friday block needs: whether to show, what to show, when to refresh,
// and the two actions (open the popup; take a card or the buy-all).
class IBlackFridayOffer {
public:
    virtual ~IBlackFridayOffer() = default;
    virtual bool IsAvailable() const = 0;
    virtual CallbackList<>& AvailabilityChanged() = 0;
    virtual BlackFridayDisplayData GetDisplayData() const = 0;
    virtual void OpenPopupFromShop() = 0;
    virtual void RequestOfferPurchase(int offerIndex, Engine::RectTransform* source) = 0;
    virtual void RequestBuyAllPurchase(Engine::RectTransform* source) = 0;
};

namespace UI {

class IBlackFridayPopup {
public:
    virtual ~IBlackFridayPopup() = default;
    virtual CallbackList<int, Engine::RectTransform*>& OfferPurchaseClicked() = 0;
    virtual CallbackList<Engine::RectTransform*>& BuyAllClicked() = 0;
    virtual void Setup(const BlackFridayDisplayData& data) = 0;
    virtual void Show(const std::string& reason) = 0;
    virtual void Close() = 0;
};

class IBlackFridayMenuButton {
public:
    virtual ~IBlackFridayMenuButton() = default;
    virtual CallbackList<>& OnClick() = 0;
    virtual void SetRemainingTime(TimeSpan timeRemaining) = 0;
    virtual void SetRequestShow(bool value) = 0;
    virtual void SetRequestHide(bool value) = 0;
};

} // namespace UI

// The views the offer drives, built with the interface.
struct BlackFridayViews {
    static constexpr const char* PopupId = "BlackFriday";
    UI::IBlackFridayPopup& popup;
    UI::IBlackFridayMenuButton& menuButton;
};

} // namespace Frostmere::Runtime::Features::BlackFriday
