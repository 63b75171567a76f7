/*
 * Looks up an action by name and attaches one handler to both its performed and canceled phases,
 * so press and release reach the same code, which tells them apart by the value it reads. The Bind
 * overloads differ only in how they pass that value on.
 */
#include "game/shell/input/PlayerInputExtensions.h"

#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/PlayerInput.h"
#include "game/shell/input/StickEvents.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Frostmere {
namespace {

Engine::InputAction* Find(Engine::PlayerInput& playerInput, std::string_view actionName) {
    Engine::InputAction* action = playerInput.FindAction(actionName);
    // The action name is part of the key, so each missing action gets its own single warning.
    if (!action)
        Engine::Log::WarningOnce(std::string("input-action:") + std::string(actionName),
                                 "[PlayerInputExtensions] No input action {}", actionName);
    return action;
}

template <typename F>
PlayerInputBinding OnPerformedAndCanceled(Engine::PlayerInput& playerInput, std::string_view actionName, F handler) {
    Engine::InputAction* action = Find(playerInput, actionName);
    if (!action) return {};
    return {action->OnPerformed(handler), action->OnCanceled(handler)};
}

} // namespace

// Nearly an exact test for zero. Length 0 passes, as 0 is below 8 * min (about 9.4e-38); length
// 0.001 fails, as it is not below 1e-9. The relative term alone can never let a length through,
// being a millionth of it.
bool PlayerInputExtensions::IsZero(const Engine::Vector2& v) {
    const float length = glm::length(v);
    return std::abs(0.0f - length) < std::max(1e-6f * length, 8 * std::numeric_limits<float>::min());
}

PlayerInputBinding PlayerInputExtensions::Bind(Engine::PlayerInput& playerInput, std::string_view actionName,
                                               CallbackList<bool>& events) {
    return OnPerformedAndCanceled(playerInput, actionName,
                                  [&events](const Engine::InputCallbackContext& c) { events(c.ReadButton()); });
}

PlayerInputBinding PlayerInputExtensions::Bind(Engine::PlayerInput& playerInput, std::string_view actionName,
                                               ButtonEvents& events) {
    // OnUpdated fires first, so its listeners have the new state before OnPressed or OnReleased is
    // raised.
    return OnPerformedAndCanceled(playerInput, actionName, [&events](const Engine::InputCallbackContext& c) {
        const bool pressed = c.ReadButton();
        events.OnUpdated(pressed);
        if (pressed) events.OnPressed();
        else events.OnReleased();
    });
}

// The vector is passed on in the canceled phase as well, which lets StickEvents see the stick's
// value when the action ends.
PlayerInputBinding PlayerInputExtensions::Bind(Engine::PlayerInput& playerInput, std::string_view actionName,
                                               StickEvents& events) {
    return OnPerformedAndCanceled(playerInput, actionName,
                                  [&events](const Engine::InputCallbackContext& c) { events.SetValue(c.ReadVector2()); });
}

// Works on the caller's own binding, not a copy, so the connections it holds are the ones
// released.
void PlayerInputExtensions::Unbind(PlayerInputBinding& binding) {
    binding.performed.Release();
    binding.canceled.Release();
}

} // namespace Frostmere
