#pragma once
// Builds the launch scene (the start-up manager and its steps) and, when start-up asks for it,
// the game scene with its root scope. Both are assembled in code; level scenes are files.
#include "engine/core/ApplicationPaths.h"
#include "engine/services/DeviceInfo.h"
#include "game/shell/composition/ServiceSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Runtime;
class Scene;
} // namespace Engine

namespace Frostmere {

class CoreServicesInstaller;
class PreloadManager;
class SceneLifetimeScope;

// Handed to the features while the game scene is assembled. Roots made here stay asleep until
// the root scope has built, so every scene component is injected before it wakes.
class GameSceneBuilder {
public:
    GameSceneBuilder(Engine::Scene& scene, SceneLifetimeScope& scope, CoreServicesInstaller& core)
        : _scene(scene), _scope(scope), _core(core) {}
    Engine::Scene& Scene() const { return _scene; }
    SceneLifetimeScope& Scope() const { return _scope; }
    // The core services table, whose rows some features fill.
    CoreServicesInstaller& CoreServices() const { return _core; }
    Engine::GameObject& CreateRoot(std::string name);
    void WakeRoots();

private:
    Engine::Scene& _scene;
    SceneLifetimeScope& _scope;
    CoreServicesInstaller& _core;
    std::vector<Engine::GameObject*> _roots;
};

// A feature's part of the game scene: fills its installer slot, adds scene components and
// registers them with the root scope. Called in the order added, before the scope builds.
using GameSceneContribution = std::function<void(GameSceneBuilder& builder)>;
// A feature's part of start-up: adds steps (PreloadModule children) under the manager's object.
using StartupContribution = std::function<void(Engine::GameObject& startup)>;

class CurrencyAssets;
class IAppLoadingAnalytics;
class IAssetCatalogAnalytics;

struct LaunchContext {
    LaunchContext();
    ~LaunchContext();
    Engine::ApplicationPaths paths;
    ServiceSettings services;
    // What the game reads of the device, and its checked link opener.
    Engine::DeviceInfo device;
    bool headless = false;
    std::vector<StartupContribution> startup;
    std::vector<GameSceneContribution> gameScene;
    // Made when storage opens; lives as long as the context.
    std::unique_ptr<CurrencyAssets> currencies;
    // Start-up analytics, when the analytics feature is part of the build.
    IAppLoadingAnalytics* appLoadingAnalytics = nullptr;
    IAssetCatalogAnalytics* catalogAnalytics = nullptr;
};

class GameLauncher {
public:
    static constexpr const char* LaunchSceneName = "Launch";
    static constexpr const char* GameSceneName = "Game";

    // Makes the launch scene; start-up begins at once. The context must outlive start-up.
    static PreloadManager& Launch(Engine::Runtime& runtime, LaunchContext& context);
    static Engine::Scene* BuildGameScene(Engine::Runtime& runtime, LaunchContext& context);
    // The process-wide stores: saved values, record files and persistent timers.
    static void OpenStorage(Engine::Runtime& runtime, LaunchContext& context);
};

} // namespace Frostmere
