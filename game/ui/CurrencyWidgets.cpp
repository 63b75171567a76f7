/*
 * Holds two small helpers for the currency bar. One pushes a replacement currency set onto a
 * window and takes it off again, doing nothing if the window is gone. The other notes game state
 * changes and, late in the frame, chooses between centred and original layout.
 */
#include "game/ui/CurrencyWidgets.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Frostmere::UI {

void WindowBaseCurrencyOverride::Apply() {
    if (auto* target = _target.Get()) target->OverrideCurrencies(_overrideCurrencies);
}

void WindowBaseCurrencyOverride::Revert() {
    if (auto* target = _target.Get()) target->ClearCurrencyOverride();
}

// Remembers the original alignment and padding, so call it while the layout still has them; after
// centring it would record the centred values as the original.
void CurrenciesHUDLayoutController::SetLayout(Engine::HorizontalLayoutGroup* layout) {
    _layout = layout;
    if (!layout) return;
    _initialAlignment = layout->ChildAlignment();
    _initialPadding = layout->Padding();
}

void CurrenciesHUDLayoutController::OnEnable() {
    _subscriptions.push_back(EventBus<GameStateChangedEvent>::Register(this, &CurrenciesHUDLayoutController::OnGameStateChanged));
}

void CurrenciesHUDLayoutController::OnDisable() { _subscriptions.clear(); }

void CurrenciesHUDLayoutController::OnGameStateChanged(const GameStateChangedEvent& e) {
    _state = e.state;
    _dirty = true;
}

// Checked once the frame's windows have picked their currencies.
void CurrenciesHUDLayoutController::LateUpdate() {
    auto* layout = _layout.Get();
    // The mark stays set while there is no layout, so the change is applied once one exists.
    if (!_dirty || !layout) return;
    _dirty = false;
    int shown = 0;
    for (const auto& child : layout->GetGameObject().Children()) shown += child->ActiveSelf() ? 1 : 0;
    // The count has to match exactly: with the default 3, a bar showing 2 or 4 is not centred.
    const bool centred = shown == _centeredCurrencyCount &&
                         (_state == GameState::Menu || _state == GameState::GameOver || _state == GameState::LevelUp);
    layout->SetChildAlignment(centred ? Engine::TextAnchor::MiddleCenter : _initialAlignment);
    layout->SetPadding(centred ? Engine::RectOffset{} : _initialPadding);
}

} // namespace Frostmere::UI
