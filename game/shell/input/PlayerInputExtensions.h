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

// The two callbacks one Bind added; dropping the binding or Unbind removes them (the binder's
// events must outlive it).
struct PlayerInputBinding {
    Engine::Connection performed;
    Engine::Connection canceled;
    explicit operator bool() const { return performed.Connected(); }
};

class PlayerInputExtensions {
public:
    static bool IsZero(const Engine::Vector2& v);
    // Empty (and a warning) when the action does not exist.
    [[nodiscard]] static PlayerInputBinding Bind(Engine::PlayerInput& playerInput, std::string_view actionName,
                                                 CallbackList<bool>& events);
    [[nodiscard]] static PlayerInputBinding Bind(Engine::PlayerInput& playerInput, std::string_view actionName,
                                                 ButtonEvents& events);
    [[nodiscard]] static PlayerInputBinding Bind(Engine::PlayerInput& playerInput, std::string_view actionName,
                                                 StickEvents& events);
    static void Unbind(PlayerInputBinding& binding);
};

} // namespace Frostmere
