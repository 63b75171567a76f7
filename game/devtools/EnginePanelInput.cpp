/*
 * Polls the engine's devices for the panel and takes input away from the game on request. Each
 * query looks its system up again and falls back to a default when it is absent. BlockGame and
 * UnblockGame work as a pair through a flag that records whether the "Player" map was switched off
 * here, so a map that was already disabled is not enabled by mistake.
 */
#include "game/devtools/EnginePanelInput.h"

#include "engine/core/Runtime.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputControl.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

namespace Frostmere::Runtime::Cheats {

using Engine::InputControl;
using Engine::InputDevice;

PointerState EnginePanelInput::Pointer() const {
    PointerState state;
    auto* input = _runtime.GetSystem<Engine::InputSystem>();
    if (!input) return state;
    const auto& devices = input->Devices();
    // A touch takes precedence: while a finger is down the mouse is not read.
    if (devices.Read({InputDevice::Touchscreen, InputControl::Kind::TouchPress}).x > 0.5f) {
        state.down = state.touch = true;
        state.position = devices.Read({InputDevice::Touchscreen, InputControl::Kind::TouchPosition});
        return state;
    }
    // The mouse position is reported with the button up as well.
    state.down = devices.Read({InputDevice::Mouse, InputControl::Kind::MouseButton, 1}).x > 0.5f;
    state.position = devices.Read({InputDevice::Mouse, InputControl::Kind::MousePosition});
    return state;
}

bool EnginePanelInput::KeyDown(int scancode) const {
    auto* input = _runtime.GetSystem<Engine::InputSystem>();
    return input && input->Devices().Read({InputDevice::Keyboard, InputControl::Kind::Key, scancode}).x > 0.5f;
}

Engine::Vector2 EnginePanelInput::ScreenSize() const {
    if (auto* ui = _runtime.GetSystem<Engine::UiSystem>()) return ui->ScreenSize();
    if (auto* renderer = _runtime.GetSystem<Engine::Renderer>())
        return {static_cast<float>(renderer->GetWindow().Width()), static_cast<float>(renderer->GetWindow().Height())};
    // A fixed size, so that callers dividing by or scaling to the screen never get zero for want
    // of a system.
    return {1280, 720};
}

Engine::Rect EnginePanelInput::SafeArea() const {
    auto* ui = _runtime.GetSystem<Engine::UiSystem>();
    return ui ? ui->SafeAreaRect() : Engine::Rect{};
}

void EnginePanelInput::BlockGame() {
    _blocked = true;
    if (auto* ui = _runtime.GetSystem<Engine::UiSystem>()) ui->Events().SetBlocked(true);
    if (auto* input = _runtime.GetSystem<Engine::InputSystem>())
        if (auto* map = input->Actions().FindMap("Player"); map && map->Enabled()) {
            // A second BlockGame finds the map disabled and leaves the flag set, so one
            // UnblockGame still restores it.
            map->Disable();
            _disabledPlayerMap = true;
        }
}

void EnginePanelInput::UnblockGame() {
    _blocked = false;
    if (_disabledPlayerMap)
        if (auto* input = _runtime.GetSystem<Engine::InputSystem>())
            if (auto* map = input->Actions().FindMap("Player")) map->Enable();
    // Cleared even if the map was not found, so a later call cannot enable a map this object did
    // not disable.
    _disabledPlayerMap = false;
    if (auto* ui = _runtime.GetSystem<Engine::UiSystem>()) ui->Events().SetBlocked(false);
}

} // namespace Frostmere::Runtime::Cheats
