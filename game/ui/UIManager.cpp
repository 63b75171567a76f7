/*
 * Connects the game's events and the player's back key to the windows, the popups and the currency
 * bar. Awake gathers the windows, and OnEnable then applies the current state and subscribes, so
 * the game flow has to be injected before that or the menu is assumed. From then on state events
 * pass through OnGameStateChanged to SetState, which hands the state to the gathered windows. Work
 * that must wait is kept in flags: a return to the menu until the next Update, the tickets popup
 * until the menu is entered.
 */
#include "game/ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/input/InputSystem.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/overlays/TransitionManager.h"
#include "game/ui/CurrenciesHUD.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/PopupManager.h"
#include "game/ui/UiTweens.h"
#include "game/ui/WindowBase.h"

#include <algorithm>
#include <optional>

namespace Frostmere::UI {

namespace {
// "UI/Cancel" of the action map: Escape and a gamepad's B.
Engine::InputAction* CancelAction(const Engine::Component& component) {
    auto* input = component.GetRuntime().GetSystem<Engine::InputSystem>();
    // Null without an input system; OnEnable then leaves the back key unbound.
    return input ? input->Actions().FindAction("UI/Cancel") : nullptr;
}
} // namespace

void UIManager::Construct(IGameFlow* gameManager, PopupManager* popupManager) {
    _gameManager = gameManager;
    _popupManager = popupManager;
}

void UIManager::Inject(Engine::Container& container) {
    Construct(&container.Resolve<IGameFlow>(), &container.Resolve<PopupManager>());
    // The economy's, or the interface's default: with no income currency the windows' own currencies show.
    SetIncomeCurrencySource(&container.Resolve<IIncomeCurrencySource>());
    auto& events = container.Resolve<Runtime::Features::Levels::ITimeLimitedEventLevelsManager>();
    // The query holds a reference to the resolved manager, which therefore has to live as long as
    // this query can be called.
    SetEventLevelActive([&events] { return events.IsEventActive(); });
}

void UIManager::SetLayers(Engine::GameObject* screens, Engine::GameObject* popups, Engine::GameObject* overlay) {
    _screensLayer = screens;
    _popupsLayer = popups;
    _overlayLayer = overlay;
}

void UIManager::SetDefaultCurrencies(Currency* income, Currency* tickets) {
    _defaultIncomeCurrency = income;
    _defaultTicketCurrency = tickets;
}

void UIManager::Awake() {
    std::vector<Engine::GameObject*> parents;
    for (auto* layer : {_screensLayer.Get(), _popupsLayer.Get(), _overlayLayer.Get()})
        if (layer) parents.push_back(layer);
    // With no layer set, the windows are looked for under this component's own object. Either way
    // just the direct children are searched, and independent windows are passed over.
    if (parents.empty()) parents.push_back(&GetGameObject());
    for (auto* parent : parents)
        for (auto& child : parent->Children())
            if (auto* window = child->GetComponent<WindowBase>(); window && !window->IsIndependent()) _windows.push_back(window);
}

void UIManager::OnEnable() {
    SetState(_gameManager ? _gameManager->CurrentState() : GameState::Menu);
    if (_defaultTicketCurrency) {
        // Read before subscribing, because OnTicketsUpdated needs the earlier balance to recognise
        // the last ticket going. Starting from 0, a first update to 0 would not count as a loss.
        _ticketsBalance = _defaultTicketCurrency->Value();
        _ticketsSubscription = _defaultTicketCurrency->OnUpdated.Add([this](int value, bool) { OnTicketsUpdated(value); });
    }
    _subscriptions.push_back(EventBus<GameStateChangedEvent>::Register(this, &UIManager::OnGameStateChanged));
    _subscriptions.push_back(EventBus<SlingshotLaunchedEvent>::Register(this, &UIManager::OnSlingshotLaunched));
    _subscriptions.push_back(EventBus<LevelLoadingEndEvent>::Register(this, &UIManager::OnLevelLoadingEnd));
    if (auto* cancel = CancelAction(*this))
        _cancelBinding = cancel->OnStarted([this](const Engine::InputCallbackContext&) { Back(); });
}

// Undoes what OnEnable bound. Back steps stay registered, as their connections belong to the
// callers of AddBackStep.
void UIManager::OnDisable() {
    _ticketsSubscription.Release();
    _subscriptions.clear();
    _cancelBinding.Release();
}

void UIManager::AddWindow(WindowBase& window) {
    if (std::find(_windows.begin(), _windows.end(), &window) == _windows.end()) _windows.push_back(&window);
}

bool UIManager::HasWindowFor(GameState state) const {
    return std::any_of(_windows.begin(), _windows.end(), [state](const WindowBase* w) { return w->MatchesState(state); });
}

Engine::Connection UIManager::AddBackStep(BackLayer layer, std::function<bool()> step) {
    // Steps are removed by id and not by position, since erasing one shifts those behind it.
    const int id = _nextBackStep++;
    _backSteps.push_back({id, layer, std::move(step)});
    return _token.Make([this, id] { std::erase_if(_backSteps, [id](const BackStep& s) { return s.id == id; }); });
}

bool UIManager::RunBackSteps(BackLayer layer) {
    // The latest first: a screen added later sits above the earlier ones.
    for (std::size_t i = _backSteps.size(); i-- > 0;) {
        if (_backSteps[i].layer != layer) continue;
        auto step = _backSteps[i].step; // a step may add or remove steps
        // A step that returns false passes the key on to the next older step of the same layer.
        if (step && step()) return true;
    }
    return false;
}

void UIManager::Back() {
    // Escape is the player's own press: what it opens (the quit prompt) is never held back as
    // something the game opened by itself.
    std::optional<Engine::UiEventSystem::PlayerInputScope> press;
    // The optional keeps the scope open until Back returns, whichever branch handles the key.
    if (auto* ui = GetRuntime().GetSystem<Engine::UiSystem>()) press.emplace(ui->Events());
    if (RunBackSteps(BackLayer::Overlay)) return;
    if (_popupManager) {
        // An open popup ends the search, so one press cannot also back out of the screen behind
        // it.
        if (auto* popup = _popupManager->CurrentPopup()) {
            popup->Close();
            return;
        }
    }
    if (RunBackSteps(BackLayer::Screen)) return;
    // Without a game flow the state is None, so the quit prompt below is not reached.
    const GameState state = _gameManager ? _gameManager->CurrentState() : GameState::None;
    for (auto* window : _windows)
        if (window->MatchesState(state) && window->HasBack()) {
            // The first matching window that has a back action takes the key, and later ones are
            // not asked.
            window->Back();
            return;
        }
    if (state == GameState::Menu && _quitPrompt) _quitPrompt();
}

void UIManager::UpdateNavigationKeys() {
    // Looked up once and kept, as this runs every frame; a failed lookup is tried again on the
    // next one.
    if (!_uiSystem) _uiSystem = GetRuntime().GetSystem<Engine::UiSystem>();
    auto* ui = _uiSystem;
    if (!ui) return;
    const GameState state = _gameManager ? _gameManager->CurrentState() : GameState::None;
    const bool popup = _popupManager && _popupManager->CurrentPopup();
    // A popup over a run gives the keys back to the focus: in Play with a popup open, riding is
    // false and the shared keys navigate.
    const bool riding = (state == GameState::Play || state == GameState::Slingshot) && !popup;
    ui->Navigation().SetSharedKeysNavigate(!riding);
}

void UIManager::Update() {
    UpdateNavigationKeys();
    if (!_backToMenu) return;
    // Cleared before the state changes, so a new request raised during that change survives until
    // the next frame.
    _backToMenu = false;
    if (_gameManager) _gameManager->SetState(GameState::Menu, false);
}

// Passes the state to every gathered window, matching or not, so that each can show or hide
// itself. If several match, the last one in the list supplies the currencies; if none does, the
// bar keeps what it had.
void UIManager::SetState(GameState state) {
    WindowBase* last = nullptr;
    for (auto* window : _windows) {
        window->SetActive(state);
        if (window->MatchesState(state)) last = window;
    }
    // A popup with its own currencies keeps the bar while the windows change beneath it.
    const bool popupOverrides = _popupManager && _popupManager->CurrentPopup() &&
                                _popupManager->CurrentPopup()->HasCurrencyOverride();
    if (last && !popupOverrides) UpdateCurrencies(&last->Currencies(), false);
}

void UIManager::UpdateCurrencies(const std::vector<Currency*>* currencies, bool forceCurrencies) {
    // Declared outside the branch because `currencies` may point to it until the call at the end.
    std::vector<Currency*> replaced;
    if (currencies && !forceCurrencies && _incomeSource) {
        Currency* soft = _incomeSource->IncomeSoftCurrency();
        if (soft && soft != _defaultIncomeCurrency) {
            replaced = *currencies;
            // Works on a copy, so the window's own list keeps the default. With a default of coins
            // and a source giving event coins, {coins, gems} is shown as {event coins, gems}. A
            // null list or forced currencies skip this swap.
            std::replace(replaced.begin(), replaced.end(), _defaultIncomeCurrency, soft);
            currencies = &replaced;
        }
    }
    if (_currenciesHUD) _currenciesHUD->SetActiveCurrencies(currencies);
}

// Picks the last matching window as SetState does, but does not look at the current popup, so it
// replaces a popup's currencies too.
void UIManager::RestoreWindowCurrencies() {
    if (!_gameManager) return;
    const GameState state = _gameManager->CurrentState();
    WindowBase* bound = nullptr;
    for (auto* window : _windows)
        if (window->MatchesState(state)) bound = window;
    if (bound) UpdateCurrencies(&bound->Currencies(), false);
}

void UIManager::GoToPreviousState() {
    if (_gameManager) _gameManager->SetState(_previousState, false);
}

void UIManager::onClickRestart() {
    if (_gameManager) _gameManager->Restart(true, false);
}

void UIManager::onClickRestart(bool fromGame) {
    if (_gameManager) _gameManager->Restart(true, fromGame);
}

void UIManager::onClickShop() {
    if (_gameManager) _gameManager->SetState(GameState::Shop, false);
}

void UIManager::OpenIAPStore(float delay, std::string source) {
    // The source is copied into the lambda, which may run after this call has returned. The state
    // changes first, then the store is activated with the source.
    auto open = [this, source] {
        if (_gameManager) _gameManager->SetState(GameState::IAPStore, false);
        if (_activateStore) _activateStore(source);
    };
    auto* tweens = Tweens::Of(*this);
    // Without a tween manager the delay is dropped and the store opens at once.
    if (delay > 0 && tweens) tweens->DelayedCall(delay, open).SetTarget(Engine::Ref<Engine::Object>(this));
    else open();
}

void UIManager::OnGameStateChanged(const GameStateChangedEvent& e) {
    // An event that repeats the current state is not recorded, otherwise GoToPreviousState would
    // lead to the screen already shown.
    if (e.previousState != e.state) _previousState = e.previousState;
    SetState(e.state);
    // Screens of features not in this build yet: nothing to show, so no dead end either.
    const bool menuSide = e.state == GameState::Shop || e.state == GameState::IAPStore || e.state == GameState::ChestOpening ||
                          e.state == GameState::LevelUp;
    // A store with its own activation needs no window here, so its state is left standing.
    const bool storeOwnsState = e.state == GameState::IAPStore && _activateStore;
    if (menuSide && !HasWindowFor(e.state) && !storeOwnsState) {
        Engine::Log::WarningOnce(std::string("ui.nowindow.") + ToString(e.state),
                                 "[UIManager] No screen for {} yet; back to the menu", ToString(e.state));
        // Just a flag, so the state does not change again while this event is still being handled;
        // Update makes the change.
        _backToMenu = true;
    }
    if (e.state == GameState::Menu && _outOfTicketsPending) {
        // Cleared as the popup is queued, so later visits to the menu do not queue it again.
        _outOfTicketsPending = false;
        if (_popupManager) _popupManager->Enqueue(PopupId("OutOfTickets"), "main_menu");
    }
}

// Acts on the step from a positive balance to 0: 1 then 0 asks the setting and may set the flag,
// while a repeated 0 leaves it as it was. Gaining a ticket before the menu is reached cancels the
// popup.
void UIManager::OnTicketsUpdated(int value) {
    if (value > 0) {
        _outOfTicketsPending = false;
    } else if (_ticketsBalance > 0) {
        _outOfTicketsPending = _showPopupAfterLastTicket && _showPopupAfterLastTicket() && !EventLevelActive();
    }
    _ticketsBalance = value;
}

void UIManager::OnSlingshotLaunched(const SlingshotLaunchedEvent& e) {
    if (e.isSuccess) return;
    // The reason is fixed at the failed launch, not when the delayed popup is queued.
    std::string reason = EventLevelActive() ? "auto" : "inside_level";
    auto enqueue = [this, reason] {
        if (_popupManager) _popupManager->Enqueue(PopupId("OutOfTickets"), reason);
    };
    if (auto* tweens = Tweens::Of(*this)) tweens->DelayedCall(1.0f, enqueue).SetTarget(Engine::Ref<Engine::Object>(this));
    else enqueue();
}

void UIManager::OnLevelLoadingEnd(const LevelLoadingEndEvent&) { TransitionManager::FadeOut(1); }

} // namespace Frostmere::UI
