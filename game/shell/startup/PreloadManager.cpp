/*
 * Drives start-up from the launch scene to a playable game as coroutines on the task scheduler.
 * Awake gathers the modules and starts the preload phase; after it, the postload phase and the
 * scene change run side by side. Level events set flags that the scene routine polls each frame.
 * Module and level waits have deadlines, so a stuck one delays start-up but does not block it.
 */
#include "game/shell/startup/PreloadManager.h"

#include "engine/async/CancellationToken.h"
#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/ShellEvents.h"

#include <algorithm>
#include <stdexcept>

namespace Frostmere {
namespace {

const char* PhaseName(LoadType phase) { return phase == LoadType::Preload ? "preload" : "postload"; }

} // namespace

void PreloadManager::Awake() {
    // Subscribing before any loading starts means a level event that arrives during preload is
    // still recorded.
    _subscriptions.push_back(EventBus<LevelLoadingEndEvent>::Register(this, &PreloadManager::OnLevelLoadingEnd));
    _subscriptions.push_back(EventBus<NoLevelToLoadEvent>::Register(this, &PreloadManager::OnNoLevelToLoad));
    _scheduler = GetRuntime().GetSystem<Engine::TaskScheduler>();
    // RunPhase and SceneRoutine use the scheduler without checking it, so its absence has to stop
    // things here.
    if (!_scheduler) throw std::logic_error("PreloadManager needs the runtime's TaskScheduler");
    if (Analytics) Analytics->TrackLoadingStarted();

    std::vector<PreloadModule*> modules;
    GetGameObject().GetComponentsInChildren<PreloadModule>(modules);
    // Lower Order starts first. std::sort is not stable, so modules with equal Order have no fixed
    // sequence.
    std::sort(modules.begin(), modules.end(), [](auto* a, auto* b) { return a->Order < b->Order; });
    for (auto* m : modules) _modules.emplace_back(m);
    RunStartup().Forget();
}

// The handlers were registered on this object, so the subscriptions must not outlive it.
void PreloadManager::OnDestroy() { _subscriptions.clear(); }

void PreloadManager::OnLevelLoadingEnd(const LevelLoadingEndEvent&) { _isLevelLoaded = true; }

void PreloadManager::OnNoLevelToLoad() { _noLevel = true; }

Engine::Task<> PreloadManager::RunPhase(LoadType phase) {
    const auto token = Engine::CancellationToken::ForOwner(Engine::Ref<Engine::Object>(this));
    for (auto& ref : _modules) {
        PreloadModule* module = ref.Get();
        if (!module || module->LoadType != phase) continue;
        try {
            module->PreloadExplicit();
        } catch (const std::exception& e) {
            Engine::Log::Error("{}: {} failed to start: {}", Name, module->ModuleName(), e.what());
            continue;
        }
        // The deadline is per module and they run one after another: three modules with 10 seconds
        // each can take 30 in total.
        const double deadline = WallClock() + module->TimeoutSeconds;
        bool timedOut = false;
        // The reference is tested again after each wait because the module may be destroyed
        // between frames; the raw pointer is used again only once that test has passed.
        while (ref && !ref->IsReady) {
            if (WallClock() >= deadline) {
                timedOut = true;
                break;
            }
            co_await _scheduler->NextFrame(token);
        }
        if (!ref) continue;
        if (timedOut) {
            Engine::Log::Warning("{}: {} did not get ready within {:.0f}s; carrying on without it.", Name, module->ModuleName(),
                                 module->TimeoutSeconds);
            continue;
        }
        Engine::Log::Info("{}: {} {}ing complete.", Name, module->ModuleName(), PhaseName(phase));
    }
}

Engine::Task<> PreloadManager::RunStartup() {
    co_await RunPhase(LoadType::Preload);
    Engine::Log::Info("{}: Preloading complete.", Name);
    // The postload steps and the scene routine run side by side; start-up does not wait for the
    // postload phase to end.
    [](PreloadManager* self) -> Engine::Task<> {
        // The manager comes in as a parameter because the coroutine keeps its own copy of
        // parameters. A capture would live in the temporary lambda, which is gone after the first
        // suspension.
        co_await self->RunPhase(LoadType::Postload);
        Engine::Log::Info("{}: Postloading complete.", Name);
    }(this)
                                    .Forget();
    co_await SceneRoutine();
}

Engine::Task<> PreloadManager::SceneRoutine() {
    const auto token = Engine::CancellationToken::ForOwner(Engine::Ref<Engine::Object>(this));
    Engine::Runtime& runtime = GetRuntime();
    Engine::SceneManager& scenes = runtime.Scenes();
    Engine::Scene& launchScene = GetScene();

    Engine::Scene* game = GameSceneLoader ? GameSceneLoader(runtime) : nullptr;
    // Start-up ends here with the launch scene still in place, and PreloadingCompleteEvent is not
    // raised.
    if (!game) {
        Engine::Log::Error("{}: the game scene did not load.", Name);
        co_return;
    }
    scenes.SetActiveScene(*game);
    // The loading window lives under the manager, so it survives the launch scene's unload.
    scenes.MoveGameObjectToScene(GetGameObject(), *game);
    // The name is copied because the loop below still needs it once the scene object may be gone.
    const std::string launchName = launchScene.Name();
    scenes.UnloadScene(launchScene);
    while (scenes.GetSceneByName(launchName)) co_await _scheduler->NextFrame(token);

    // The clock starts only after the launch scene has gone, so preloading does not use up the
    // level's time. A level already reported ends the wait at once.
    const double deadline = WallClock() + FirstLevelTimeoutSeconds;
    while (!_isLevelLoaded && !_noLevel && WallClock() < deadline) co_await _scheduler->NextFrame(token);
    if (!_isLevelLoaded && QuitWithoutALevel) {
        Engine::Log::Error("{}: the first level did not load{}; a headless run has nothing to play, quitting.", Name,
                           _noLevel ? " (the level list is empty)" : "");
        // Leaves with exit code 1, the loading window still up and no completion reported.
        runtime.RequestQuit(1);
        co_return;
    }
    if (!_isLevelLoaded) Engine::Log::Error("{}: the first level did not load; showing the game anyway.", Name);

    if (auto* window = LoadingWindow.Get()) window->SetActive(false);
    if (Analytics) Analytics->TrackLoadingCompleted();
    if (SettleSeconds > 0) co_await _scheduler->RealSeconds(SettleSeconds, token);
    // Set before the event is raised, so listeners find the manager already complete.
    _complete = true;
    EventBus<PreloadingCompleteEvent>::Raise();
}

} // namespace Frostmere
