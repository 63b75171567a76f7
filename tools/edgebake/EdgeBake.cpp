// Makes the terrain's internal-edge data for the shipped level scenes at build time, so that no
// player's first ride of a level waits for it. Each scene is built as the game builds it, and the
// physics world of its first frame writes the files, so their names and contents are exactly
// what the game looks for.
//
//     edgebake <scenes folder> <output folder>
#include "game/levels/LevelsRegistration.h"
#include "game/world/WorldRegistration.h"

#include "engine/audio/AudioInstall.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderComponents.h"
#include "engine/spline/SplineRegistration.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Frostmere;

bool Bake(const fs::path& scenePath, const fs::path& out) {
    auto document = Engine::SceneFile::Read(scenePath);
    if (!document) return false;
    // The level's scope needs the game scene; the rest of the level builds on its own.
    auto& objects = (*document)["objects"];
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const nlohmann::json& o) { return o.value("name", "") == "LevelScope"; }),
                  objects.end());
    Engine::Runtime runtime;
    Engine::PhysicsSettings physics;
    physics.edgeCacheFolder = out;
    Engine::InstallPhysics(runtime, physics);
    runtime.AddSystem<Engine::TweenManager>(runtime);
    auto& r = runtime.Components();
    Engine::RegisterTerrainComponents(r);
    Engine::RegisterSplineComponents(r);
    Engine::RegisterAudioComponents(r);
    Engine::RegisterRenderComponents(r);
    Runtime::Features::Levels::RegisterLevelComponents(r);
    RegisterWorldComponents(r);
    auto name = scenePath.filename().string();
    name = name.substr(0, name.find('.'));
    Engine::SceneFile::Instantiate(*document, runtime.Scenes().CreateScene(name));
    runtime.Frame(0.02);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: edgebake <scenes folder> <output folder>\n");
        return 2;
    }
    const fs::path out = argv[2];
    std::error_code ec;
    std::vector<fs::path> scenes;
    for (const auto& entry : fs::directory_iterator(argv[1], ec))
        if (entry.path().string().ends_with(".scene.json")) scenes.push_back(entry.path());
    std::sort(scenes.begin(), scenes.end());
    if (ec || scenes.empty()) {
        std::fprintf(stderr, "edgebake: no scenes in %s\n", argv[1]);
        return 1;
    }
    // Data of geometry no longer shipped goes: the folder holds exactly this build's files.
    fs::remove_all(out, ec);
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "edgebake: cannot make %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    // The scenes' components log as they would in the game; only errors matter at build time.
    Engine::Log::SetConsole(false);
    bool failed = false;
    const auto errors = Engine::Log::AddListener([&failed](Engine::LogLevel level, std::string_view line) {
        if (level != Engine::LogLevel::Error) return;
        std::fprintf(stderr, "edgebake: %.*s\n", static_cast<int>(line.size()), line.data());
        failed = true;
    });
    for (const auto& scene : scenes)
        if (!Bake(scene, out)) {
            std::fprintf(stderr, "edgebake: cannot read %s\n", scene.c_str());
            return 1;
        }
    return failed ? 1 : 0;
}
