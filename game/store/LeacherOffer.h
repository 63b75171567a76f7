#pragma once
// The segment offer: a one-time discounted product for the audience a remote switch selects.
// While offered it has a menu button, a store block and one popup that opens by itself once;
// taking it withdraws the offer for good.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/di/IInjectable.h"
#include "game/ui/IRightPanelButton.h"
#include "game/ui/TweenWindow.h"

#include <functional>
#include <string>

namespace Frostmere::UI {
class PopupManager;
class SimplePopup;
class TweenButton;
class WindowManager;
} // namespace Frostmere::UI
namespace Frostmere::Store {
class IAPProductData;
class IAPStoreUI;
} // namespace Frostmere::Store

namespace Frostmere::Runtime::Features::LeacherSegmentation {

class LeachersMenuButton final : public TweenWindow, public IRightPanelButton {
public:
    const char* TypeName() const override { return "LeachersMenuButton"; }
    int _prio = 50;
    Frostmere::UI::TweenButton* button = nullptr;
    CallbackList<> OnClick;

    void Awake() override;
    int Prio() const override { return _prio; }
    bool IsVisible() const override { return _isVisible; }
    bool RequestShow() const override { return _requestShow; }
    void SetRequestShow(bool value) override;
    bool RequestHide() const override { return _requestHide; }
    void SetRequestHide(bool value) override;
    CallbackList<>& ArrangeRequested() override { return _arrangeRequested; }
    void Show() override;
    void Hide() override;

private:
    bool _isVisible = false, _requestShow = false, _requestHide = false;
    CallbackList<> _arrangeRequested;
};

class LeacherOfferController final : public Engine::Component, public Engine::IInjectable {
public:
    static constexpr const char* OfferShownKey = "LeacherOffer_Shown";
    static constexpr const char* OfferPurchasedKey = "LeacherOffer_Purchased";
    static constexpr const char* PopupId = "LeacherOffer";
    const char* TypeName() const override { return "LeacherOfferController"; }

    float _hidePopUpDelay = 1.0f;
    std::function<bool()> _isOfferPopupEnabled;
    Store::IAPProductData* _product = nullptr;
    Frostmere::UI::SimplePopup* _popupObject = nullptr; // this offer's popup, registered under PopupId
    Engine::GameObject* _menuButtonObject = nullptr;

    void Construct(Frostmere::UI::PopupManager* popupManager, Frostmere::UI::WindowManager* windowManager,
                   Store::IAPStoreUI* storeUI);
    void Inject(Engine::Container& container) override;
    void Start() override;
    void OnDestroy() override;
    // Offered now: the switch is on and it was not bought.
    bool IsOffered() const;

private:
    void OnPurchased();

    Frostmere::UI::PopupManager* _popupManager = nullptr;
    Frostmere::UI::WindowManager* _windowManager = nullptr;
    Store::IAPStoreUI* _storeUI = nullptr;
    Frostmere::UI::SimplePopup* _popup = nullptr;
    LeachersMenuButton* _menuButton = nullptr;
    Engine::GameObject* _storeBlock = nullptr;
    Engine::Connection _click, _purchased;
};

} // namespace Frostmere::Runtime::Features::LeacherSegmentation
