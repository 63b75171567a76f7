#pragma once
// The conversion offers' views: one popup kind (title, pitch, countdown, discount badge, the
// crossed-out and the real price, buy and close) and the menu buttons with their countdowns.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "game/store/offers/LimitedOffer.h"
#include "game/store/offers/RepurchaseOffer.h"
#include "game/ui/IRightPanelButton.h"
#include "game/ui/PopupBase.h"

#include <string>

namespace Engine {
class Image;
class SpriteAtlas;
class Text;
} // namespace Engine
namespace Frostmere::UI {
class AttentionNotification;
class TweenButton;
} // namespace Frostmere::UI

namespace Frostmere::Store {

class IAPProductData;
class StoreService;

// A popup's buy: the store's purchase of the product, its currency flying from `from`.
void BuyFromPopup(StoreService& store, IAPProductData& product, Engine::GameObject* from, const char* shopId,
                  const char* shopName);

class OfferPopupView final : public UI::PopupBaseOf<OfferPopupView> {
public:
    const char* TypeName() const override { return "OfferPopupView"; }
    struct Parts {
        Engine::Text *title = nullptr, *body = nullptr, *timer = nullptr, *badge = nullptr, *oldPrice = nullptr;
        Engine::GameObject* badgeRoot = nullptr;
        Engine::Image* icon = nullptr; // hidden until given a sprite
        const Engine::SpriteAtlas* sprites = nullptr;
        UI::TweenButton *buy = nullptr, *close = nullptr;
    };
    void SetParts(Parts parts);
    void SetTitle(const std::string& text);
    void SetBody(const std::string& text);
    // Empty hides the countdown.
    void SetTimer(const std::string& text);
    // Empty hides the badge.
    void SetBadge(const std::string& text);
    // The price on the button; a crossed-out price beside it when `old` is set. An empty price
    // shows the loading dots and no old price.
    void SetPrices(const std::string& price, const std::string& old = {});
    void SetBuyInteractable(bool on);
    // A sprite by name; empty or unknown hides the icon.
    void SetIcon(const std::string& sprite);
    const std::string& TitleText() const { return _title; }
    const std::string& TimerText() const { return _timer; }
    CallbackList<> BuyClicked, CloseClicked;

private:
    Parts _p;
    std::string _title, _timer;
};

class OfferMenuButton : public Engine::Component, public IRightPanelButton {
public:
    const char* TypeName() const override { return "OfferMenuButton"; }
    void Bind(UI::TweenButton* button, Engine::Text* timer, Engine::Image* underlay, int prio);
    void SetTimerText(const std::string& text);
    CallbackList<> OnClick;

    int Prio() const override { return _prio; }
    bool IsVisible() const override { return _isVisible; }
    bool RequestShow() const override { return _requestShow; }
    void SetRequestShow(bool value) override;
    bool RequestHide() const override { return _requestHide; }
    void SetRequestHide(bool value) override;
    CallbackList<>& ArrangeRequested() override { return _arrange; }
    void Show() override;
    void Hide() override;

protected:
    Engine::Text* _timer = nullptr;
    Engine::Image* _underlay = nullptr;

private:
    int _prio = 0;
    bool _isVisible = false, _requestShow = false, _requestHide = false;
    Engine::Tween _pop;
    CallbackList<> _arrange;
};

// Told apart by type on the right panel. The limited offer's turns to the last-chance colours,
// with its marker, over the final minutes.
class LimitedOfferButton final : public OfferMenuButton, public ILimitedOfferButton {
public:
    const char* TypeName() const override { return "LimitedOfferButton"; }
    Engine::Color textDefaultColor, underlayDefaultColor, textLastChanceColor, underlayLastChanceColor;
    UI::AttentionNotification* notification = nullptr;
    using OfferMenuButton::SetTimerText;
    CallbackList<>& Clicked() override { return OnClick; }
    void SetTimerText(float secondsLeft) override { SetTimerText(FormatOfferCountdown(secondsLeft)); }
    void SetRequestShow(bool value) override { OfferMenuButton::SetRequestShow(value); }
    void SetRequestHide(bool value) override { OfferMenuButton::SetRequestHide(value); }
    void HighlightLowTimeLeft(bool on, bool force) override;
    bool IsHighlighted() const { return _isHighlighted; }

private:
    bool _isHighlighted = false;
    Engine::Tween _textColorTween, _underlayColorTween;
};
// The repurchase offer's shows the offered pack's picture.
class RepurchaseOfferButton final : public OfferMenuButton, public IRepurchaseOfferButton {
public:
    const char* TypeName() const override { return "RepurchaseOfferButton"; }
    Engine::Image* offerImage = nullptr;
    const Engine::SpriteAtlas* sprites = nullptr;
    using OfferMenuButton::SetTimerText;
    CallbackList<>& Clicked() override { return OnClick; }
    void SetTimerText(float secondsLeft) override { SetTimerText(FormatOfferCountdown(secondsLeft)); }
    void SetRequestShow(bool value) override { OfferMenuButton::SetRequestShow(value); }
    void SetRequestHide(bool value) override { OfferMenuButton::SetRequestHide(value); }
    void SetOfferImage(const std::string& sprite) override;
    const std::string& OfferImage() const { return _offerImage; }

private:
    std::string _offerImage;
};

} // namespace Frostmere::Store
