#pragma once
// A modal popup with an id: shown one at a time through the PopupManager's queue, optionally
// showing other currencies in the bar while it is current.
#include "engine/core/Connection.h"
#include "engine/di/IInjectable.h"
#include "game/ui/PopupId.h"
#include "game/ui/TweenWindow.h"

#include <string>
#include <vector>

namespace Frostmere {
class Currency;
}

namespace Frostmere::UI {

class PopupManager;
class UIManager;

class PopupBase : public TweenWindow, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "PopupBase"; }

    void Construct(PopupManager* popupManager, UIManager* uiManager);
    void Inject(Engine::Container& container) override;
    // The manager that registered the popup, when the container gave it none.
    void AttachManager(PopupManager& manager);

    const PopupId& GetPopupId() const { return _popupId; }
    void SetPopupId(PopupId id) { _popupId = std::move(id); }
    bool AllowBackgroundClose() const { return _allowBackgroundClose; }
    void SetAllowBackgroundClose(bool value) { _allowBackgroundClose = value; }
    bool HasCurrencyOverride() const { return _overrideCurrencies; }
    void SetCurrencyOverride(std::vector<Currency*> currencies);
    virtual std::string AnalyticsName() const { return _popupId.ToString(); }

    void Show() { Show(""); }
    void Show(const std::string& from);
    void ShowOnTop() { ShowOnTop("", false); }
    void ShowOnTop(bool keepUnderlyingPopupVisible) { ShowOnTop("", keepUnderlyingPopupVisible); }
    void ShowOnTop(const std::string& from, bool keepUnderlyingPopupVisible);
    virtual void Close();
    // The popup manager's current popup is this one.
    bool IsCurrent() const;
    // The popup manager has a popup on screen, this one or another.
    bool AnyPopupShown() const;
    // Whether the popup counts when the game opens it by itself while the menu shows (at most
    // one such popup a visit). The reward screen does not: it shows what was already earned.
    virtual bool PacedWhenAutomatic() const { return true; }

    void SetShownReason(std::string reason) { _shownReason = std::move(reason); }
    std::string TakeShownReason();
    void ApplyCurrencyOverride();

    void Awake() override;
    void OnDestroy() override;

protected:
    void OnShow() override;

private:
    void HandleHideComplete();

    PopupId _popupId;
    bool _allowBackgroundClose = true;
    std::string _shownReason;
    bool _overrideCurrencies = false;
    std::vector<Currency*> _currenciesToShow;
    PopupManager* Manager() const;
    UIManager* Ui() const;

    // Held weakly: the managers may go first when the scene ends.
    Engine::Ref<Engine::Component> _popupManager;
    Engine::Ref<Engine::Component> _uiManager;
    Engine::Connection _hideSubscription;
};

template <typename T>
class PopupBaseOf : public PopupBase {};

} // namespace Frostmere::UI
