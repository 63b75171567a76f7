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
    // Headless windows have a GL context too: screenshots then show the panels.
    if (renderer && renderer->HasContext()) {
        renderer->GetWindow().MakeCurrent();
        CurrentContextHost host;
        auto& gui = runtime.AddSystem<DevGui>(&host, pump);
        // Into the renderer's frame, over its UI, before it presents.
        gui.SetDrawnByHost(true);
        renderer->SetOverlay([&gui] { gui.DrawFrame(); });
        gui.SetOnDestroy([renderer] { renderer->SetOverlay({}); });
        return gui;
    }
    return runtime.AddSystem<DevGui>(nullptr, pump);
}

} // namespace Engine
