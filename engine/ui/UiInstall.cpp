#include "engine/ui/UiInstall.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Font.h"
#include "engine/ui/InputPointerSource.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiGlBackend.h"

namespace Engine {

UiSystem& InstallUi(Runtime& runtime, const std::filesystem::path& contentDir) {
    auto& ui = runtime.AddSystem<UiSystem>(runtime);
    // A missing font leaves labels empty; the game still runs and says why in the log.
    ui.SetResources(Font::LoadDefault(contentDir), ProceduralSprites::Build());
    if (auto* renderer = runtime.GetSystem<Renderer>()) {
        Window& window = renderer->GetWindow();
        ui.SetScreen({static_cast<float>(window.Width()), static_cast<float>(window.Height())});
        ui.SetScreenSource(
            [&window] { return Vector2(static_cast<float>(window.Width()), static_cast<float>(window.Height())); });
        if (renderer->HasContext()) ui.AdoptBackend(std::make_unique<UiGlBackend>(*renderer));
        // Headless with no screenshot asked for, nobody looks at the UI: it is laid out when used.
        ui.SetLayoutOnDemand(!renderer->IsDrawing());
    }
    if (auto* input = runtime.GetSystem<InputSystem>())
        ui.AdoptPointerSource(std::make_unique<InputPointerSource>(input->Devices(), ui));
    return ui;
}

std::shared_ptr<Font> SharedDefaultFont(const Runtime& runtime, const std::filesystem::path& contentDir) {
    const auto* ui = runtime.GetSystem<UiSystem>();
    return ui && ui->DefaultFont() ? ui->DefaultFont() : Font::LoadDefault(contentDir);
}

} // namespace Engine
