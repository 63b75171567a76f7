#pragma once
// Loads a generated level scene on its own, without the game scene its scope needs: the
// hazards' pictures and benchmark use it.
#include "game/levels/LevelsRegistration.h"
#include "game/world/WorldRegistration.h"

#include "engine/audio/AudioInstall.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/spline/SplineRegistration.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace Frostmere::Testing {

// Adds the systems a level scene uses and builds it; the scene with a main camera, or none.
inline Engine::Scene* LoadLevelAlone(Engine::Runtime& runtime, const std::filesystem::path& folder, const std::string& level,
                                     Engine::Camera*& camera) {
    runtime.AddSystem<Engine::TweenManager>(runtime);
    Engine::InstallPhysics(runtime);
    auto& r = runtime.Components();
    Engine::RegisterTerrainComponents(r);
    Engine::RegisterSplineComponents(r);
    Engine::RegisterAudioComponents(r);
    Engine::RegisterRenderComponents(r);
    Runtime::Features::Levels::RegisterLevelComponents(r);
    RegisterWorldComponents(r);
    auto document = Engine::SceneFile::Read(folder / (level + ".scene.json"));
    if (!document) return nullptr;
    auto& objects = (*document)["objects"];
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const nlohmann::json& o) { return o.value("name", "") == "LevelScope"; }),
                  objects.end());
    auto& scene = runtime.Scenes().CreateScene(level);
    Engine::SceneFile::Instantiate(*document, scene);
    auto& eye = scene.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    camera = &eye.AddComponent<Engine::Camera>();
    return &scene;
}

} // namespace Frostmere::Testing
