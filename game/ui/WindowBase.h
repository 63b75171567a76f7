#pragma once
// A full-screen window bound to one game state: the UI manager shows it in that state and
// hides it otherwise, and gives the currency bar its list of currencies. A window of state
// None is independent and switched by its owner.
#include "engine/di/IInjectable.h"
#include "game/shell/types/GameState.h"
#include "game/ui/TweenWindow.h"

#include <functional>
#include <optional>
#include <vector>

namespace Frostmere {
class Currency;
}

namespace Frostmere::UI {

class UIManager;

class WindowBase : public TweenWindow, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "WindowBase"; }

    void Construct(UIManager* uiManager) { _uiManager = uiManager; }
    void Inject(Engine::Container& container) override;

    using TweenWindow::SetActive;
    void SetActive(GameState state) { SetActive(state == _state); }
    bool MatchesState(GameState state) const { return state == _state; }
    GameState State() const { return _state; }
    void SetState(GameState state) { _state = state; }
    bool IsIndependent() const { return _state == GameState::None; }

    void SetVisibleCurrencies(std::vector<Currency*> currencies) { _visibleCurrencies = std::move(currencies); }
    void OverrideCurrencies(std::vector<Currency*> currencies) { _currencyOverride = std::move(currencies); }
    void ClearCurrencyOverride() { _currencyOverride.reset(); }
    const std::vector<Currency*>& Currencies() const { return _currencyOverride ? *_currencyOverride : _visibleCurrencies; }

    void Close();

    // What Escape or a gamepad's B does on this window; a window without one ignores them.
    void SetBackAction(std::function<void()> action) { _back = std::move(action); }
    bool HasBack() const { return static_cast<bool>(_back); }
    void Back() {
        if (_back) _back();
    }

protected:
    UIManager* GetUIManager() const { return _uiManager; }

private:
    GameState _state = GameState::None;
    std::vector<Currency*> _visibleCurrencies;
    std::optional<std::vector<Currency*>> _currencyOverride;
    UIManager* _uiManager = nullptr;
    std::function<void()> _back;
};

// A window of which the game has one; T is the window's own class.
template <typename T>
class WindowBaseOf : public WindowBase {
public:
    static T* Instance() { return _instance; }
    void Awake() override {
        WindowBase::Awake();
        _instance = static_cast<T*>(this);
    }
    void OnDestroy() override {
        WindowBase::OnDestroy();
        if (_instance == static_cast<T*>(this)) _instance = nullptr;
    }

private:
    static inline T* _instance = nullptr;
};

} // namespace Frostmere::UI
