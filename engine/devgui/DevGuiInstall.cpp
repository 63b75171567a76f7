#include "engine/devgui/DevGuiInstall.h"

#include "engine/core/Runtime.h"
#include "engine/devgui/CurrentContextHost.h"
#include "engine/devgui/DevGui.h"
#include "engine/platform/SdlEventPump.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

namespace Engine {

DevGui& InstallDevGui(Runtime& runtime) {
    auto* pump = runtime.GetSystem<SdlEventPump>();
    auto* renderer = runtime.GetSystem<Renderer>();
    if (renderer && renderer->HasContext() && !renderer->GetWindow().IsHeadless()) {
        renderer->GetWindow().MakeCurrent();
        CurrentContextHost host;
        return runtime.AddSystem<DevGui>(&host, pump);
    }
    return runtime.AddSystem<DevGui>(nullptr, pump);
}

} // namespace Engine
