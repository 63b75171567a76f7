/*
 * Drives one offer from injection to purchase. Inject must run before Start: it supplies the
 * services and registers the popup, and Start then looks up the menu button and store block
 * through them. Start also hooks the product and, while IsOffered holds, brings up the entry
 * points. The two keys in LocalStorage are the lasting state: OnPurchased writes the one that
 * makes IsOffered false from then on.
 */
#include "game/store/LeacherOffer.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/store/Products.h"
#include "game/store/StoreScreen.h"
#include "game/ui/CoreLoopPopups.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UiTweens.h"
#include "game/ui/WindowManager.h"

namespace Frostmere::Runtime::Features::LeacherSegmentation {

void LeachersMenuButton::Awake() {
    TweenWindow::Awake();
    // Passes the click on to OnClick, the list the controller subscribes to in Start.
    if (button) button->_onClick.AddPersistentListener([this] { OnClick(); });
}

// Raises ArrangeRequested only when the flag goes from false to true; repeating true or setting
// false is silent. The flag is stored first, so a listener that reads RequestShow sees the new
// value.
void LeachersMenuButton::SetRequestShow(bool value) {
    const bool raise = value && !_requestShow;
    _requestShow = value;
    if (raise) _arrangeRequested();
}

void LeachersMenuButton::SetRequestHide(bool value) {
    const bool raise = value && !_requestHide;
    _requestHide = value;
    if (raise) _arrangeRequested();
}

void LeachersMenuButton::Show() {
    _isVisible = true;
    SetActive(true);
}

void LeachersMenuButton::Hide() {
    _isVisible = false;
    SetActive(false);
}

void LeacherOfferController::Construct(Frostmere::UI::PopupManager* popupManager, Frostmere::UI::WindowManager* windowManager,
                                       Store::IAPStoreUI* storeUI) {
    _popupManager = popupManager;
    _windowManager = windowManager;
    _storeUI = storeUI;
}

void LeacherOfferController::Inject(Engine::Container& container) {
    Construct(&container.Resolve<Frostmere::UI::PopupManager>(), &container.Resolve<Frostmere::UI::WindowManager>(),
              &container.Resolve<Store::IAPStoreUI>());
    if (_popupObject) _popupManager->Register(*_popupObject);
}

// An unset switch counts as off, and storage is read only once the switch is on.
bool LeacherOfferController::IsOffered() const {
    return _isOfferPopupEnabled && _isOfferPopupEnabled() && !LocalStorage::GetBool(OfferPurchasedKey, false);
}

void LeacherOfferController::Start() {
    _popup = _popupObject;
    if (auto* menu = _windowManager ? _windowManager->Get<Frostmere::UI::MenuMainUI>() : nullptr) {
        // The button has to join the panel before the lookup by type below can find it.
        if (_menuButtonObject) menu->AddRightPanelButton(*_menuButtonObject);
        _menuButton = menu->GetRightPanelElement<LeachersMenuButton>();
    }
    if (_menuButton)
        _click = _menuButton->OnClick.Add([this] {
            if (_popupManager) _popupManager->Enqueue(Frostmere::UI::PopupId(PopupId));
        });
    _storeBlock = _storeUI ? _storeUI->LeachersBlock() : nullptr;
    if (_product) {
        // Only this offer sells its product, and only while it is offered.
        _product->SetOwnerCheck([this] { return IsOffered(); });
        // Hooked up before the IsOffered return, so a purchase is recorded even if the offer was
        // off at start.
        _purchased = _product->OnPurchased.Add([this] { OnPurchased(); });
    }
    if (!IsOffered()) return;
    if (_menuButton) _menuButton->SetRequestShow(true);
    if (_storeBlock) _storeBlock->SetActive(true);
    if (!LocalStorage::GetBool(OfferShownKey, false)) {
        if (_popupManager) _popupManager->Enqueue(Frostmere::UI::PopupId(PopupId));
        LocalStorage::SetBool(OfferShownKey, true);
    }
}

void LeacherOfferController::OnPurchased() {
    // Inside the purchase's committed step: the flag is stored with the grant.
    LocalStorage::SetBool(OfferPurchasedKey, true);
    if (_menuButton) _menuButton->SetRequestHide(true);
    if (_storeBlock) _storeBlock->SetActive(false);
    if (_storeUI) _storeUI->Relayout();
    // The popup stays open for _hidePopUpDelay after the purchase; without a tween manager it
    // closes at once.
    auto close = [this] {
        if (_popup) _popup->Close();
    };
    if (auto* tweens = Frostmere::UI::Tweens::Of(*this))
        tweens->DelayedCall(_hidePopUpDelay, close).SetTarget(Engine::Ref<Engine::Object>(this));
    else close();
}

// The product outlives this component and its callbacks capture this, so they must be dropped
// here. With the check cleared, an offer-bound product cannot be bought.
void LeacherOfferController::OnDestroy() {
    _click.Release();
    _purchased.Release();
    if (_product) _product->SetOwnerCheck({});
}

} // namespace Frostmere::Runtime::Features::LeacherSegmentation
