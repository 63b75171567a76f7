#pragma once
// Runs the start-up steps in their two phases, loads the game scene, moves itself into it,
// unloads the launch scene, waits for the first level, hides the loading window and raises
// PreloadingCompleteEvent once.
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "game/shell/startup/PreloadModule.h"

#include <functional>
#include <vector>

namespace Engine {
class Scene;
class TaskScheduler;
} // namespace Engine

namespace Frostmere {

struct LevelLoadingEndEvent;

// Start-up analytics; the analytics feature implements it.
class IAppLoadingAnalytics {
public:
    virtual ~IAppLoadingAnalytics() = default;
    virtual void TrackLoadingStarted() = 0;
    virtual void TrackLoadingCompleted() = 0;
};

class PreloadManager final : public Engine::Component {
public:
    static constexpr const char* Name = "PreloadManager";

    // Builds (or loads) the game scene; it is made the active scene.
    std::function<Engine::Scene*(Engine::Runtime&)> GameSceneLoader;
    Engine::Ref<Engine::GameObject> LoadingWindow;
    IAppLoadingAnalytics* Analytics = nullptr;
    // The first level normally loads within seconds; past this start-up goes on without it.
    double FirstLevelTimeoutSeconds = 60.0;
    // The clock every time-out counts: the machine's, since headless frames run far ahead of it.
    std::function<double()> WallClock = &Engine::Time::WallSeconds;
    // Without a first level a headless run has nothing to play: it says so and quits with 1.
    bool QuitWithoutALevel = false;
    // A real-time pause between the loading window closing and start-up counting as complete.
    // Headless it is a fixed number of virtual frames the bot's runs are timed from; a window
    // takes input as soon as its menu is drawn, so there it is 0.
    double SettleSeconds = 0.2;

    void Awake() override;
    void OnDestroy() override;

    bool IsLevelLoaded() const { return _isLevelLoaded; }
    bool IsComplete() const { return _complete; }

private:
    void OnLevelLoadingEnd(const LevelLoadingEndEvent& e);
    void OnNoLevelToLoad();
    Engine::Task<> RunPhase(LoadType phase);
    Engine::Task<> RunStartup();
    Engine::Task<> SceneRoutine();

    Engine::TaskScheduler* _scheduler = nullptr;
    std::vector<Engine::Ref<PreloadModule>> _modules;
    bool _isLevelLoaded = false;
    bool _noLevel = false;
    bool _complete = false;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere
