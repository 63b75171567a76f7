/*
 * Carries calls from the offers to the popups and menu buttons, and sends purchases back to the
 * store. The booster, limited and comeback presenters share one OfferScreens, whose Buy builds the
 * purchase request for them. The comeback and limited presenters buy directly from the popup's
 * click; the booster's only raises its own callbacks and waits for its listener to call Purchase.
 * The legacy popup bypasses all this and buys through the store screen. Subscriptions are made in
 * the constructors, except for the legacy popup's, which Start makes.
 */
#include "game/store/offers/ConversionOfferPresenters.h"

#include "engine/core/GameObject.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/store/Products.h"
#include "game/store/StoreScreen.h"
#include "game/store/StoreService.h"
#include "game/store/offers/LimitedOfferPopUp.h"
#include "game/store/offers/OfferViews.h"
#include "game/ui/PopupManager.h"

#include <fmt/format.h>

namespace Frostmere::Store {

using namespace Runtime::Features::DoubleRocketBoosterConsumable;

namespace {

// Callers pass the offer's analytics name, so listeners on the event bus can tell which offer was
// shown and why.
void RaiseShown(const char* name, const std::string& reason) {
    EventBus<PopupShownEvent>::Raise(PopupShownEvent(name, reason));
}

} // namespace

// Compares addresses, so it holds only for this very popup object, not for another one with the
// same content.
bool OfferScreens::IsCurrent(const UI::PopupBase& popup) const { return _popups.CurrentPopup() == &popup; }

void OfferScreens::Buy(IAPProductData& product, Engine::GameObject* from, const char* shopId, const char* shopName) {
    PurchaseRequest request;
    // Without an object the request keeps its default target; the purchase still goes ahead.
    if (from) request.target = Engine::Ref<Engine::GameObject>(from);
    request.shopID = shopId;
    request.shopName = shopName;
    request.gameLocation = "popup";
    _store.Purchase(product, std::move(request));
}

namespace {

// The perk is looked up by the service's PerkId, so products that grant other perks get the plain
// sentence. With a label of "3h" the text ends in "run for 3h!".
std::string PerkPitch(IAPProductData& product) {
    std::string text = "Two rocket boosts in every run";
    if (auto* perks = product.AsPerkDurations()) {
        const auto hours = perks->GetDurationLabel(ConsumableBoosterService::PerkId);
        if (!hours.empty()) text += " for " + hours;
    }
    return text + "!";
}

} // namespace

// Forwards the view's clicks to this object's own callback lists. Neither click buys or closes
// anything by itself; that is left to whoever listens to OnPurchaseClicked and OnCloseClicked.
BoosterScreens::BoosterScreens(OfferScreens& screens) : _screens(screens), _popup(screens.views.boosterPopup) {
    _buy = _popup.BuyClicked.Add([this] { _purchase(); });
    _close = _popup.CloseClicked.Add([this] { _closeClicked(); });
}
IConsumableBoosterPopup* BoosterScreens::FindPopup() { return this; }
void BoosterScreens::Enqueue(const std::string& reason) { _popup.Show(reason); }
// The argument is ignored because this object is the only popup that FindPopup hands out.
bool BoosterScreens::IsCurrent(const IConsumableBoosterPopup&) const { return _screens.IsCurrent(_popup); }
void BoosterScreens::Purchase(IAPProductData& product) {
    _screens.Buy(product, &_popup.GetGameObject(), "double_rocket_booster_consumable", "Double Booster Popup");
}
void BoosterScreens::ShowOffer(IAPProductData& product) {
    _popup.SetTitle("DOUBLE BOOSTER");
    _popup.SetBody(PerkPitch(product));
    _popup.SetTimer({});
    _popup.SetBadge({});
    auto* reference = product.AsReferencePriced();
    // The old price comes from another product, the reference one; without it the string is empty.
    auto* old = reference ? reference->ReferencePriceProduct() : nullptr;
    _popup.SetPrices(product.Price(), old ? old->Price() : std::string());
}
void BoosterScreens::Close() { _popup.Close(); }

LimitedButton::LimitedButton(LimitedOfferButton& button) : _button(button) {
    _click = _button.OnClick.Add([this] { _onClick(); });
}
// The button takes finished text, so the seconds are formatted here, unlike the limited popup,
// which is given the raw seconds.
void LimitedButton::SetTimerText(float secondsLeft) { _button.SetTimerText(FormatOfferCountdown(secondsLeft)); }
void LimitedButton::HighlightLowTimeLeft(bool on, bool force) { _button.HighlightLowTimeLeft(on, force); }
void LimitedButton::SetRequestShow(bool value) { _button.SetRequestShow(value); }
void LimitedButton::SetRequestHide(bool value) { _button.SetRequestHide(value); }

LimitedScreens::LimitedScreens(OfferScreens& screens)
    : _screens(screens), _popup(screens.views.limitedPopup), _button(screens.views.limitedButton) {
    // The popup passes the product with the click, so no current product has to be stored here, as
    // the comeback presenter does.
    _buy = _popup.BuyClicked.Add(
        [this](LimitedTimeOfferProductData& product) { _screens.Buy(product, _popup.EmitTarget(), "cvr_offer", "Limited Offer"); });
}
ILimitedOfferPopUp* LimitedScreens::FindPopup() { return this; }
// Points to a member, so the button is valid only as long as this presenter.
ILimitedOfferButton* LimitedScreens::FindButton() { return &_button; }
void LimitedScreens::EnqueuePopup() { _popup.Show(); }
// The Store:: prefix is needed: inside the class the plain name finds this one-argument member and
// hides the free function.
void LimitedScreens::RaiseShown(const std::string& reason) { Store::RaiseShown(LimitedOfferController::AnalyticsName, reason); }
void LimitedScreens::SetProductData(LimitedTimeOfferProductData& product) { _popup.SetProductData(product); }
void LimitedScreens::SetStoreReviewMode(bool on) { _popup.SetStoreReviewMode(on); }
void LimitedScreens::SetNormalMode() { _popup.SetNormalMode(); }
void LimitedScreens::SetLastChanceMode(bool animated) { _popup.SetLastChanceMode(animated); }
void LimitedScreens::SetTimerText(float secondsLeft) { _popup.SetTimerText(secondsLeft); }
void LimitedScreens::SetPurchased() { _popup.SetPurchased(); }
void LimitedScreens::Close() { _popup.Close(); }
// All three must hold: a popup left in last chance mode does not count once it is purchased, or
// while it or a parent object is inactive.
bool LimitedScreens::IsLastChanceOpen() const {
    return _popup.LastChanceMode() && !_popup.IsPurchased() && _popup.GetGameObject().ActiveInHierarchy();
}

RepurchaseScreens::RepurchaseScreens(OfferScreens& screens)
    : _screens(screens), _popup(screens.views.repurchasePopup), _button(screens.views.dealButton) {
    // A click before the first SetupPopup finds no product and buys nothing.
    _buy = _popup.BuyClicked.Add([this] {
        if (_product) _screens.Buy(*_product, &_popup.GetGameObject(), "repurchase_offer", "menu");
    });
    _close = _popup.CloseClicked.Add([this] { _popup.Close(); });
}
// Run this before EnqueuePopup so the popup opens with current content. The product is kept by
// address for the buy click, and each call replaces the one before.
void RepurchaseScreens::SetupPopup(DiscountedIAPProductData& product, IAPProductData& original, int discountPercent,
                                   float secondsRemaining) {
    _product = &product;
    _popup.SetTitle("COMEBACK DEAL");
    _popup.SetIcon(product.Icon());
    _popup.SetBody(original.TitleName());
    // A discount of 40 reads "-40%"; the percentage is taken as given and not checked against the
    // two prices.
    _popup.SetBadge(fmt::format("-{}%", discountPercent));
    _popup.SetPrices(product.Price(), original.Price());
    _popup.SetBuyInteractable(product.CanBePurchased());
    _popup.SetTimer(FormatOfferCountdown(secondsRemaining));
}
void RepurchaseScreens::EnqueuePopup() { _popup.Show(); }
void RepurchaseScreens::ClosePopup() { _popup.Close(); }
void RepurchaseScreens::RaiseShown(const std::string& reason) { Store::RaiseShown(RepurchaseOfferController::AnalyticsName, reason); }
CallbackList<>* RepurchaseScreens::ButtonClick() { return &_button.OnClick; }
// Writes the same time to button and popup once. Nothing here counts down, so the caller must call
// again for each new value.
void RepurchaseScreens::StartCountdown(float secondsLeft) {
    _button.SetTimerText(FormatOfferCountdown(secondsLeft));
    _popup.SetTimer(FormatOfferCountdown(secondsLeft));
}
void RepurchaseScreens::SetOfferImage(const std::string& image) { _button.SetOfferImage(image); }
void RepurchaseScreens::SetRequestShow(bool value) { _button.SetRequestShow(value); }
void RepurchaseScreens::SetRequestHide(bool value) { _button.SetRequestHide(value); }

LegacyBoosterPopup::LegacyBoosterPopup(OfferPopupView& popup, IAPStoreUI& store, IAPProductData* product)
    : _popup(popup), _store(store), _product(product) {}

void LegacyBoosterPopup::Start() {
    // Existing connections mean Start has already run; Dispose empties the list, after which Start
    // can subscribe anew.
    if (!_connections.empty()) return;
    _connections.push_back(_popup.BuyClicked.Add([this] {
        // Buys while the popup is still open, then closes it, even when there was no product to
        // buy.
        if (_product) _store.BuyProduct(*_product, &_popup.GetGameObject(), "post_game_offer");
        _popup.Close();
    }));
    _connections.push_back(_popup.CloseClicked.Add([this] { _popup.Close(); }));
}


} // namespace Frostmere::Store
