#pragma once
// One readable control of a device, named by a path such as "<Keyboard>/space",
// "<Gamepad>/leftStick" or "<Touchscreen>/primaryTouch/position".
#include "engine/core/Math.h"

#include <string>
#include <string_view>

namespace Engine {

enum class InputDevice { Keyboard, Mouse, Touchscreen, Gamepad };

struct InputControl {
    enum class Kind {
        Key,            // code: SDL scancode
        MousePosition,
        MouseButton,    // code: 1 left, 2 middle, 3 right
        TouchPosition,
        TouchPress,
        GamepadButton,  // code: SDL game controller button
        GamepadStick,   // code: 0 left, 1 right
        GamepadDpad,
    };
    InputDevice device;
    Kind kind;
    int code = 0;

    // Throws std::invalid_argument naming the path when it is not a known control.
    static InputControl Parse(std::string_view path);
    bool operator==(const InputControl&) const = default;
};

} // namespace Engine
