/*
 * Takes the game from a bare runtime to a built game scene. Start prepares storage and features,
 * runs the start-up hooks and calls Launch, which fills a start-up object with steps and a
 * PreloadManager. The manager's loader calls BuildGameScene, where features add installers and
 * roots through GameSceneBuilder. Objects are assembled inactive and activated once complete.
 * Several lambdas hold the runtime and LaunchContext by reference, so both must outlive start-up
 * and the scene.
 */
#include "game/shell/composition/GameLauncher.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/tween/TweenManager.h"
#include "game/shell/clocks/EarlyServerTimeFetcher.h"
#include "engine/async/TaskScheduler.h"
#include "game/shell/composition/ApplicationEventsRelay.h"
#include "game/shell/composition/CoreServicesInstaller.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/settings/StartupHooks.h"
#include "game/shell/startup/PreloadManager.h"
#include "game/shell/startup/PreloadModules.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/Persistence.h"
#include "game/shell/timers/TimersManager.h"
#include "game/shell/timers/TimersSystem.h"

#include <stdexcept>

namespace Frostmere {
namespace {

// The fields are set after the component is added, which works because the parent is inactive and
// the step has not woken yet. The gaps between order numbers leave room for features' steps, for
// example 20 between VMDatabase at 10 and ServerTime at 30.
template <typename T>
T& AddStep(Engine::GameObject& startup, const char* name, LoadType phase, int order) {
    auto& step = startup.CreateChild(name).AddComponent<T>();
    step.LoadType = phase;
    step.Order = order;
    return step;
}

// Adds the client on first use, so the early time fetch and the container get the same one.
Engine::HttpClient& Http(Engine::Runtime& runtime) {
    if (auto* http = runtime.GetSystem<Engine::HttpClient>()) return *http;
    return runtime.AddSystem<Engine::HttpClient>();
}

ServerTimeSettings TimeSettings(const LaunchContext& context) {
    ServerTimeSettings settings;
    settings.address = context.services.timeServer;
    return settings;
}

} // namespace

LaunchContext::LaunchContext() = default;
LaunchContext::~LaunchContext() {
    // Later features may stand on earlier ones: they go first.
    while (!features.empty()) features.pop_back();
    // Only a store that OpenStorage started is closed; one that was there before stays with
    // whoever set it. The delayed caller is cleared too because it holds a bare TweenManager
    // pointer.
    if (openedStorage) {
        LocalStorage::SetDelayedCaller({});
        LocalStorage::SetStore(nullptr);
    }
}

void GameLauncher::Prepare(Engine::Runtime& runtime, LaunchContext& context) {
    OpenStorage(runtime, context);
    for (auto& feature : context.features) feature->Prepare(runtime, context);
}

// Runs twice under Start, once from Prepare and once from Launch. Each part checks what exists
// already, so the second pass creates nothing and only sets the delayed caller again.
void GameLauncher::OpenStorage(Engine::Runtime& runtime, LaunchContext& context) {
    if (!LocalStorage::HasStore()) {
        Persistence::Start(context.paths);
        context.openedStorage = true;
    }
    if (!context.timers) {
        // A runtime already driving timers keeps them: one set of timers per game.
        auto* system = runtime.GetSystem<TimersSystem>();
        context.timers = system ? system->Shared() : std::make_shared<TimersManager>();
    }
    if (!runtime.GetSystem<TimersSystem>()) runtime.AddSystem<TimersSystem>(runtime, context.timers);
    // The currencies are built on a reference to the timers, so the timers are made first and must
    // outlive them.
    if (!context.currencies) context.currencies = std::make_unique<CurrencyAssets>(*context.timers);
    if (auto* tweens = runtime.GetSystem<Engine::TweenManager>())
        LocalStorage::SetDelayedCaller([tweens](float seconds, std::function<void()> callback) {
            tweens->DelayedCall(seconds, std::move(callback), Engine::TweenClock::Real);
        });
}

PreloadManager& GameLauncher::Start(Engine::Runtime& runtime, LaunchContext& context) {
    Prepare(runtime, context);
    // Runs after Prepare, so the hooks find the storage open and the currencies built.
    StartupHooks::Run(StartupHookGroup::SubsystemRegistration);
    StartupHooks::Run(StartupHookGroup::BeforeSceneLoad);
    PreloadManager& manager = Launch(runtime, context);
    StartupHooks::Run(StartupHookGroup::AfterSceneLoad);
    return manager;
}

PreloadManager& GameLauncher::Launch(Engine::Runtime& runtime, LaunchContext& context) {
    OpenStorage(runtime, context);
    Engine::Scene& launch = runtime.Scenes().CreateScene(LaunchSceneName);
    runtime.Scenes().SetActiveScene(launch);
    Engine::GameObject& startup = launch.CreateObject("Startup");
    // Every step exists before the manager wakes and collects them.
    startup.SetActive(false);

    auto& catalog = AddStep<AssetCatalogPreloadModule>(startup, "AssetCatalog", LoadType::Preload, 0);
    catalog.CatalogAnalytics = context.catalogAnalytics;
    catalog._timeoutSeconds = static_cast<float>(context.services.startupTimeoutSeconds);

    // The data feature brings the registry up and tells when it is ready.
    AddStep<VMDatabasePreloadModule>(startup, "VMDatabase", LoadType::Preload, 10);

    auto& serverTime = AddStep<ServerTimePreloadModule>(startup, "ServerTime", LoadType::Preload, 30);
    serverTime.Bootstrap = [&runtime, &context] { EarlyServerTimeFetcher::Bootstrap(Http(runtime), TimeSettings(context)); };

    AddStep<DebugConsolePreloadModule>(startup, "DebugConsole", LoadType::Preload, 40);
    AddStep<LevelPreloadModule>(startup, "Level", LoadType::Postload, 100);

    for (auto& feature : context.features) feature->AddStartupSteps(startup, context);

    auto& manager = startup.AddComponent<PreloadManager>();
    manager.Analytics = context.appLoadingAnalytics;
    manager.QuitWithoutALevel = context.headless;
    // Only a headless run keeps the manager's default settle time.
    if (!context.headless) manager.SettleSeconds = 0;
    manager.GameSceneLoader = [&context](Engine::Runtime& r) { return BuildGameScene(r, context); };
    startup.SetActive(true);
    return manager;
}

Engine::Scene* GameLauncher::BuildGameScene(Engine::Runtime& runtime, LaunchContext& context) {
    Engine::Scene& game = runtime.Scenes().CreateScene(GameSceneName);
    // The scope is the first root; everything is built before anything wakes.
    Engine::GameObject& root = game.CreateObject("SceneLifetimeScope");
    root.SetActive(false);
    auto& scope = root.AddComponent<SceneLifetimeScope>();
    // Shared instances every feature may take: the engine's clocks and loops, the currencies.
    scope.AddSharedInstance([&runtime, &context](Engine::ContainerBuilder& b) {
        b.RegisterInstance(runtime.GetTime()).AsSelf();
        if (auto* tasks = runtime.GetSystem<Engine::TaskScheduler>()) b.RegisterInstance(*tasks).AsSelf();
        if (auto* tweens = runtime.GetSystem<Engine::TweenManager>()) b.RegisterInstance(*tweens).AsSelf();
        b.RegisterInstance(Http(runtime)).AsSelf();
        if (context.currencies) {
            b.RegisterInstance(context.currencies->Lookup()).AsSelf();
            b.RegisterInstance(context.currencies->Tickets()).AsSelf();
        }
        b.RegisterInstance(context.device).AsSelf();
        if (context.timers) b.RegisterInstance(*context.timers).AsSelf();
    });
    auto core = std::make_unique<CoreServicesInstaller>(Http(runtime), TimeSettings(context));
    // The builder refers to the core installer, so features can fill its rows while it is still
    // owned here. Ownership passes to the scope after the last feature; the installer itself stays
    // where it is, so the reference remains valid.
    GameSceneBuilder builder(game, scope, *core);
    builder.CreateRoot("ApplicationEvents").AddComponent<ApplicationEventsRelay>();
    for (auto& feature : context.features) builder.Add(*feature, context);
    scope.SetInstaller(FeatureInstaller::CoreServices, std::move(core));
    // Activating the root wakes the scope, which must have its installers by now. The other roots
    // wait for WakeRoots, so their components find the container built.
    root.SetActive(true);
    builder.WakeRoots();
    return &game;
}

// Hands back an inactive object, so a feature can add and set up components before WakeRoots
// activates the roots in order of creation.
Engine::GameObject& GameSceneBuilder::CreateRoot(std::string name) {
    Engine::GameObject& object = _scene.CreateObject(std::move(name));
    object.SetActive(false);
    _roots.push_back(&object);
    return object;
}

// While a feature adds its part, _adding points at it: SetInstaller takes the slot from it and
// FindShared the name for its message.
void GameSceneBuilder::Add(GameFeature& feature, LaunchContext& context) {
    _adding = &feature;
    feature.AddToGameScene(*this, context);
    _adding = nullptr;
}

void GameSceneBuilder::SetInstaller(std::unique_ptr<Engine::IInstaller> installer) {
    if (!_adding || _adding->Slot() == FeatureInstaller::None)
        throw std::logic_error("GameSceneBuilder::SetInstaller: only a feature with an installer slot brings an installer");
    _scope.SetInstaller(_adding->Slot(), std::move(installer));
}

// The part is kept as a bare pointer that the builder does not own. The key is the exact type, so
// a part shared as a derived class is not found under its base.
void GameSceneBuilder::ShareAs(Engine::TypeId type, void* part) {
    for (auto& [key, shared] : _shared)
        if (key == type) throw std::logic_error("GameSceneBuilder::Share: " + type.Name() + " is shared twice");
    _shared.emplace_back(type, part);
}

// Finds only what was shared earlier: if the second feature asks for a part that the third one
// shares, this throws, naming the asking feature and the type.
void* GameSceneBuilder::FindShared(Engine::TypeId type) const {
    for (const auto& [key, shared] : _shared)
        if (key == type) return shared;
    const std::string asking = _adding ? Engine::DemangledName(typeid(*_adding)) : std::string("the composition");
    throw std::logic_error("GameSceneBuilder: " + asking + " needs " + type.Name() + ", which no feature added before it shares");
}

void GameSceneBuilder::WakeRoots() {
    for (auto* object : _roots) object->SetActive(true);
    _roots.clear();
}

} // namespace Frostmere
