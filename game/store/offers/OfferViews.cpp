#include "game/store/offers/OfferViews.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"

namespace Frostmere::Store {

namespace Palette = UI::Palette;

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
    _p.oldPrice->GetGameObject().SetActive(!price.empty() && !old.empty());
    _p.oldPrice->SetText(old);
}

void OfferPopupView::SetBuyInteractable(bool on) {
    if (_p.buy) _p.buy->SetInteractable(on);
}

void OfferPopupView::SetLastChanceLook(bool on) {
    _lastChance = on;
    if (_p.band) _p.band->SetColor(on ? Palette::Red : Palette::Blue);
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

void OfferMenuButton::SetHighlighted(bool on) {
    _highlighted = on;
    if (_timer) _timer->SetColor(on ? Palette::Red : Palette::Gold);
    if (_underlay) _underlay->SetColor(on ? Palette::RedShade : Palette::Chip);
}

void OfferMenuButton::SetRequestShow(bool value) {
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
}

void OfferMenuButton::Hide() {
    _isVisible = false;
    GetGameObject().SetActive(false);
}

} // namespace Frostmere::Store
