#pragma once
// Turns device events from the one SDL event pump into action callbacks at the start of each frame.
// Owns the action maps (the game's "Player" map is added at construction), the device state, the
// open gamepads (connected and disconnected while running) and the scripted input.
#include "engine/core/ISystem.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputDeviceState.h"
#include "engine/input/ScriptedInput.h"

#include <memory>

#include <cstdint>
#include <map>

union SDL_Event;

namespace Engine {

class Runtime;
class SdlEventPump;

struct InputSettings {
    // Headless: no SDL at all; only scripted input drives the actions.
    bool headless = false;
    // Window size for touch positions when an event names no window.
    Vector2 screenSize{1280, 720};
};

class InputSystem final : public ISystem {
public:
    // The pump may be null (headless, tests); events can then be handed to HandleEvent.
    InputSystem(Runtime& runtime, SdlEventPump* pump, InputSettings settings = {});
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Right after the event pump.
    int Order() const override { return -900; }
    void EarlyUpdate() override;

    InputActionAsset& Actions() { return _actions; }
    InputAction* FindAction(std::string_view path) const { return _actions.FindAction(path); }
    ScriptedInput& Scripted() { return _scripted; }
    // Expires when the system goes: holders of action callbacks that may outlive it check it
    // before they unhook.
    std::weak_ptr<const void> Lifetime() const { return _lifetime; }
    const InputDeviceState& Devices() const { return _devices; }
    std::size_t GamepadCount() const { return _devices.GamepadCount(); }
    void SetScreenSize(Vector2 size) { _settings.screenSize = size; }

    // One device event; callbacks fire at once for the actions it changes.
    void HandleEvent(const SDL_Event& event);
    // Applies scripted steps due now and fires the callbacks of any change.
    void Evaluate();

private:
    std::shared_ptr<const int> _lifetime = std::make_shared<const int>(0);
    void OpenGamepad(int deviceIndex);
    void CloseGamepad(int instanceId);

    Runtime* _runtime;
    SdlEventPump* _pump;
    InputSettings _settings;
    InputActionAsset _actions;
    InputDeviceState _devices;
    ScriptedInput _scripted;
    std::map<int, void*> _controllers; // instance id → SDL_GameController
    Connection _subscription;
    bool _sdlInitialised = false;
    std::uint64_t _stamp = 0;
};

} // namespace Engine
