/*
 * Fills a popup view with the texts and prices of an offer and turns its buy click into a
 * purchase. The double booster's adapter exposes the clicks to its listener, which has to call
 * Purchase and Close itself, whereas the comeback deal handles both clicks here. SetView has to
 * run first, since no method checks the view for null; Inject then supplies the store. The legacy
 * popup gets its parts in the constructor and reacts to clicks once Start has run.
 */
#include "game/store/offers/ConversionOfferPopups.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "game/store/Products.h"
#include "game/store/StoreScreen.h"
#include "game/store/StoreService.h"
#include "game/store/offers/LimitedOffer.h"
#include "game/store/offers/OfferViews.h"

#include <fmt/format.h>

namespace Frostmere::Store {

using namespace Runtime::Features::DoubleRocketBoosterConsumable;

namespace {

// Adds a duration only when the product has perk durations and a label for the booster perk: a
// label of "12h" gives "Two rocket boosts in every run for 12h!", no label gives "Two rocket
// boosts in every run!".
std::string PerkPitch(IAPProductData& product) {
    std::string text = "Two rocket boosts in every run";
    if (auto* perks = product.AsPerkDurations()) {
        const auto hours = perks->GetDurationLabel(ConsumableBoosterService::PerkId);
        if (!hours.empty()) text += " for " + hours;
    }
    return text + "!";
}

} // namespace

void BoosterOfferPopup::Inject(Engine::Container& container) { _store = &container.Resolve<StoreService>(); }
void BoosterOfferPopup::ShowOffer(IAPProductData& product) {
    _view->SetTitle("DOUBLE BOOSTER");
    _view->SetBody(PerkPitch(product));
    _view->SetTimer({});
    _view->SetBadge({});
    // Both steps may yield null: a product without reference pricing, or without a reference
    // product, passes an empty old price.
    auto* reference = product.AsReferencePriced();
    auto* old = reference ? reference->ReferencePriceProduct() : nullptr;
    _view->SetPrices(product.Price(), old ? old->Price() : std::string());
}
void BoosterOfferPopup::Enqueue(const std::string& reason) { _view->Show(reason); }
bool BoosterOfferPopup::IsCurrent() const { return _view->IsCurrent(); }
void BoosterOfferPopup::Close() { _view->Close(); }
// Does nothing until Inject has set the store.
void BoosterOfferPopup::Purchase(IAPProductData& product) {
    if (_store)
        BuyFromPopup(*_store, product, &_view->GetGameObject(), "double_rocket_booster_consumable", "Double Booster Popup");
}
CallbackList<>& BoosterOfferPopup::OnPurchaseClicked() { return _view->BuyClicked; }
CallbackList<>& BoosterOfferPopup::OnCloseClicked() { return _view->CloseClicked; }

// Closing needs no store, so it is connected here, while buying waits for Inject.
void RepurchaseOfferPopup::SetView(OfferPopupView& view) {
    _view = &view;
    _close = view.CloseClicked.Add([this] { _view->Close(); });
}
// Subscribes to the view's buy click, so the view must already be set. The lambda keeps a
// reference to the store, which must outlive the connection.
void RepurchaseOfferPopup::Inject(Engine::Container& container) {
    auto& store = container.Resolve<StoreService>();
    _buy = _view->BuyClicked.Add([this, &store] {
        if (_product) BuyFromPopup(store, *_product, &_view->GetGameObject(), RepurchaseOfferController::AnalyticsName, "menu");
    });
}
void RepurchaseOfferPopup::Setup(DiscountedIAPProductData& product, IAPProductData& original, int discountPercent,
                                 float secondsRemaining) {
    // A later buy click purchases this product, so it must outlive the popup's use of it; before
    // the first Setup a click buys nothing.
    _product = &product;
    _view->SetTitle("COMEBACK DEAL");
    _view->SetIcon(product.Icon());
    _view->SetBody(original.TitleName());
    _view->SetBadge(fmt::format("-{}%", discountPercent));
    _view->SetPrices(product.Price(), original.Price());
    _view->SetBuyInteractable(product.CanBePurchased());
    _view->SetTimer(FormatOfferCountdown(secondsRemaining));
}
void RepurchaseOfferPopup::SetTimerText(float secondsLeft) { _view->SetTimer(FormatOfferCountdown(secondsLeft)); }
void RepurchaseOfferPopup::Enqueue() { _view->Show(); }
void RepurchaseOfferPopup::Close() { _view->Close(); }

LegacyBoosterPopup::LegacyBoosterPopup(OfferPopupView& popup, IAPStoreUI& store, IAPProductData* product)
    : _popup(popup), _store(store), _product(product) {}

void LegacyBoosterPopup::Start() {
    // A second Start must not subscribe again, or one click would buy twice.
    if (!_connections.empty()) return;
    _connections.push_back(_popup.BuyClicked.Add([this] {
        if (_product) _store.BuyProduct(*_product, &_popup.GetGameObject(), "post_game_offer");
        _popup.Close();
    }));
    _connections.push_back(_popup.CloseClicked.Add([this] { _popup.Close(); }));
}

} // namespace Frostmere::Store
