/*
 * Turns one frame of device state into pointer samples and navigation moves for the UI.
 * ReadPointers first replays the queued presses and releases, then adds one sample of the current
 * state, from the touch if a finger is or was just down, otherwise from the mouse. Both methods
 * take from the device queues, so a second call in the same frame would not find the same events.
 * The touch flag carries over between calls and marks the release frame.
 */
#include "engine/ui/InputPointerSource.h"

#include "engine/input/InputControl.h"
#include "engine/input/InputDeviceState.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

namespace Engine {

void InputPointerSource::ReadPointers(std::vector<PointerSample>& out) {
    float height = _ui->ScreenSize().y;
    // With a screen 1080 high, a device y of 100 becomes 980.
    auto flip = [height](Vector2 p) { return Vector2(p.x, height - p.y); };
    static const InputControl mousePosition{InputDevice::Mouse, InputControl::Kind::MousePosition, 0};
    static const InputControl mouseLeft{InputDevice::Mouse, InputControl::Kind::MouseButton, 1};
    static const InputControl mouseMiddle{InputDevice::Mouse, InputControl::Kind::MouseButton, 2};
    static const InputControl mouseRight{InputDevice::Mouse, InputControl::Kind::MouseButton, 3};
    static const InputControl touchPosition{InputDevice::Touchscreen, InputControl::Kind::TouchPosition, 0};
    static const InputControl touchPress{InputDevice::Touchscreen, InputControl::Kind::TouchPress, 0};
    bool touchDown = _devices->Read(touchPress).x > 0.5f;
    bool touchEdges = false;
    for (const PointerEdge& edge : _devices->TakePointerEdges()) {
        touchEdges = touchEdges || edge.pointer == 0;
        // The mouse waits while a finger is on the glass, as below.
        if (edge.pointer == -1 && (touchDown || _touchWasDown)) continue;
        out.push_back({edge.pointer, flip(edge.position), edge.down, {0, 0}});
    }
    // Returning here also leaves out the mouse sample, so a quick tap is not followed by a mouse
    // position in the same frame.
    if (touchEdges && !touchDown && !_touchWasDown) {
        // A tap begun and ended within the frame has been told in full.
        _touchWasDown = false;
        return;
    }
    if (touchDown || _touchWasDown) {
        // The release frame is reported too, so the press ends where the finger lifted.
        out.push_back({0, flip(_devices->Read(touchPosition)), touchDown, {0, 0}});
    } else {
        // The wheel is taken only on this path; touch samples carry a zero scroll.
        PointerSample mouse{-1, flip(_devices->Read(mousePosition)), false, _devices->TakeWheel()};
        // One button is reported at a time: left wins over right, and right over middle.
        if (_devices->Read(mouseLeft).x > 0.5f) mouse.pressed = true;
        else if (_devices->Read(mouseRight).x > 0.5f) mouse.pressed = true, mouse.button = PointerButton::Secondary;
        else if (_devices->Read(mouseMiddle).x > 0.5f) mouse.pressed = true, mouse.button = PointerButton::Middle;
        out.push_back(mouse);
    }
    // Stored last because the tests above need the previous frame's value. On a lift it is still
    // true, so one unpressed touch sample goes out, and the mouse returns on the next call.
    _touchWasDown = touchDown;
}

void InputPointerSource::ReadNavigation(std::vector<NavigationInput>& out) {
    using Move = NavigationInput::Move;
    for (const ButtonPress& press : _devices->TakeButtonPresses()) {
        if (press.device == ButtonPress::Device::Keyboard) {
            switch (press.code) {
            case SDL_SCANCODE_UP: out.push_back({Move::Up, true}); break;
            case SDL_SCANCODE_DOWN: out.push_back({Move::Down, true}); break;
            case SDL_SCANCODE_LEFT: out.push_back({Move::Left, true}); break;
            case SDL_SCANCODE_RIGHT: out.push_back({Move::Right, true}); break;
            case SDL_SCANCODE_TAB: out.push_back({press.shift ? Move::Previous : Move::Next, false}); break;
            case SDL_SCANCODE_RETURN:
            case SDL_SCANCODE_KP_ENTER: out.push_back({Move::Submit, false}); break;
            case SDL_SCANCODE_SPACE: out.push_back({Move::Submit, true}); break;
            default: break;
            }
            // Scancodes and controller buttons are separate numberings that overlap, so a key must
            // not reach the switch below.
            continue;
        }
        switch (press.code) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out.push_back({Move::Up, true}); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out.push_back({Move::Down, true}); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out.push_back({Move::Left, true}); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out.push_back({Move::Right, true}); break;
        case SDL_CONTROLLER_BUTTON_A: out.push_back({Move::Submit, true}); break;
        default: break;
        }
    }
}

} // namespace Engine
