/*
 * Asks the runtime for the input system on each call instead of keeping a pointer, so without one
 * the lookups return null and Awake does nothing.
 */
#include "engine/input/PlayerInput.h"

#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"

namespace Engine {

InputActionAsset* PlayerInput::Actions() const {
    auto* system = GetRuntime().GetSystem<InputSystem>();
    return system ? &system->Actions() : nullptr;
}

InputAction* PlayerInput::FindAction(std::string_view path) const {
    auto* actions = Actions();
    return actions ? actions->FindAction(path) : nullptr;
}

void PlayerInput::Awake() {
    // An unknown map name is passed over silently.
    if (auto* actions = Actions())
        if (auto* map = actions->FindMap(_defaultMap)) map->Enable();
}

} // namespace Engine
