#include "game/liveops/ScheduledOfferShopBlocks.h"

#include "game/liveops/offers/ScheduledOfferControllerBase.h"
#include "game/store/StoreScreen.h"

#include <fmt/format.h>

namespace Frostmere::Runtime::Features::LiveOps {

namespace {
std::string Line(const Rewards::RewardEntry& e) {
    using Rewards::RewardType;
    const char* name = e.Type == RewardType::Coins ? "COINS" : e.Type == RewardType::Gems ? "GEMS" : e.Type == RewardType::Tickets ? "TICKETS" : "GIFT";
    return e.Amount > 0 ? fmt::format("{} {}", e.Amount, name) : std::string(name);
}
} // namespace

ScheduledOfferShopOfferController::ScheduledOfferShopOfferController(Store::ShopBlockSlots& slots,
                                                                     ScheduledOffers::ScheduledOfferControllerBase& offer,
                                                                     Store::ShopBlockSlot slot, std::string title, bool popupWhileBlocked)
    : _slots(slots), _offer(offer), _slot(slot), _title(std::move(title)), _popupWhileBlocked(popupWhileBlocked) {}

void ScheduledOfferShopOfferController::Start() {
    _availability = _offer.AvailabilityChanged().Add([this] { _changed(); });
    _attached = _slots.Attach(_slot, *this);
}

void ScheduledOfferShopOfferController::Dispose() {
    _attached.Release();
    _availability.Release();
}

Store::ShopBlockState ScheduledOfferShopOfferController::BlockState() {
    Store::ShopBlockState state;
    state.visible = _offer.IsAvailable();
    if (!state.visible) return state;
    const auto data = _offer.GetDisplayData();
    state.title = _title;
    state.countdown = "ENDS IN " + Store::IAPStoreUI::FormatCountdown(static_cast<float>(data.TimeRemaining.TotalSeconds()));
    state.price = data.CanPurchase ? data.Price
                                   : "IN " + Store::IAPStoreUI::FormatCountdown(static_cast<float>(data.TimeUntilPurchasable.TotalSeconds()));
    std::string line;
    for (const auto& group : data.Rewards)
        for (const auto& e : group.Rewards) line += (line.empty() ? "" : " + ") + Line(e);
    if (!line.empty()) state.cards.push_back(line);
    return state;
}

void ScheduledOfferShopOfferController::OpenFromShop(Engine::RectTransform* source) {
    if (_popupWhileBlocked && !_offer.CanPurchase()) return _offer.OpenPopupFromShop();
    _offer.RequestPurchase(source, SHOP_LOCATION);
}

} // namespace Frostmere::Runtime::Features::LiveOps
