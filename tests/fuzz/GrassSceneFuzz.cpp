// Downloaded level scenes set the grass and detail components' fields: whatever they say, the
// scene loads, wakes and streams without crashing or asking for unbounded memory.
#include "game/world/grass/DistanceBasedDetail.h"
#include "game/world/grass/GrassPatchRenderer.h"
#include "game/world/grass/GrassRegistration.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/jobs/JobSystem.h"
#include "engine/terrain/TerrainRegistration.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = nlohmann::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (document.is_discarded() || !document.is_object()) return 0;
    static Engine::JobSystem jobs(2);
    Engine::Runtime runtime;
    Engine::RegisterTerrainComponents(runtime.Components());
    Frostmere::RegisterGrassComponents(runtime.Components());
    auto& scene = runtime.Scenes().CreateScene("Fuzz");
    Engine::SceneFile::Instantiate(document, scene);
    runtime.Frame(1.0 / 60);
    // The streaming the renderer would run with these settings, on whatever terrain came along.
    std::vector<Frostmere::GrassPatchRenderer*> grass;
    scene.FindComponents(grass, true);
    for (auto* g : grass) {
        auto* terrain = g->GetGameObject().GetComponent<Engine::Terrain>();
        if (!terrain || !terrain->Data()) continue;
        Frostmere::GrassPatchStreaming streaming(jobs, [] { return 0.0; });
        streaming.InitializeGrid(*g, terrain->Data(), terrain->Position(), 0);
        for (int frame = 0; frame < 3; ++frame) streaming.Update(Engine::Vector2(0), 1e9);
    }
    std::vector<Frostmere::DistanceBasedLOD*> lods;
    scene.FindComponents(lods, true);
    for (auto* lod : lods) lod->UpdateLOD(static_cast<float>(lods.size()) * 10.0f);
    return 0;
}
