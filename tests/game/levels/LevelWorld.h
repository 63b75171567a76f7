#pragma once
// The shipped level scenes, generated at build time, loaded into a runtime with physics, the
// terrain, the level and world components, and the game scene's detail manager.
#include "engine/assets/AssetLoader.h"
#include "engine/audio/AudioInstall.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/di/LifetimeScope.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderComponents.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/spline/SplineRegistration.h"
#include "engine/terrain/TerrainRegistration.h"
#include "game/config/ConditionComponents.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelLifetimeScope.h"
#include "game/levels/LevelsContent.h"
#include "game/levels/LevelsRegistration.h"
#include "game/shell/counters/PlayerProvider.h"
#include "game/shell/settings/ShellComponents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/types/IRideLinks.h"
#include "game/shell/vfx/VFXService.h"
#include "game/world/WorldRegistration.h"
#include "game/world/grass/DistanceBasedDetail.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace LevelTesting {

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::Levels;

inline std::vector<std::string> ShippedLevelNames() {
    std::ifstream in(std::filesystem::path(BRINDLE_SOURCE_DIR) / "content/data/Levels.csv");
    std::vector<std::string> names;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line))
        if (!line.empty()) names.push_back(line.substr(0, line.find(',')));
    return names;
}

class NoHaptics final : public IHaptics {
public:
    void Light() override {}
    void Heavy() override {}
};

// What the game scene offers level scenes here: the manager their detail objects join, the
// rider the hazards listen for, the haptics the animals tap and the effect pool the trees burst from.
class GameScope final : public Engine::LifetimeScope {
public:
    DistanceBasedLODManager* detail = nullptr;

protected:
    void Configure(Engine::ContainerBuilder& builder) override {
        builder.RegisterInstance(*detail).AsSelf();
        builder.RegisterInstance(std::make_unique<PlayerProvider>(Engine::Ref<Engine::GameObject>())).As<IPlayerProvider>();
        builder.RegisterInstance(std::make_unique<NoHaptics>()).As<IHaptics>();
        builder.RegisterInstance(std::make_unique<Runtime::Core::VFXService>(GetGameObject().GetScene())).AsSelf();
    }
};

struct LevelWorld {
    TestSupport::TempDir dir;
    Engine::Runtime runtime;
    Engine::AssetLoader* assets = nullptr;
    DistanceBasedLODManager* detail = nullptr;
    LevelWorld() {
        LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(dir.Path() / "prefs.db"));
        Engine::InstallPhysics(runtime);
        Engine::RegisterTerrainComponents(runtime.Components());
        RegisterLevelComponents(runtime.Components());
        RegisterWorldComponents(runtime.Components()); // the grass, props, triggers and hazards
        Engine::RegisterSplineComponents(runtime.Components());
        Engine::RegisterAudioComponents(runtime.Components());
        Engine::RegisterRenderComponents(runtime.Components()); // the props' own particles
        RegisterShellComponents(runtime.Components());         // the boards, the beacon, the ambient sounds
        Runtime::Utils::Database::RegisterConditionComponents(runtime.Components()); // the data's switches
        auto& game = runtime.Scenes().CreateScene("Game").CreateObject("GameScope");
        game.SetActive(false);
        auto& scope = game.AddComponent<GameScope>();
        detail = scope.detail = &game.AddComponent<DistanceBasedLODManager>();
        game.SetActive(true);
        runtime.Scenes().AddSceneFolder(GeneratedScenesFolder());
        assets = &runtime.AddSystem<Engine::AssetLoader>(runtime, nullptr, Engine::AssetLoaderSettings{});
    }
    ~LevelWorld() { LocalStorage::SetStore(nullptr); }
    LevelController* Load(const std::string& name, Engine::Scene*& scene) {
        scene = assets->LoadScene(name);
        if (!scene) return nullptr;
        auto* scope = scene->RootObjects().front()->GetComponent<LevelLifetimeScope>();
        return scope && scope->GetContainer() ? scope->GetContainer()->TryResolve<LevelController>() : nullptr;
    }
};

} // namespace LevelTesting
