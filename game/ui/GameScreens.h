#pragma once
// The game scene's interface, built by code: one scaled canvas with the screens layer (main
// menu, launch screen, run HUD, level end), the popup layer with its backdrop and the currency
// bar on top, and the managers that switch them. The parts are handed back for wiring and tests.
#include "engine/core/Math.h"
#include "game/ui/settings/SettingsScreen.h"

#include <memory>

namespace Engine {
class GameObject;
class RectTransform;
class Text;
} // namespace Engine

namespace Frostmere {
class Currency;
class SpeedometerUI;
} // namespace Frostmere

namespace Frostmere::Runtime::UI::GameOver {
class VictoryTallyWindow;
class TicketMultiplierGameOverWindow;
} // namespace Frostmere::Runtime::UI::GameOver

namespace Frostmere::UI {

class AirTimeCounterUI_B;
class AirTimeCounterChoice;
class CurrenciesHUD;
class GameOverResetWindow;
class GameOverScoreWindow;
class GameOverUI;
class GameUI;
class MenuMainUI;
class OnScreenStick;
class OutOfTicketsPopup;
class PopupManager;
class ScreenKit;
class SimplePopup;
class SlingshotUI;
class TicketMultiplierWidget;
class UILayerManager;
class UIManager;
class WindowBase;
class WindowManager;

inline constexpr const char* QuitPromptId = "QuitGame";

struct GameScreenCurrencies {
    Currency* coins = nullptr;
    Currency* gems = nullptr;
    Currency* tickets = nullptr;
    Currency* eventIncome = nullptr; // the event level's income currency
};

struct GameScreens {
    Engine::GameObject* canvas = nullptr;
    UILayerManager* layers = nullptr;
    WindowManager* windowManager = nullptr;
    UIManager* uiManager = nullptr;
    PopupManager* popupManager = nullptr;
    CurrenciesHUD* currencies = nullptr;
    MenuMainUI* menu = nullptr;
    WindowBase* launchWindow = nullptr;
    SlingshotUI* launch = nullptr;
    TicketMultiplierWidget* ticketMultiplier = nullptr;
    WindowBase* hudWindow = nullptr;
    GameUI* hud = nullptr;
    AirTimeCounterUI_B* airTime = nullptr;
    AirTimeCounterChoice* airTimeChoice = nullptr;
    // The level progress bar's parts; its component comes with the run's scene.
    Engine::GameObject* progressBar = nullptr;
    Engine::RectTransform* progressFill = nullptr;
    Engine::RectTransform* progressBest = nullptr;
    Engine::RectTransform* progressMarkers = nullptr;
    Engine::Text* progressLabel = nullptr;
    OnScreenStick* stick = nullptr;
    WindowBase* gameOverWindow = nullptr;
    GameOverUI* gameOver = nullptr;
    GameOverScoreWindow* scoreWindow = nullptr;
    GameOverResetWindow* resetWindow = nullptr;
    Runtime::UI::GameOver::VictoryTallyWindow* tallyWindow = nullptr;
    Runtime::UI::GameOver::TicketMultiplierGameOverWindow* ticketMultiplierWindow = nullptr;
    OutOfTicketsPopup* outOfTickets = nullptr;
    // Escape in the menu of a desktop build.
    SimplePopup* quitPrompt = nullptr;
    SettingsScreen settings;
};

// Design size of the interface; the canvas expands to keep it whole on any screen shape.
inline constexpr Engine::Vector2 DesignResolution{1280, 720};

// Builds everything under root (a scene root object that becomes the canvas) and leaves root
// inactive. The components still need their services: the scope injects them, tests call
// Construct; then the root is woken.
GameScreens BuildGameScreens(Engine::GameObject& root, ScreenKit& kit, const GameScreenCurrencies& currencies);

} // namespace Frostmere::UI
