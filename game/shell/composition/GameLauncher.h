#pragma once
// Builds the launch scene (the start-up manager and its steps) and, when start-up asks for it,
// the game scene with its root scope. Both are assembled in code; level scenes are files.
#include "engine/core/ApplicationPaths.h"
#include "engine/services/DeviceInfo.h"
#include "game/shell/composition/GameFeature.h"
#include "game/shell/composition/ServiceSettings.h"

#include "engine/di/TypeId.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class GameObject;
class Runtime;
class Scene;
} // namespace Engine

namespace Frostmere {

class CoreServicesInstaller;
class PreloadManager;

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
    // Puts the installer of the feature being added into that feature's slot.
    void SetInstaller(std::unique_ptr<Engine::IInstaller> installer);
    void Add(GameFeature& feature, LaunchContext& context);

    // What a feature builds while the scene is assembled and a later one builds on (the
    // interface's kit and layers, the store screen): shared by type, for the features after it.
    template <typename T>
    void Share(T& part) {
        ShareAs(Engine::TypeIdOf<T>(), &part);
    }
    // A part an earlier feature shared; a missing one fails naming the asking feature and the part.
    template <typename T>
    T& Shared() const {
        return *static_cast<T*>(FindShared(Engine::TypeIdOf<T>()));
    }

private:
    void ShareAs(Engine::TypeId type, void* part);
    void* FindShared(Engine::TypeId type) const;

    Engine::Scene& _scene;
    SceneLifetimeScope& _scope;
    CoreServicesInstaller& _core;
    std::vector<Engine::GameObject*> _roots;
    std::vector<std::pair<Engine::TypeId, void*>> _shared;
    const GameFeature* _adding = nullptr;
};

class CurrencyAssets;
class TimersManager;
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
    // The command line named the window's size: it wins over the stored one.
    bool windowSizeAsked = false;
    // The features of the build, in the order they compose; they live as long as the context.
    std::vector<std::unique_ptr<GameFeature>> features;
    template <typename T, typename... Args>
    T& Add(Args&&... args) {
        auto feature = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *feature;
        features.push_back(std::move(feature));
        return added;
    }
    // Made when storage opens. The timers are shared with the runtime's timers system, which
    // drives them; the currencies' refills run on them.
    std::shared_ptr<TimersManager> timers;
    std::unique_ptr<CurrencyAssets> currencies;
    // Start-up analytics, when the analytics feature is part of the build.
    IAppLoadingAnalytics* appLoadingAnalytics = nullptr;
    IAssetCatalogAnalytics* catalogAnalytics = nullptr;
    // The saved values this game opened: closed with it, so a next game in the process opens its own.
    bool openedStorage = false;
};

class GameLauncher {
public:
    static constexpr const char* LaunchSceneName = "Launch";
    static constexpr const char* GameSceneName = "Game";

    // Opens storage and lets every feature prepare what it keeps for the process.
    static void Prepare(Engine::Runtime& runtime, LaunchContext& context);
    // The whole start of the game: Prepare, the start-up hooks before the first scene, Launch,
    // and the hooks after it.
    static PreloadManager& Start(Engine::Runtime& runtime, LaunchContext& context);
    // Makes the launch scene; start-up begins at once. The context must outlive start-up.
    static PreloadManager& Launch(Engine::Runtime& runtime, LaunchContext& context);
    static Engine::Scene* BuildGameScene(Engine::Runtime& runtime, LaunchContext& context);
    // The stores: the process-wide saved values and record files, the context's persistent timers.
    static void OpenStorage(Engine::Runtime& runtime, LaunchContext& context);
};

} // namespace Frostmere
