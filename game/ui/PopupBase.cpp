/*
 * Links a popup to its manager and leaves the ordering to it: Show, ShowOnTop and Close hand the
 * popup over, and the manager decides when it turns active. The way back runs through
 * OnHideComplete, so the next popup in the queue starts only after this one has finished hiding.
 * Without a live manager a request opens nothing.
 */
#include "game/ui/PopupBase.h"

#include "engine/di/Container.h"
#include "game/ui/PopupManager.h"
#include "game/ui/UIManager.h"

namespace Frostmere::UI {

void PopupBase::Construct(PopupManager* popupManager, UIManager* uiManager) {
    // A null manager is skipped so that it does not wipe one set by AttachManager.
    if (popupManager) _popupManager = static_cast<Engine::Component*>(popupManager);
    _uiManager = static_cast<Engine::Component*>(uiManager);
}

PopupManager* PopupBase::Manager() const { return static_cast<PopupManager*>(_popupManager.Get()); }
UIManager* PopupBase::Ui() const { return static_cast<UIManager*>(_uiManager.Get()); }

bool PopupBase::IsCurrent() const {
    auto* manager = Manager();
    return manager && manager->CurrentPopup() == this;
}

bool PopupBase::AnyPopupShown() const {
    auto* manager = Manager();
    return manager && manager->CurrentPopup() != nullptr;
}

void PopupBase::AttachManager(PopupManager& manager) {
    if (!_popupManager) _popupManager = static_cast<Engine::Component*>(&manager);
}

void PopupBase::Inject(Engine::Container& container) {
    Construct(&container.Resolve<PopupManager>(), &container.Resolve<UIManager>());
}

void PopupBase::SetCurrencyOverride(std::vector<Currency*> currencies) {
    // The flag decides, not the list: an empty list is an override too.
    _overrideCurrencies = true;
    _currenciesToShow = std::move(currencies);
}

void PopupBase::Awake() {
    TweenWindow::Awake();
    _hideSubscription = OnHideComplete.Add([this] { HandleHideComplete(); });
}

void PopupBase::OnDestroy() {
    TweenWindow::OnDestroy();
    _hideSubscription.Release();
    // A popup destroyed while current must not hold the queue for ever.
    if (auto* manager = Manager()) manager->OnPopupDestroyed(*this);
}

void PopupBase::Show(const std::string& from) {
    SetShownReason(from);
    if (auto* manager = Manager()) manager->EnqueueInstance(*this);
}

void PopupBase::ShowOnTop(const std::string& from, bool keepUnderlyingPopupVisible) {
    SetShownReason(from);
    if (auto* manager = Manager()) manager->ShowOnTopInstance(*this, keepUnderlyingPopupVisible);
}

void PopupBase::Close() {
    if (auto* manager = Manager()) manager->Close(*this);
}

std::string PopupBase::TakeShownReason() {
    // The reason is handed out once; a second take returns an empty string, which the manager
    // treats as nothing to report.
    std::string reason = std::move(_shownReason);
    _shownReason.clear();
    return reason;
}

void PopupBase::OnShow() {
    TweenWindow::OnShow();
    ApplyCurrencyOverride();
}

void PopupBase::ApplyCurrencyOverride() {
    if (auto* ui = Ui(); _overrideCurrencies && ui) ui->UpdateCurrencies(&_currenciesToShow, false);
}

void PopupBase::HandleHideComplete() {
    // Restored before the manager is told, because OnPopupHidden can show the next popup at once
    // and this call would then undo that popup's own currencies.
    if (auto* ui = Ui(); _overrideCurrencies && ui) ui->RestoreWindowCurrencies();
    if (auto* manager = Manager()) manager->OnPopupHidden(*this);
}

} // namespace Frostmere::UI
