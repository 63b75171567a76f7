#pragma once
// Binds named input actions ("Player/Jump") to plain events, on their performed and canceled
// phases.
#include "engine/core/Math.h"
#include "game/shell/storage/CallbackList.h"

#include <string_view>

namespace Engine {
class InputAction;
class PlayerInput;
} // namespace Engine

namespace Frostmere {

class ButtonEvents;
class StickEvents;

// The two callbacks one Bind added; Unbind removes them (the binder's events must outlive them).
struct PlayerInputBinding {
    Engine::InputAction* action = nullptr;
    int performed = 0;
    int canceled = 0;
    explicit operator bool() const { return action != nullptr; }
};

class PlayerInputExtensions {
public:
    static bool IsZero(const Engine::Vector2& v);
    // Empty (and a warning) when the action does not exist.
    static PlayerInputBinding Bind(Engine::PlayerInput& playerInput, std::string_view actionName, CallbackList<bool>& events);
    static PlayerInputBinding Bind(Engine::PlayerInput& playerInput, std::string_view actionName, ButtonEvents& events);
    static PlayerInputBinding Bind(Engine::PlayerInput& playerInput, std::string_view actionName, StickEvents& events);
    static void Unbind(PlayerInputBinding& binding);
};

} // namespace Frostmere
