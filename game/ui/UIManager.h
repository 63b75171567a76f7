#pragma once
// Shows the window of the current game state and hides the others, gives the currency bar that
// window's currencies, remembers the previous state, serves the scene's restart, shop and store
// buttons, and opens the out-of-tickets popup when the last ticket has gone.
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/types/GameState.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class UiSystem;
} // namespace Engine

namespace Frostmere {
class Currency;
struct GameStateChangedEvent;
struct LevelLoadingEndEvent;
struct SlingshotLaunchedEvent;
} // namespace Frostmere

namespace Frostmere::UI {

class CurrenciesHUD;
class IGameFlow;
class PopupManager;
class WindowBase;

// The income currency of the active income upgrade (economy); none while it has no soft currency.
class IIncomeCurrencySource {
public:
    virtual ~IIncomeCurrencySource() = default;
    virtual Currency* IncomeSoftCurrency() const = 0;
};

class UIManager final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "UIManager"; }

    void Construct(IGameFlow* gameManager, PopupManager* popupManager);
    void Inject(Engine::Container& container) override;

    // Scene values.
    void SetLayers(Engine::GameObject* screens, Engine::GameObject* popups, Engine::GameObject* overlay);
    void SetCurrenciesHUD(CurrenciesHUD* hud) { _currenciesHUD = hud; }
    void SetDefaultCurrencies(Currency* income, Currency* tickets);
    void SetShowPopupAfterLastTicket(std::function<bool()> setting) { _showPopupAfterLastTicket = std::move(setting); }
    void SetEventLevelActive(std::function<bool()> query) { _isEventLevelActive = std::move(query); }
    void SetIncomeCurrencySource(const IIncomeCurrencySource* source) { _incomeSource = source; }
    // The store screen's activation with a source (the store comes with its own feature).
    void SetStoreActivation(std::function<void(const std::string&)> activate) { _activateStore = std::move(activate); }

    // Escape or a gamepad's B: asks the screens' own back steps, closes the top popup, or backs
    // out of the current screen; in the menu it asks to quit, where the build can quit.
    void Back();
    // A back step of a screen that is not a window (the store and its dialogs). Overlays are asked
    // before the popups (a dialog over a popup), screens after them; true when it took the key.
    enum class BackLayer { Overlay, Screen };
    Engine::Connection AddBackStep(BackLayer layer, std::function<bool()> step);
    void SetQuitPrompt(std::function<void()> prompt) { _quitPrompt = std::move(prompt); }
    // Whether a window shows this state.
    // The layer full-screen windows live on, and a window a feature adds to it after the build.
    Engine::GameObject* ScreensLayer() const { return _screensLayer.Get(); }
    void AddWindow(WindowBase& window);
    bool HasWindowFor(GameState state) const;
    // Whether the store is in: its screen or its own activation.
    bool HasStore() const { return HasWindowFor(GameState::IAPStore) || static_cast<bool>(_activateStore); }

    void UpdateCurrencies(const std::vector<Currency*>* currencies, bool forceCurrencies);
    void RestoreWindowCurrencies();
    void GoToPreviousState();
    void SetState(GameState state);

    void onClickRestart();
    void onClickRestart(bool fromGame);
    void onClickShop();
    void OpenIAPStoreSerialized(const std::string& source) { OpenIAPStore(0, source); }
    void OpenIAPStore(float delay, std::string source);

    const std::vector<WindowBase*>& Windows() const { return _windows; }
    GameState PreviousState() const { return _previousState; }
    bool OutOfTicketsPending() const { return _outOfTicketsPending; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnGameStateChanged(const GameStateChangedEvent& e);
    bool RunBackSteps(BackLayer layer);
    // During a run the arrows, Space and the d-pad steer and launch; elsewhere they move the focus.
    void UpdateNavigationKeys();
    void OnSlingshotLaunched(const SlingshotLaunchedEvent& e);
    void OnLevelLoadingEnd(const LevelLoadingEndEvent& e);
    void OnTicketsUpdated(int value);
    bool EventLevelActive() const { return _isEventLevelActive && _isEventLevelActive(); }

    Engine::Ref<Engine::GameObject> _screensLayer, _popupsLayer, _overlayLayer;
    CurrenciesHUD* _currenciesHUD = nullptr;
    Currency* _defaultIncomeCurrency = nullptr;
    Currency* _defaultTicketCurrency = nullptr;
    std::function<bool()> _showPopupAfterLastTicket;
    std::function<bool()> _isEventLevelActive;
    std::function<void(const std::string&)> _activateStore;
    const IIncomeCurrencySource* _incomeSource = nullptr;
    IGameFlow* _gameManager = nullptr;
    PopupManager* _popupManager = nullptr;
    std::vector<WindowBase*> _windows;
    GameState _previousState = GameState::None;
    // A state with no screen yet goes back to the menu at the next frame.
    bool _backToMenu = false;
    Engine::Connection _cancelBinding;
    int _ticketsBalance = 0;
    bool _outOfTicketsPending = false;
    Engine::Connection _ticketsSubscription;
    struct BackStep {
        int id;
        BackLayer layer;
        std::function<bool()> step;
    };
    std::vector<BackStep> _backSteps;
    int _nextBackStep = 0;
    std::function<void()> _quitPrompt;
    Engine::UiSystem* _uiSystem = nullptr;
    Engine::ConnectionToken _token;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::UI
