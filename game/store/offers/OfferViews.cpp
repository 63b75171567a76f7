/*
 * Puts offer data on screen and passes clicks back out. The popup's setters write into whichever
 * parts were bound, so a layout may leave parts out, and its buttons raise callback lists that the
 * owner listens to. A menu button's show and hide requests change nothing on screen by themselves:
 * they raise the arrange callback, and Show and Hide then do the switching with a short scale
 * animation. The limited offer's button also fades its colours when time runs low.
 */
#include "game/store/offers/OfferViews.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UiTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/store/StoreService.h"

namespace Frostmere::Store {

void BuyFromPopup(StoreService& store, IAPProductData& product, Engine::GameObject* from, const char* shopId,
                  const char* shopName) {
    PurchaseRequest request;
    // Without `from` the request goes out with no target object.
    if (from) request.target = Engine::Ref<Engine::GameObject>(from);
    request.shopID = shopId;
    request.shopName = shopName;
    request.gameLocation = "popup";
    store.Purchase(product, std::move(request));
}

// Keeps the pointers and adds click listeners without removing earlier ones, so a second call with
// the same buttons would add a second set.
void OfferPopupView::SetParts(Parts parts) {
    _p = parts;
    if (_p.buy) _p.buy->_onClick.AddPersistentListener([this] { BuyClicked(); });
    if (_p.close) _p.close->_onClick.AddPersistentListener([this] { CloseClicked(); });
}

void OfferPopupView::SetTitle(const std::string& text) {
    _title = text;
    if (_p.title) _p.title->SetText(text);
}

void OfferPopupView::SetBody(const std::string& text) {
    if (_p.body) _p.body->SetText(text);
}

void OfferPopupView::SetTimer(const std::string& text) {
    // Stored before the label is checked, so TimerText answers even in a layout without a
    // countdown.
    _timer = text;
    if (!_p.timer) return;
    _p.timer->GetGameObject().SetActive(!text.empty());
    _p.timer->SetText(text);
}

void OfferPopupView::SetBadge(const std::string& text) {
    if (_p.badge) _p.badge->SetText(text);
    if (_p.badgeRoot) _p.badgeRoot->SetActive(!text.empty());
}

void OfferPopupView::SetPrices(const std::string& price, const std::string& old) {
    if (_p.buy) _p.buy->SetText(price.empty() ? "..." : price);
    if (!_p.oldPrice) return;
    // "4.99" with "9.99" shows both prices; an empty price with "9.99" shows just the dots, since
    // a crossed-out price means nothing beside an unknown one.
    _p.oldPrice->GetGameObject().SetActive(!price.empty() && !old.empty());
    _p.oldPrice->SetText(old);
}

void OfferPopupView::SetBuyInteractable(bool on) {
    if (_p.buy) _p.buy->SetInteractable(on);
}

void OfferPopupView::SetIcon(const std::string& sprite) {
    if (!_p.icon) return;
    const Engine::Sprite* found = _p.sprites && !sprite.empty() ? _p.sprites->Find(sprite) : nullptr;
    _p.icon->SetSprite(found);
    _p.icon->GetGameObject().SetActive(found != nullptr);
}

void OfferMenuButton::Bind(UI::TweenButton* button, Engine::Text* timer, Engine::Image* underlay, int prio) {
    _timer = timer;
    _underlay = underlay;
    _prio = prio;
    if (button) button->_onClick.AddPersistentListener([this] { OnClick(); });
}

void OfferMenuButton::SetTimerText(const std::string& text) {
    if (_timer) _timer->SetText(text);
}

// Acts when the state changes, so it can be called repeatedly without restarting the fade. The
// flag starts false, so `force` is what applies the default colours the first time.
void LimitedOfferButton::HighlightLowTimeLeft(bool on, bool force) {
    if (!force && on == _isHighlighted) return;
    // Old fades stop first; otherwise they and the new ones would write the same colours.
    _textColorTween.Kill();
    _underlayColorTween.Kill();
    _isHighlighted = on;
    const Engine::Color text = on ? textLastChanceColor : textDefaultColor;
    const Engine::Color underlay = on ? underlayLastChanceColor : underlayDefaultColor;
    if (auto* tweens = UI::Tweens::Of(*this)) {
        auto colour = [tweens](Engine::Graphic* graphic, Engine::Color to) {
            if (!graphic) return Engine::Tween{};
            // The tween holds a Ref, not the bare pointer, so a graphic destroyed during the
            // one-second fade is skipped.
            Engine::Ref<Engine::Graphic> ref(graphic);
            return tweens
                ->To<Engine::Color>([ref] { return ref ? ref->GetColor() : Engine::Color{}; },
                                    [ref](const Engine::Color& c) {
                                        if (ref) ref->SetColor(c);
                                    },
                                    to, 1.0f)
                .SetTarget(Engine::Ref<Engine::Object>(graphic));
        };
        _textColorTween = colour(_timer, text);
        _underlayColorTween = colour(_underlay, underlay);
    } else {
        // With no tweens to run, the colours change at once.
        if (_timer) _timer->SetColor(text);
        if (_underlay) _underlay->SetColor(underlay);
    }
    if (!notification) return;
    if (on) notification->Play();
    else notification->Stop();
}

void RepurchaseOfferButton::SetOfferImage(const std::string& sprite) {
    _offerImage = sprite;
    if (!offerImage) return;
    // A pack without a picture keeps the button's own.
    if (const Engine::Sprite* found = sprites && !sprite.empty() ? sprites->Find(sprite) : nullptr) offerImage->SetSprite(found);
}

void OfferMenuButton::SetRequestShow(bool value) {
    // Raises on the change from false to true: setting true twice asks for one arrange, and
    // setting false asks for none. The flag is stored before the callback, so listeners read the
    // new value.
    const bool raise = value && !_requestShow;
    _requestShow = value;
    if (raise) _arrange();
}

void OfferMenuButton::SetRequestHide(bool value) {
    const bool raise = value && !_requestHide;
    _requestHide = value;
    if (raise) _arrange();
}

void OfferMenuButton::Show() {
    _isVisible = true;
    GetGameObject().SetActive(true);
    // A hide still running would switch the object off again when it completes.
    _pop.Kill();
    auto* tweens = UI::Tweens::Of(*this);
    if (!tweens) return;
    GetGameObject().GetTransform().SetLocalScale(Engine::Vector3(0.6f));
    _pop = UI::Tweens::Scale(*tweens, GetGameObject(), Engine::Vector3(1), 0.25f).SetEase(Engine::Ease::OutBack);
}

void OfferMenuButton::Hide() {
    // IsVisible answers false at once, although the object stays active until the 0.15-second
    // shrink ends.
    _isVisible = false;
    _pop.Kill();
    auto* tweens = UI::Tweens::Of(*this);
    // An object already inactive in the hierarchy has nothing to animate and is switched off
    // directly.
    if (!tweens || !GetGameObject().ActiveInHierarchy()) {
        GetGameObject().SetActive(false);
        return;
    }
    Engine::Ref<Engine::GameObject> self(&GetGameObject());
    _pop = UI::Tweens::Scale(*tweens, GetGameObject(), Engine::Vector3(0.6f), 0.15f)
               .SetEase(Engine::Ease::InBack)
               .OnComplete([self] {
                   if (auto* o = self.Get()) {
                       o->SetActive(false);
                       // Back to full size, because Show sets the scale only when it has tweens.
                       o->GetTransform().SetLocalScale(Engine::Vector3(1));
                   }
               });
}

} // namespace Frostmere::Store
