#pragma once
// Wiring of the input module into a runtime.
#include "engine/input/InputSystem.h"

namespace Engine {

class ComponentRegistry;

// "PlayerInput" (defaultMap).
void RegisterInputComponents(ComponentRegistry& registry);

// Adds the input system fed by the runtime's SdlEventPump (when it has one) and registers the
// components.
InputSystem& InstallInput(Runtime& runtime, InputSettings settings = {});

} // namespace Engine
