/*
 * Keeps the store's offer blocks in step with their offers. Start subscribes to the store opening,
 * the offer's availability and the block's taps; the first two lead to Refresh, which sets
 * visibility, fills a shown block and has the store lay itself out again when visibility changed.
 * Both controllers follow this path and differ in what a tap does. Disposing clears the
 * connections, after which Start can subscribe again.
 */
#include "game/liveops/ScheduledOfferShopBlocks.h"

#include "engine/core/GameObject.h"
#include "game/liveops/blackfriday/BlackFriday.h"
#include "game/liveops/blackfriday/ui/BlackFridayViews.h"
#include "game/liveops/offers/ScheduledOfferControllerBase.h"
#include "game/liveops/ui/ScheduledOfferViews.h"
#include "game/store/StoreScreen.h"

namespace Frostmere::Runtime::Features::LiveOps {

ScheduledOfferShopOfferController::ScheduledOfferShopOfferController(Store::IAPStoreUI& storeUI,
                                                                     ScheduledOffers::ScheduledOfferControllerBase& offer,
                                                                     ScheduledOffers::UI::ScheduledOfferShopBlock& block,
                                                                     bool popupWhileBlocked)
    : _storeUI(storeUI), _offer(offer), _popupWhileBlocked(popupWhileBlocked), _block(&block) {}

void ScheduledOfferShopOfferController::Start() {
    // A second Start stops here; subscribing twice would run each handler twice, and a single tap
    // could then ask to buy twice.
    if (!_connections.empty()) return;
    _connections.push_back(_storeUI.StoreOpened.Add([this] { Refresh(); }));
    _connections.push_back(_offer.AvailabilityChanged().Add([this] { Refresh(); }));
    _connections.push_back(_block->PurchaseClicked().Add([this](Engine::RectTransform* source) { OnPurchaseClicked(source); }));
    // The offer may already be available, so the block is set now and not left until the first
    // event.
    Refresh();
}

void ScheduledOfferShopOfferController::Refresh() {
    auto& object = _block->GetGameObject();
    const bool shown = _offer.IsAvailable();
    // Must be read before SetActive, or the comparison below would find no change and the store
    // would keep its old layout.
    const bool wasShown = object.ActiveSelf();
    // Shown first: a countdown started on a hidden block would not run.
    object.SetActive(shown);
    if (shown) _block->Setup(_offer.GetDisplayData());
    if (wasShown != shown) _storeUI.Relayout();
}

void ScheduledOfferShopOfferController::OnPurchaseClicked(Engine::RectTransform* source) {
    // With the flag off, CanPurchase is not consulted, and the request goes to the offer even when
    // it would answer no.
    if (_popupWhileBlocked && !_offer.CanPurchase()) return _offer.OpenPopupFromShop();
    _offer.RequestPurchase(source, SHOP_LOCATION);
}

} // namespace Frostmere::Runtime::Features::LiveOps

namespace Frostmere::Runtime::Features::LiveOps {

void BlackFridayShopOfferController::Start() {
    if (!_connections.empty()) return;
    _connections.push_back(_storeUI.StoreOpened.Add([this] { Refresh(); }));
    _connections.push_back(_offer.AvailabilityChanged().Add([this] { Refresh(); }));
    _connections.push_back(_block.Clicked().Add([this] { _offer.OpenPopupFromShop(); }));
    Refresh();
}

void BlackFridayShopOfferController::Refresh() {
    auto& object = _block.GetGameObject();
    const bool shown = _offer.IsAvailable();
    const bool wasShown = object.ActiveSelf();
    // Shown first: a countdown started on a hidden block would not run.
    object.SetActive(shown);
    if (shown) _block.Setup(_offer.GetDisplayData());
    // A refresh that leaves the block shown changes its contents only, without a new layout.
    if (wasShown != shown) _storeUI.Relayout();
}

} // namespace Frostmere::Runtime::Features::LiveOps
