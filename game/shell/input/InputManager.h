#pragma once
// The game scene's input: the actions of the map "Player" as plain events for the run and the
// interface. The on-screen stick feeds the same stick events as the keyboard and gamepad.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "game/shell/input/PlayerInputExtensions.h"
#include "game/shell/input/StickEvents.h"
#include "game/shell/storage/CallbackList.h"

#include <memory>
#include <vector>

namespace Engine {
class InputAction;
class PlayerInput;
} // namespace Engine

namespace Frostmere {

class InputManager final : public Engine::Component {
public:
    InputManager();
    ~InputManager() override;
    const char* TypeName() const override { return "InputManager"; }

    CallbackList<bool> JumpPressed;
    CallbackList<bool> PointerPressed;
    CallbackList<bool> OnStickPressed;
    CallbackList<Engine::Vector2> OnStickMoved;
    CallbackList<bool> OnBoostPressed;
    // "Player/PointerPosition", read by its users; none without a player input.
    Engine::InputAction* PointerPosition() const { return _pointerPosition; }

    void StickPress() { OnStickPressed(true); }
    void StickRelease() { OnStickPressed(false); }
    void StickMove(const Engine::Vector2& move) { OnStickMoved(move); }

    // Binds to the first player input of the loaded scenes.
    void Awake() override;

private:
    void Unbind();

    Engine::PlayerInput* _playerInput = nullptr;
    std::unique_ptr<StickEvents> _stickEvents;
    std::vector<Engine::Connection> _stickConnections;
    Engine::InputAction* _pointerPosition = nullptr;
    std::vector<PlayerInputBinding> _bindings;
};

} // namespace Frostmere
