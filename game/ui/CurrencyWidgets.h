#pragma once
// The currency bar's helpers: a window's currencies swapped for another set from a scene
// callback, and the bar centred when it shows its full set on the menu and level-end screens.
#include "game/shell/types/GameState.h"
#include "game/ui/WindowBase.h"

#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/UiTypes.h"

#include <vector>

namespace Frostmere {
class Currency;
struct GameStateChangedEvent;
} // namespace Frostmere

namespace Frostmere::UI {

class WindowBaseCurrencyOverride final : public Engine::Component {
public:
    Engine::Ref<WindowBase> _target;
    std::vector<Currency*> _overrideCurrencies;
    void Apply();
    void Revert();
    const char* TypeName() const override { return "WindowBaseCurrencyOverride"; }
};

class CurrenciesHUDLayoutController final : public Engine::Component {
public:
    Engine::Ref<Engine::HorizontalLayoutGroup> _layout;
    int _centeredCurrencyCount = 3;
    void SetLayout(Engine::HorizontalLayoutGroup* layout);
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "CurrenciesHUDLayoutController"; }

private:
    void OnGameStateChanged(const GameStateChangedEvent& e);
    GameState _state = GameState::Menu;
    Engine::TextAnchor _initialAlignment = Engine::TextAnchor::UpperLeft;
    Engine::RectOffset _initialPadding;
    bool _dirty = false;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::UI
