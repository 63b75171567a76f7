/*
 * Wires the levels into the game in two stages. The start-up stage registers component types and
 * content folders and hands the catalog step its loader; the game scene stage sets the installer,
 * the levels manager's core service row, the scene objects and the adapters. Both stages get the
 * asset loader through the same find-or-add helper, so within one runtime they share it. The
 * adapters forward the calls of the run and of the event switch to the level services, and give
 * neutral answers or do nothing when no level or music is there.
 */
#include "game/levels/LevelsFeature.h"
#include "game/levels/ThemeMusic.h"

#include "engine/assets/AssetLoader.h"
#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/DeviceInfo.h"
#include "game/levels/AssetCatalogLoader.h"
#include "game/levels/EventLevelSeams.h"
#include "game/levels/LevelDownloadPopup.h"
#include "game/levels/LevelLoadingScreen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/levels/LevelsContent.h"
#include "game/levels/LevelsInstaller.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelProgressService.h"
#include "game/levels/LevelsManager.h"
#include "game/run/RunInterfaces.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/composition/CoreServicesInstaller.h"
#include "game/levels/LevelsRegistration.h"
#include "game/levels/TimeLimitedEventLevelsManager.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/audio/MusicManager.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/overlays/LoadingScreenManager.h"
#include "engine/audio/AudioSystem.h"

#include <filesystem>

namespace Frostmere::Runtime::Features::Levels {
namespace {

// Keeps the catalog step's loader alive as long as the asset loader.
struct CatalogLoaderHolder final : Engine::ISystem {
    // The preload step gets only a raw pointer to this loader, so it must not be replaced while
    // the step can still use it.
    std::unique_ptr<AssetCatalogLoader> loader;
};

// Finds the runtime's asset loader or adds one. The launch context counts only for the call that
// adds it; a later call returns the existing loader and ignores its context.
Engine::AssetLoader& Assets(Engine::Runtime& runtime, const LaunchContext& context) {
    if (auto* assets = runtime.GetSystem<Engine::AssetLoader>()) return *assets;
    Engine::AssetLoaderSettings settings;
    settings.contentServer = context.services.contentServer;
    settings.cacheFolder = context.paths.cache;
    settings.release = Engine::DeviceInfo::ApplicationVersion();
    auto* http = runtime.GetSystem<Engine::HttpClient>();
    // A client is added only when a content server is set, so without one the asset loader can get
    // a null client. A client the runtime already has is passed on either way.
    if (!http && !settings.contentServer.empty()) http = &runtime.AddSystem<Engine::HttpClient>();
    return runtime.AddSystem<Engine::AssetLoader>(runtime, http, settings);
}

// The event switch's seams over the game's own loading overlay and music (the world connects the
// cameras and the fog). The music is looked up when asked, so a game without it still runs.
class GameSeams final : public ILoadingOverlay, public IMusicTrackSwitch {
public:
    GameSeams(Engine::Runtime& runtime, Engine::Container& container) : _runtime(runtime), _container(container) {}

    void FadeIn(std::function<void()> onShown) override { LoadingScreenManager::FadeIn(std::move(onShown)); }
    void SetTrack(const std::string& clip) override {
        if (auto* music = _container.TryResolve<Audio::MusicManager>()) music->SetTrack(Clip(clip));
    }
    void PlayDefaultTrack() override {
        if (auto* music = _container.TryResolve<Audio::MusicManager>()) music->PlayDefaultTrack();
    }
    void SetDefaultTrack(const std::string& clip) override {
        if (auto* music = _container.TryResolve<Audio::MusicManager>()) music->SetDefaultTrack(Clip(clip));
    }

private:
    // Null when the runtime has no audio system; the callers pass that null on to the music
    // manager.
    std::shared_ptr<Engine::AudioClip> Clip(const std::string& name) {
        auto* audio = _runtime.GetSystem<Engine::AudioSystem>();
        return audio ? audio->Clips().Find(name) : nullptr;
    }
    Engine::Runtime& _runtime;
    Engine::Container& _container;
};

// The level in play as the run sees it: the levels manager and its loaded level controller.
class LevelsManagerRunLevel final : public IRunLevel {
public:
    using Inject = Engine::Deps<ILevelsManager&, ITimeLimitedEventLevelsManager&>;
    LevelsManagerRunLevel(ILevelsManager& manager, ITimeLimitedEventLevelsManager& events) : _manager(manager), _events(events) {}
    int OverallLevelIndex() const override { return _manager.OverallLevelIndex(); }
    int LevelIndex() const override { return _manager.LevelIndex(); }
    LevelInfo CurrentLevelInfo() const override { return _manager.CurrentLevelInfo(); }
    bool HasLoadedLevel() const override { return _manager.CurrentLoadedLevelController() != nullptr; }
    // The run can ask while no level is loaded, as between the unload of one level and the end of
    // the next load. The origin, a finish at 0 and minimission 1 stand in as answers then.
    Engine::Vector3 SlingshotPosition() const override {
        auto* c = _manager.CurrentLoadedLevelController();
        return c ? c->SlingshotPosition() : Engine::Vector3(0);
    }
    float FinishPosition() const override {
        auto* c = _manager.CurrentLoadedLevelController();
        return c ? c->FinishPosition() : 0.0f;
    }
    int GetMinimissionIndex(float distance) const override {
        auto* c = _manager.CurrentLoadedLevelController();
        return c ? c->GetMinimissionIndex(distance) : 1;
    }
    void Restart() override { _manager.Restart(); }
    void Finish(const Engine::Vector3& position) override { _manager.Finish(position); }
    void SetNextLevel() override { _manager.SetNextLevel(); }
    void SetPreviousLevel() override { _manager.SetPreviousLevel(); }
    void LoadLevel() override { _manager.LoadLevel(); }
    bool IsEventActive() const override { return _events.IsEventActive(); }

private:
    ILevelsManager& _manager;
    ITimeLimitedEventLevelsManager& _events;
};

// The progress service measures the distance itself from the rider's position.
class LevelProgressRunProgress final : public IRunProgress {
public:
    using Inject = Engine::Deps<LevelProgressService&>;
    explicit LevelProgressRunProgress(LevelProgressService& service) : _service(service) {}
    float BestDistance() const override { return _service.BestDistance(); }
    void GameOver(float) override { _service.GameOver(); }
    void Finish(float) override { _service.Finish(); }

private:
    LevelProgressService& _service;
};

// Reads the tracker at each call and caches nothing, so the run sees the count as it stands.
class TrackerRunAttempts final : public IRunAttempts {
public:
    using Inject = Engine::Deps<IAttemptTracker&>;
    explicit TrackerRunAttempts(IAttemptTracker& tracker) : _tracker(tracker) {}
    int TotalAttempts() const override { return _tracker.TotalAttempts(); }

private:
    IAttemptTracker& _tracker;
};

// Finds or adds, like the asset loader above, so a scheduler that another part of the game has
// added is reused.
Engine::TaskScheduler& Scheduler(Engine::Runtime& runtime) {
    if (auto* scheduler = runtime.GetSystem<Engine::TaskScheduler>()) return *scheduler;
    return runtime.AddSystem<Engine::TaskScheduler>(runtime);
}

} // namespace

// The asset loader is fetched before the catalog loader because the second is built on the first.
// Only the direct children of the start-up object are searched for the preload step, not deeper
// ones.
void LevelsFeature::AddStartupSteps(Engine::GameObject& startup, LaunchContext& context) {
    auto& runtime = startup.GetScene().GetRuntime();
    RegisterLevelComponents(runtime.Components());
    runtime.Scenes().AddSceneFolder(context.paths.content / "scenes");
    // The generated folder is there only where the level generator has run, so it is checked
    // first; the content folder is added without a check.
    if (std::filesystem::is_directory(GeneratedScenesFolder())) runtime.Scenes().AddSceneFolder(GeneratedScenesFolder());
    // The shipped scenes' terrain edge data lies beside them. A runtime without physics (some
    // tests) has nothing to give it to.
    if (auto* physics = runtime.GetSystem<Engine::PhysicsWorld>()) {
        // Either folder may be missing, and a missing one is skipped without stopping the other.
        for (const auto& folder : {context.paths.content / "physics", GeneratedEdgesFolder()})
            if (std::filesystem::is_directory(folder)) physics->AddEdgeDataFolder(folder);
    }
    auto& assets = Assets(runtime, context);
    auto& holder = runtime.AddSystem<CatalogLoaderHolder>();
    holder.loader = std::make_unique<AssetCatalogLoader>(assets);
    for (const auto& child : startup.Children())
        if (auto* step = child->GetComponent<AssetCatalogPreloadModule>()) {
            step->Loader = holder.loader.get();
            // The popup is made when the step asks for it, not here. The lambda refers to the
            // runtime and the asset loader, so both must outlive the step.
            step->EnsureDownloadPopup = [&runtime, &assets] {
                Downloading::LevelDownloadPopup::EnsureInstance(runtime, &assets);
            };
        }
}

// The registration lambdas are handed to the builder and may run after this method has returned.
// What they capture by reference must therefore be a scene component or the runtime, not an object
// local to this method.
void LevelsFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    auto& runtime = builder.Scene().GetRuntime();
    // The installer gets its own copy of this and hands it to the container, from where the levels
    // manager takes it.
    LevelsEnvironment environment{Assets(runtime, context), Scheduler(runtime), Engine::DeviceInfo::ApplicationVersion()};
    builder.SetInstaller(std::make_unique<LevelsInstaller>(Downloading::LevelDownloadConfig{}, environment));
    // Stands on the levels installer's services, whose slot comes before the core services.
    builder.CoreServices().SetRow(CoreServiceRow::LevelsManager, [](Engine::ContainerBuilder& b) {
        // One instance serves all four interfaces, so the progression tracker that the attempt
        // tracker asks is the same manager that the run plays.
        b.Register<LevelsManager>(Engine::Lifetime::Single)
            .As<ILevelsManager, ILevelsProgressionTracker, Engine::IInitializable, Engine::IDisposable>();
    });
    // The popup has to be in the container because the download service's factory and the levels
    // manager both ask for it.
    auto& downloadPopup = Downloading::LevelDownloadPopup::EnsureInstance(runtime, &environment.assets);
    builder.Scope().AddSceneComponent(
        [&downloadPopup](Engine::ContainerBuilder& b) { b.RegisterInstance(downloadPopup).AsSelf(); });
    auto& root = builder.CreateRoot("Levels");
    auto& screen = root.CreateChild("LevelLoadingScreen").AddComponent<LevelLoadingScreen>();
    // The cover draws as a canvas of its own under every screen: the world is hidden while it is
    // replaced, the menu and the popups stay in front.
    auto& cover = builder.CreateRoot("LevelLoadingCover");
    cover.AddComponent<Engine::RectTransform>();
    cover.AddComponent<Engine::Canvas>().SetSortOrder(-100);
    auto& fill = cover.CreateChild("Cover");
    fill.AddComponent<Engine::RectTransform>().Stretch();
    auto& image = fill.AddComponent<Engine::Image>();
    image.SetColor({0.86f, 0.91f, 0.97f, 1});
    // The cover is only a picture: as it is no raycast target, it does not take touches meant for
    // other elements.
    image.SetRaycastTarget(false);
    // The loading screen sits under another root object and reaches the cover only through this
    // raw pointer, so the image must live as long as the screen uses it.
    screen.graphics.push_back(&image);
    // This manager is a component of the scene, not an object made by the container, so it is
    // registered below as an instance. The run's level adapter, the core run counter and the
    // progress service all take it from there.
    auto& events = root.CreateChild("TimeLimitedEventLevelsManager").AddComponent<TimeLimitedEventLevelsManager>();
    // The active theme's track becomes the game's default music.
    root.CreateChild("ThemeMusic").AddComponent<Themes::ThemeMusic>()._tracks = {{"Winter", "music_winter"}};
    builder.Scope().AddSceneComponent([&screen](Engine::ContainerBuilder& b) { b.RegisterInstance(screen).AsSelf(); });
    // A factory is used because the runtime is captured here and not resolved. The seams object
    // also keeps the container itself, which lets it look up the music at each call.
    builder.Scope().AddSceneComponent([&runtime](Engine::ContainerBuilder& b) {
        // clang-format off
        b.Register<GameSeams>(Engine::Lifetime::Single,
                              [&runtime](Engine::Container& c) { return std::make_unique<GameSeams>(runtime, c); })
            .As<ILoadingOverlay, IMusicTrackSwitch>();
        // clang-format on
    });
    builder.Scope().AddSceneComponent(
        [&events](Engine::ContainerBuilder& b) { b.RegisterInstance(events).AsSelf().As<ITimeLimitedEventLevelsManager>(); });
    // The run plays the levels: these replace its built-in hills, their bests and its attempt count.
    builder.Scope().AddSceneComponent([](Engine::ContainerBuilder& b) {
        // These adapters have no factories and are built from their Inject lists, so the levels
        // manager, the event manager, the progress service and the attempt tracker must be
        // registered where this scope can resolve them.
        b.Register<LevelsManagerRunLevel>(Engine::Lifetime::Single).As<IRunLevel>();
        b.Register<LevelProgressRunProgress>(Engine::Lifetime::Single).As<IRunProgress>();
        b.Register<TrackerRunAttempts>(Engine::Lifetime::Single).As<IRunAttempts>();
    });
}

} // namespace Frostmere::Runtime::Features::Levels
