/*
 * Keeps the current state of the input devices and answers reads of single controls from it. The
 * setters overwrite held state, which Read polls; some also queue edges and presses, which the
 * Take methods hand over and clear, so a change that is undone between two polls is still
 * reported. Gamepads are kept by id and read together, so a control responds to whichever pad is
 * used.
 */
#include "engine/input/InputDeviceState.h"

#include <SDL.h>

#include <algorithm>

namespace Engine {

Vector2 InputDeviceState::DeadZone(Vector2 stick) {
    const float length = glm::length(stick);
    if (length <= StickDeadZoneMin) return {0, 0};
    // Rescales the range between the limits to 0..1, so output grows from zero without a jump:
    // length 0.525 gives 0.4 / 0.8 = 0.5. The early return above also avoids dividing by a zero
    // length.
    const float scaled = std::min(1.0f, (length - StickDeadZoneMin) / (StickDeadZoneMax - StickDeadZoneMin));
    return stick / length * scaled;
}

Vector2 InputDeviceState::Read(const InputControl& control) const {
    using Kind = InputControl::Kind;
    // A held button reads as (1, 0): its length passes the press point, and composites subtract
    // the x parts.
    auto flag = [](bool on) { return Vector2(on ? 1.0f : 0.0f, 0); };
    switch (control.kind) {
    // The range is tested first because operator[] of a bitset does not check its index.
    case Kind::Key: return flag(control.code >= 0 && control.code < 512 && _keys[static_cast<std::size_t>(control.code)]);
    case Kind::MousePosition: return _mousePosition;
    case Kind::MouseButton:
        return flag(control.code >= 0 && control.code < 8 && _mouseButtons[static_cast<std::size_t>(control.code)]);
    case Kind::TouchPosition: return _touchPosition;
    case Kind::TouchPress: return flag(_touchPressed);
    case Kind::GamepadButton:
        for (auto& [id, pad] : _gamepads)
            if (control.code >= 0 && control.code < 32 && pad.buttons[static_cast<std::size_t>(control.code)]) return flag(true);
        return flag(false);
    case Kind::GamepadStick: {
        // The pad pushed furthest wins.
        Vector2 best{0, 0};
        for (auto& [id, pad] : _gamepads) {
            const std::size_t x = control.code == 0 ? 0 : 2;
            const Vector2 v = DeadZone({pad.axes[x], pad.axes[x + 1]});
            // Strict, so on a tie the pad with the lowest id stays.
            if (glm::length(v) > glm::length(best)) best = v;
        }
        return best;
    }
    case Kind::GamepadDpad: {
        Vector2 best{0, 0};
        for (auto& [id, pad] : _gamepads) {
            Vector2 v(static_cast<float>(pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_RIGHT]) -
                          static_cast<float>(pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_LEFT]),
                      static_cast<float>(pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_UP]) -
                          static_cast<float>(pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_DOWN]));
            if (glm::length(v) > 1) v = glm::normalize(v);
            if (glm::length(v) > glm::length(best)) best = v;
        }
        return best;
    }
    }
    return {0, 0};
}

void InputDeviceState::SetKey(int scancode, bool down) {
    if (scancode < 0 || scancode >= 512) return;
    const auto k = static_cast<std::size_t>(scancode);
    // Only the change from up to down is queued, so key repeat adds nothing. Shift is read before
    // this key is stored, so a shift key pressed alone is queued without shift.
    if (down && !_keys[k])
        PushPress({ButtonPress::Device::Keyboard, scancode, _keys[SDL_SCANCODE_LSHIFT] || _keys[SDL_SCANCODE_RSHIFT]});
    _keys[k] = down;
}

void InputDeviceState::PushPress(ButtonPress press) {
    // A full queue drops its oldest entry, so the latest 64 remain.
    if (_buttonPresses.size() >= MaxPointerEdges) _buttonPresses.erase(_buttonPresses.begin());
    _buttonPresses.push_back(press);
}

std::vector<ButtonPress> InputDeviceState::TakeButtonPresses() {
    std::vector<ButtonPress> presses;
    presses.swap(_buttonPresses);
    return presses;
}

void InputDeviceState::SetMouseButton(int button, bool down) {
    if (button < 0 || button >= 8) return;
    const auto b = static_cast<std::size_t>(button);
    // The edge takes the last known mouse position, so SetMousePosition must be called before the
    // button change it belongs to.
    if (button == SDL_BUTTON_LEFT && _mouseButtons[b] != down) PushEdge({-1, down, _mousePosition});
    _mouseButtons[b] = down;
}

void InputDeviceState::PushEdge(PointerEdge edge) {
    if (_pointerEdges.size() >= MaxPointerEdges) _pointerEdges.erase(_pointerEdges.begin());
    _pointerEdges.push_back(edge);
}

std::vector<PointerEdge> InputDeviceState::TakePointerEdges() {
    std::vector<PointerEdge> edges;
    edges.swap(_pointerEdges);
    return edges;
}

void InputDeviceState::TouchDown(long long finger, Vector2 position) {
    // The first finger stays primary until it lifts; others are ignored, even after that, until
    // they touch down again. -1 means no finger, so ids must not be negative.
    if (_primaryFinger >= 0) return;
    _primaryFinger = finger;
    _touchPosition = position;
    _touchPressed = true;
    PushEdge({0, true, position});
}

void InputDeviceState::TouchMove(long long finger, Vector2 position) {
    if (finger == _primaryFinger) _touchPosition = position;
}

void InputDeviceState::TouchUp(long long finger) {
    if (finger != _primaryFinger) return;
    _primaryFinger = -1;
    _touchPressed = false;
    // No position comes with the release, so the last one from TouchDown or TouchMove is used.
    PushEdge({0, false, _touchPosition});
}

void InputDeviceState::SetGamepadButton(int id, int button, bool down) {
    if (button < 0 || button >= 32) return;
    // Indexing adds the pad if its id is new; the range check comes first, so a bad button adds
    // none.
    auto& buttons = _gamepads[id].buttons;
    if (down && !buttons[static_cast<std::size_t>(button)]) PushPress({ButtonPress::Device::Gamepad, button, false});
    buttons[static_cast<std::size_t>(button)] = down;
}

void InputDeviceState::SetGamepadAxis(int id, int axis, float value) {
    if (axis >= 0 && axis < 4) _gamepads[id].axes[static_cast<std::size_t>(axis)] = std::clamp(value, -1.0f, 1.0f);
}

void InputDeviceState::ReleaseAll() {
    // Release edges are queued before the state is cleared, while it still shows what was held, so
    // a reader that saw the press also gets its end.
    if (_mouseButtons[SDL_BUTTON_LEFT]) PushEdge({-1, false, _mousePosition});
    if (_touchPressed) PushEdge({0, false, _touchPosition});
    _keys.reset();
    _mouseButtons.reset();
    _primaryFinger = -1;
    _touchPressed = false;
    // Pads are zeroed but not erased, so they still count as connected.
    for (auto& [id, pad] : _gamepads) pad = Gamepad{};
}

} // namespace Engine
