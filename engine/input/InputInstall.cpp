/*
 * Puts the input system into a runtime. The JSON reader for PlayerInput is registered first, then
 * the system is created with the pump the runtime holds at that moment, so the pump has to be
 * added earlier.
 */
#include "engine/input/InputInstall.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Runtime.h"
#include "engine/input/PlayerInput.h"
#include "engine/platform/SdlEventPump.h"

namespace Engine {

void RegisterInputComponents(ComponentRegistry& registry) {
    registry.Register<PlayerInput>("PlayerInput", [](PlayerInput& p, const nlohmann::json& j, SceneReadContext&) {
        p.SetDefaultMap(Fields::String(j, "defaultMap", p.DefaultMap()));
    });
}

InputSystem& InstallInput(Runtime& runtime, InputSettings settings) {
    RegisterInputComponents(runtime.Components());
    return runtime.AddSystem<InputSystem>(runtime, runtime.GetSystem<SdlEventPump>(), settings);
}

} // namespace Engine
