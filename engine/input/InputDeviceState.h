#pragma once
// What the devices hold right now: keys down, the mouse, the primary touch and every connected
// gamepad (any of them drives the bound controls).
#include "engine/core/Math.h"
#include "engine/input/InputControl.h"

#include <array>
#include <bitset>
#include <map>

namespace Engine {

class InputDeviceState {
public:
    // Radial dead zone of the sticks, as a fraction of full deflection.
    static constexpr float StickDeadZoneMin = 0.125f;
    static constexpr float StickDeadZoneMax = 0.925f;

    Vector2 Read(const InputControl& control) const;

    void SetKey(int scancode, bool down);
    void SetMousePosition(Vector2 position) { _mousePosition = position; }
    void SetMouseButton(int button, bool down);
    void TouchDown(long long finger, Vector2 position);
    void TouchMove(long long finger, Vector2 position);
    void TouchUp(long long finger);
    void AddGamepad(int id) { _gamepads[id]; }
    void RemoveGamepad(int id) { _gamepads.erase(id); }
    bool HasGamepad(int id) const { return _gamepads.count(id) != 0; }
    std::size_t GamepadCount() const { return _gamepads.size(); }
    void SetGamepadButton(int id, int button, bool down);
    // axis: 0 left x, 1 left y (up positive), 2 right x, 3 right y; -1..1.
    void SetGamepadAxis(int id, int axis, float value);
    // Focus lost: nothing stays held.
    void ReleaseAll();

private:
    struct Gamepad {
        std::bitset<32> buttons;
        std::array<float, 4> axes{};
    };
    static Vector2 DeadZone(Vector2 stick);

    std::bitset<512> _keys;
    Vector2 _mousePosition{0, 0};
    std::bitset<8> _mouseButtons;
    long long _primaryFinger = -1;
    bool _touchPressed = false;
    Vector2 _touchPosition{0, 0};
    std::map<int, Gamepad> _gamepads;
};

} // namespace Engine
