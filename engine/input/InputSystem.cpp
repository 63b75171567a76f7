/*
 * Translates SDL events into device state and has the actions re-read it, so callbacks fire from
 * inside HandleEvent as well as from the per-frame Evaluate. Both paths share the device state and
 * the stamp, which goes up before each pass over the maps. Scripted steps advance in Evaluate
 * alone, on the unscaled clock.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/PlayerActions.h"
#include "engine/platform/SdlEventPump.h"

#include <SDL.h>

namespace Engine {
namespace {
// The two halves of a Sint16 differ in size, so each has its own divisor: -32768 gives exactly -1
// and 32767 exactly 1. Dividing both by 32767 would let the negative end pass -1.
float Axis(Sint16 value) { return value < 0 ? value / 32768.0f : value / 32767.0f; }
} // namespace

InputSystem::InputSystem(Runtime& runtime, SdlEventPump* pump, InputSettings settings)
    : _runtime(&runtime), _pump(pump), _settings(settings), _scripted(_actions) {
    // Has to come before the two lookups, whose results are dereferenced unchecked.
    AddPlayerActionMap(_actions);
    _actions.FindMap("Player")->Enable();
    _actions.FindMap("UI")->Enable();
    // A failed start is only logged. The flag then stays false, which makes OpenGamepad return
    // early and the destructor skip the matching quit.
    if (!_settings.headless) {
        // Gamepads already connected arrive as "device added" events from the pump.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) _sdlInitialised = true;
        else Log::Warning("[Input] Gamepads unavailable: {}", SDL_GetError());
    }
    if (_pump) _subscription = _pump->Subscribe([this](const SDL_Event& e) { HandleEvent(e); });
}

InputSystem::~InputSystem() {
    // The subscribed lambda holds this, so it goes first; no event can then arrive while the
    // gamepads are being closed. They in turn are closed before the subsystem that owns them
    // quits.
    _subscription.Release();
    for (auto& [id, controller] : _controllers) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
    _controllers.clear();
    if (_sdlInitialised) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void InputSystem::EarlyUpdate() { Evaluate(); }

void InputSystem::Evaluate() {
    // Runs before the actions are evaluated, so a step due now takes effect in this same pass.
    _scripted.Advance(_runtime->GetTime().UnscaledSeconds());
    ++_stamp;
    for (auto& map : _actions.Maps())
        for (auto& action : map->Actions()) action->Evaluate(_devices, _stamp);
}

void InputSystem::OpenGamepad(int deviceIndex) {
    if (!_sdlInitialised) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::Warning("[Input] Could not open gamepad {}: {}", deviceIndex, SDL_GetError());
        return;
    }
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // A device can be announced again while it is already open. The second open is given back so
    // that the single close in CloseGamepad balances the count.
    if (_controllers.count(id)) {
        SDL_GameControllerClose(controller); // SDL counts opens; we hold one
        return;
    }
    _controllers[id] = controller;
    _devices.AddGamepad(id);
    Log::Info("[Input] Gamepad connected: {}", SDL_GameControllerName(controller) ? SDL_GameControllerName(controller) : "?");
}

void InputSystem::CloseGamepad(int instanceId) {
    auto it = _controllers.find(instanceId);
    if (it != _controllers.end()) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
        _controllers.erase(it);
        Log::Info("[Input] Gamepad disconnected");
    }
    // Outside the check on purpose of order: the device state drops the id even when no open
    // controller is held under it.
    _devices.RemoveGamepad(instanceId);
}

void InputSystem::HandleEvent(const SDL_Event& e) {
    // SDL reports finger positions as fractions of the window, so (0.5, 0.25) in a 1280x720 window
    // becomes (640, 180). An id of zero or an unknown window falls back to the configured screen
    // size.
    auto touchPosition = [&](float x, float y, Uint32 windowId) {
        Vector2 size = _settings.screenSize;
        if (SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            size = {static_cast<float>(w), static_cast<float>(h)};
        }
        return Vector2(x * size.x, y * size.y);
    };
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.repeat) return;
        _devices.SetKey(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return; // the touch itself is handled below
        _devices.SetMousePosition({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) return;
        // The position is stored before the button, so a press is evaluated at the place where it
        // happened.
        _devices.SetMousePosition({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        _devices.SetMouseButton(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
        // A flipped wheel reports both axes with the opposite sign; a y of -1 is stored as 1.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        _devices.AddWheel({static_cast<float>(e.wheel.x) * flip, static_cast<float>(e.wheel.y) * flip});
        break;
    }
    case SDL_FINGERDOWN:
        _devices.TouchDown(e.tfinger.fingerId, touchPosition(e.tfinger.x, e.tfinger.y, e.tfinger.windowID));
        break;
    case SDL_FINGERMOTION:
        _devices.TouchMove(e.tfinger.fingerId, touchPosition(e.tfinger.x, e.tfinger.y, e.tfinger.windowID));
        break;
    case SDL_FINGERUP:
        // The lift carries a last position, which has to be stored while the touch still exists.
        _devices.TouchMove(e.tfinger.fingerId, touchPosition(e.tfinger.x, e.tfinger.y, e.tfinger.windowID));
        _devices.TouchUp(e.tfinger.fingerId);
        break;
    // SDL puts a device index into an added event but an instance id into a removed one, so the
    // two values must not be mixed.
    case SDL_CONTROLLERDEVICEADDED: OpenGamepad(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: CloseGamepad(e.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        _devices.SetGamepadButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        const float v = Axis(e.caxis.value);
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: _devices.SetGamepadAxis(e.caxis.which, 0, v); break;
        case SDL_CONTROLLER_AXIS_LEFTY: _devices.SetGamepadAxis(e.caxis.which, 1, -v); break; // up is positive
        case SDL_CONTROLLER_AXIS_RIGHTX: _devices.SetGamepadAxis(e.caxis.which, 2, v); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: _devices.SetGamepadAxis(e.caxis.which, 3, -v); break;
        default: break;
        }
        break;
    }
    case SDL_WINDOWEVENT:
        // Keys released while another window has the focus never reach us.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) _devices.ReleaseAll();
        break;
    default: return;
    }
    // Evaluating after each handled event keeps a press and release within one frame apart; a
    // single pass per frame would see no change. The early returns above skip this pass.
    ++_stamp;
    for (auto& map : _actions.Maps())
        for (auto& action : map->Actions()) action->Evaluate(_devices, _stamp);
}

} // namespace Engine
