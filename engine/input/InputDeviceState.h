#pragma once
// What the devices hold right now: keys down, the mouse, the primary touch and every connected
// gamepad (any of them drives the bound controls).
#include "engine/core/Math.h"
#include "engine/input/InputControl.h"

#include <array>
#include <bitset>
#include <map>
#include <utility>
#include <vector>

namespace Engine {

// A press or release of the mouse's left button (pointer -1) or the primary touch (pointer 0),
// where it happened, in the order the events came.
struct PointerEdge {
    int pointer = -1;
    bool down = false;
    Vector2 position{0, 0};
};

// A key or gamepad button going down, in the order the events came: a tap shorter than a frame
// is still seen by a reader that looks once a frame (menu navigation).
struct ButtonPress {
    enum class Device { Keyboard, Gamepad };
    Device device = Device::Keyboard;
    int code = 0;       // SDL scancode or game controller button
    bool shift = false; // a shift key was held (keyboard)
};

class InputDeviceState {
public:
    // Edges kept for a reader that has not come by (headless runs with no UI).
    static constexpr std::size_t MaxPointerEdges = 64;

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

    // The pointer presses and releases since the last call, oldest first: a press and a release
    // in one frame are both there, so the UI still sees the click.
    std::vector<PointerEdge> TakePointerEdges();
    // Key and button presses since the last call, oldest first.
    std::vector<ButtonPress> TakeButtonPresses();
    // Wheel movement since the last call, in notches (up and right positive).
    void AddWheel(Vector2 notches) { _wheel += notches; }
    Vector2 TakeWheel() { return std::exchange(_wheel, Vector2(0, 0)); }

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
    std::vector<PointerEdge> _pointerEdges;
    std::vector<ButtonPress> _buttonPresses;
    Vector2 _wheel{0, 0};
    void PushEdge(PointerEdge edge);
    void PushPress(ButtonPress press);
};

} // namespace Engine
