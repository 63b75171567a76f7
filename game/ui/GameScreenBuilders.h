#pragma once
// The core screens' builders, one a screen, each beside its view; BuildGameScreens calls them in
// drawing order. What they share: how a screen window is made and how a button is wired.
#include "game/shell/types/GameState.h"
#include "game/ui/GameScreens.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/WindowBase.h"

#include <functional>
#include <utility>

namespace Frostmere::UI {

// A screen of the screens layer: stretched over it, asleep, shown in its game state.
template <typename W>
W& ScreenWindow(ScreenKit& kit, Engine::GameObject& layer, const char* name, GameState state) {
    auto& o = kit.Stretch(layer, name);
    o.SetActive(false);
    auto& window = o.AddComponent<W>();
    window.SetState(state);
    window.SetHiddenScale({1, 1});
    window.SetDuration(0.2f);
    return window;
}

inline void OnClick(TweenButton& button, std::function<void()> action) {
    button._onClick.AddPersistentListener(std::move(action));
}

// Each builds its screen under the screens layer and hands its parts to `s`.
void BuildMainMenu(ScreenKit& kit, Engine::GameObject& screens, const GameScreenCurrencies& currency, GameScreens& s);
void BuildLevelUpScreen(ScreenKit& kit, Engine::GameObject& screens, const GameScreenCurrencies& currency);
void BuildLaunchScreen(ScreenKit& kit, Engine::GameObject& screens, const GameScreenCurrencies& currency, GameScreens& s);
void BuildRunHud(ScreenKit& kit, Engine::GameObject& screens, const GameScreenCurrencies& currency, GameScreens& s);
void BuildLevelEndScreens(ScreenKit& kit, Engine::GameObject& screens, const GameScreenCurrencies& currency, GameScreens& s);
// The core loop's popups under the popup layer: out of tickets, the settings, the quit prompt.
void BuildCoreLoopPopups(ScreenKit& kit, Engine::GameObject& popups, const GameScreenCurrencies& currency, GameScreens& s);

} // namespace Frostmere::UI
