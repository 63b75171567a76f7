/*
 * Translates control paths into InputControl values. Parse splits a path into device and control,
 * looks the control up for that device, with KeyCode and GamepadButton holding the longer name
 * lists, and throws when nothing matches. Names are matched exactly, including case, and the
 * resulting code is what InputDeviceState::Read uses as an index or stick selector.
 */
#include "engine/input/InputControl.h"

#include <SDL.h>

#include <stdexcept>

namespace Engine {
namespace {

int KeyCode(std::string_view name) {
    // SDL numbers the letters consecutively, so "c" is SDL_SCANCODE_A + 2. A capital "A" matches
    // nothing and ends in -1.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return SDL_SCANCODE_A + (name[0] - 'a');
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') return SDL_SCANCODE_1 + (name[0] - '1');
    // SDL places 0 after 9, so it cannot share the arithmetic above.
    if (name == "0") return SDL_SCANCODE_0;
    struct Named {
        std::string_view name;
        int code;
    };
    static constexpr Named keys[] = {
        {"space", SDL_SCANCODE_SPACE},      {"enter", SDL_SCANCODE_RETURN},        {"escape", SDL_SCANCODE_ESCAPE},
        {"tab", SDL_SCANCODE_TAB},          {"backspace", SDL_SCANCODE_BACKSPACE}, {"upArrow", SDL_SCANCODE_UP},
        {"downArrow", SDL_SCANCODE_DOWN},   {"leftArrow", SDL_SCANCODE_LEFT},      {"rightArrow", SDL_SCANCODE_RIGHT},
        {"leftShift", SDL_SCANCODE_LSHIFT}, {"rightShift", SDL_SCANCODE_RSHIFT},   {"leftCtrl", SDL_SCANCODE_LCTRL},
        {"rightCtrl", SDL_SCANCODE_RCTRL},  {"leftAlt", SDL_SCANCODE_LALT},        {"rightAlt", SDL_SCANCODE_RALT},
    };
    for (auto& k : keys)
        if (k.name == name) return k.code;
    return -1;
}

int GamepadButton(std::string_view name) {
    struct Named {
        std::string_view name;
        int code;
    };
    // The face buttons are named by position here, by letter in SDL.
    static constexpr Named buttons[] = {
        {"buttonSouth", SDL_CONTROLLER_BUTTON_A},
        {"buttonEast", SDL_CONTROLLER_BUTTON_B},
        {"buttonWest", SDL_CONTROLLER_BUTTON_X},
        {"buttonNorth", SDL_CONTROLLER_BUTTON_Y},
        {"leftShoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
        {"rightShoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
        {"start", SDL_CONTROLLER_BUTTON_START},
        {"select", SDL_CONTROLLER_BUTTON_BACK},
        {"leftStickPress", SDL_CONTROLLER_BUTTON_LEFTSTICK},
        {"rightStickPress", SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    };
    for (auto& b : buttons)
        if (b.name == name) return b.code;
    // A miss must be negative, since SDL_CONTROLLER_BUTTON_A is 0 and a valid result.
    return -1;
}

} // namespace

InputControl InputControl::Parse(std::string_view path) {
    auto fail = [&]() -> InputControl {
        throw std::invalid_argument("Unknown input control \"" + std::string(path) +
                                    "\"; use a path like <Keyboard>/space or <Gamepad>/leftStick");
    };
    const auto close = path.find('>');
    // The size test must come before path[close + 1]: for "<Keyboard>" close + 2 is 11 and the
    // size 10, so it fails without reading past the end. An empty control name passes here and
    // fails in the lookup.
    if (path.empty() || path[0] != '<' || close == std::string_view::npos || close + 2 > path.size() || path[close + 1] != '/')
        return fail();
    // In "<Keyboard>/space" close is 9, so the device is the 8 characters from index 1 and the
    // control starts at 11.
    const std::string_view device = path.substr(1, close - 1);
    const std::string_view control = path.substr(close + 2);
    if (device == "Keyboard") {
        const int code = KeyCode(control);
        if (code < 0) return fail();
        return {InputDevice::Keyboard, Kind::Key, code};
    }
    if (device == "Mouse") {
        if (control == "position") return {InputDevice::Mouse, Kind::MousePosition};
        if (control == "leftButton") return {InputDevice::Mouse, Kind::MouseButton, SDL_BUTTON_LEFT};
        if (control == "middleButton") return {InputDevice::Mouse, Kind::MouseButton, SDL_BUTTON_MIDDLE};
        if (control == "rightButton") return {InputDevice::Mouse, Kind::MouseButton, SDL_BUTTON_RIGHT};
        return fail();
    }
    if (device == "Touchscreen") {
        // The control name holds a slash itself; only the one right after '>' separates it from
        // the device.
        if (control == "primaryTouch/position") return {InputDevice::Touchscreen, Kind::TouchPosition};
        if (control == "primaryTouch/press") return {InputDevice::Touchscreen, Kind::TouchPress};
        return fail();
    }
    if (device == "Gamepad") {
        // The code picks the axis pair in Read: 0 takes axes 0 and 1, 1 takes axes 2 and 3.
        if (control == "leftStick") return {InputDevice::Gamepad, Kind::GamepadStick, 0};
        if (control == "rightStick") return {InputDevice::Gamepad, Kind::GamepadStick, 1};
        if (control == "dpad") return {InputDevice::Gamepad, Kind::GamepadDpad};
        const int code = GamepadButton(control);
        if (code < 0) return fail();
        return {InputDevice::Gamepad, Kind::GamepadButton, code};
    }
    return fail();
}

} // namespace Engine
