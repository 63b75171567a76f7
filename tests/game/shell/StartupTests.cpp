/*
 * Drives the preload manager frame by frame, from the launch scene to a completed start-up. Steps
 * are added under an inactive object, and activating it wakes the manager and begins the first
 * phase. Two clocks are in play: runtime.Frame moves frame time, while step time-outs read the
 * wall field, which moves when a test changes it. Outcomes are read from the log, the scenes and
 * PreloadingCompleteEvent, which comes after a level has finished loading.
 */
#include "game/shell/startup/PreloadManager.h"
#include "game/shell/startup/PreloadModules.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/ShellEvents.h"

#include <gtest/gtest.h>

using namespace Frostmere;

namespace {

// A step that becomes ready when the test says so, and counts its calls.
class ManualStep final : public PreloadModule {
public:
    std::string name = "ManualStep";
    int explicitCalls = 0;
    bool readyOnCall = false;
    // The pointer is into name, so it holds until name is changed or the step is destroyed.
    const char* ModuleName() const override { return name.c_str(); }
    void PreloadExplicit() override {
        ++explicitCalls;
        if (readyOnCall) IsReady = true;
    }
};

struct StartupFixture : ::testing::Test {
    Engine::Runtime runtime;
    Engine::Scene* launch = nullptr;
    Engine::GameObject* managerObject = nullptr;
    int completes = 0;
    double wall = 0; // the machine's clock, as the manager sees it
    Engine::Connection completed;

    void SetUp() override {
        runtime.AddSystem<Engine::TaskScheduler>(runtime);
        launch = &runtime.Scenes().CreateScene("Launch");
        managerObject = &launch->CreateObject("Startup");
        managerObject->SetActive(false); // steps are added before the manager wakes
        // The bus is static and the callback captures the fixture, so TearDown has to release the
        // connection or a later event would call into a destroyed object.
        completed = EventBus<PreloadingCompleteEvent>::Register(this, [this] { ++completes; });
    }
    void TearDown() override { completed.Release(); }

    ManualStep& AddStep(const std::string& name, LoadType phase, int order) {
        auto& step = managerObject->CreateChild(name).AddComponent<ManualStep>();
        step.name = name;
        step.LoadType = phase;
        step.Order = order;
        return step;
    }
    PreloadManager& Start() {
        auto& manager = managerObject->AddComponent<PreloadManager>();
        // The loader and the clock have to be set before SetActive(true), because waking calls the
        // first step at once, without waiting for a frame.
        manager.GameSceneLoader = [](Engine::Runtime& r) { return &r.Scenes().CreateScene("Game"); };
        manager.WallClock = [this] { return wall; };
        managerObject->SetActive(true);
        return manager;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(1.0 / 60.0);
    }
};

TEST_F(StartupFixture, StepsRunInOrderPerPhaseAndStartupCompletesOnce) {
    Engine::LogCapture log;
    // Added in reverse, 20 before 10, so that the result depends on Order and not on the order of
    // adding.
    auto& late = AddStep("LateStep", LoadType::Preload, 20);
    auto& early = AddStep("EarlyStep", LoadType::Preload, 10);
    auto& post = AddStep("PostStep", LoadType::Postload, 5);
    early.readyOnCall = false;
    late.IsReady = true; // already ready: passes in the same frame as the one before it
    auto& manager = Start();

    // No frame has run yet: Start alone called the first step. The second is not called while the
    // first is unready.
    EXPECT_EQ(early.explicitCalls, 1);
    EXPECT_EQ(late.explicitCalls, 0);
    EXPECT_EQ(post.explicitCalls, 0); // the other phase is never called in this one
    Frames(2);
    EXPECT_FALSE(log.Contains("Preloading complete."));
    early.IsReady = true;
    Frames(1);
    const auto& lines = log.Lines();
    std::vector<std::string> texts;
    for (auto& l : lines) texts.push_back(l.text);
    // Gives the position of a log line, or the list's size when it is missing; the ASSERT below
    // uses that to prove the EarlyStep line is there before positions are compared.
    auto at = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
    ASSERT_LT(at("PreloadManager: EarlyStep preloading complete."), (long)texts.size());
    EXPECT_LT(at("PreloadManager: EarlyStep preloading complete."), at("PreloadManager: LateStep preloading complete."));
    EXPECT_LT(at("PreloadManager: LateStep preloading complete."), at("PreloadManager: Preloading complete."));
    // The postload phase starts in the same frame in which preloading ends.
    EXPECT_EQ(post.explicitCalls, 1);

    // The game scene is active, the manager moved into it and the launch scene is gone.
    Frames(2);
    ASSERT_NE(runtime.Scenes().GetSceneByName("Game"), nullptr);
    EXPECT_EQ(runtime.Scenes().ActiveScene()->Name(), "Game");
    EXPECT_EQ(runtime.Scenes().GetSceneByName("Launch"), nullptr);
    EXPECT_EQ(manager.GetScene().Name(), "Game");

    // Waits for the first level, then 0.2 s of real time.
    Frames(30);
    EXPECT_EQ(completes, 0);
    EventBus<LevelLoadingEndEvent>::Raise();
    // Five frames are about 0.08 s, short of the 0.2 s wait; the 20 after them bring it to about
    // 0.42 s.
    Frames(5);
    EXPECT_EQ(completes, 0);
    Frames(20);
    EXPECT_EQ(completes, 1);
    // The postload phase still waits; start-up completed anyway.
    EXPECT_FALSE(log.Contains("Postloading complete."));
    post.IsReady = true;
    Frames(2);
    EXPECT_TRUE(log.Contains("PreloadManager: PostStep postloading complete."));
    EXPECT_TRUE(log.Contains("PreloadManager: Postloading complete."));
    // A second level must not complete start-up again, so the count stays at 1.
    EventBus<LevelLoadingEndEvent>::Raise();
    Frames(30);
    EXPECT_EQ(completes, 1);
}

// Time-outs count the machine's clock: a headless run's frames, however many, do not pass a step.
TEST_F(StartupFixture, AStepThatNeverGetsReadyIsLoggedAndPassedOnTheWallClock) {
    Engine::LogCapture log;
    auto& stuck = AddStep("StuckStep", LoadType::Preload, 0);
    // The limit is 0.5 s on the wall clock. That clock stands at 0 through the 600 frames, then
    // 0.6 passes the limit and one frame is enough to notice.
    stuck.TimeoutSeconds = 0.5;
    Start();
    Frames(600); // ten seconds of frame time
    EXPECT_FALSE(log.Contains("StuckStep did not get ready"));
    wall += 0.6;
    Frames(1);
    EXPECT_TRUE(log.Contains("StuckStep did not get ready"));
    EXPECT_TRUE(log.Contains("PreloadManager: Preloading complete."));
    // A step passed by time-out gets the warning instead of its completion line, though the phase
    // as a whole still completes.
    EXPECT_FALSE(log.Contains("StuckStep preloading complete."));
}

TEST_F(StartupFixture, AHeadlessRunWithoutALevelSaysSoAndQuitsWithAnError) {
    Engine::LogCapture log;
    // Built by hand instead of with Start, because QuitWithoutALevel has to be set before the
    // object is activated.
    auto& manager = managerObject->AddComponent<PreloadManager>();
    manager.GameSceneLoader = [](Engine::Runtime& r) { return &r.Scenes().CreateScene("Game"); };
    manager.WallClock = [this] { return wall; };
    manager.QuitWithoutALevel = true;
    managerObject->SetActive(true);
    Frames(3);
    EXPECT_FALSE(runtime.IsQuitRequested());
    // The event leads to a quit within two frames, with exit code 1 and a single log line, and
    // start-up is not reported as complete.
    EventBus<NoLevelToLoadEvent>::Raise();
    Frames(2);
    EXPECT_TRUE(runtime.IsQuitRequested());
    EXPECT_EQ(runtime.ExitCode(), 1);
    EXPECT_EQ(log.Count("the level list is empty"), 1);
    EXPECT_EQ(completes, 0);
}

// With no steps, both phases finish within one frame and need no level event.
TEST_F(StartupFixture, EmptyPhasesCompleteAtOnce) {
    Engine::LogCapture log;
    Start();
    Frames(1);
    EXPECT_TRUE(log.Contains("PreloadManager: Preloading complete."));
    EXPECT_TRUE(log.Contains("PreloadManager: Postloading complete."));
}

TEST_F(StartupFixture, LevelStepIsReadyAtTheFirstLevelOnly) {
    auto& level = managerObject->CreateChild("Level").AddComponent<LevelPreloadModule>();
    level.LoadType = LoadType::Postload;
    Start();
    // Frames alone do not make this step ready. The event does, inside the Raise call itself, so
    // no frame is run before the second check.
    Frames(3);
    EXPECT_FALSE(level.IsReady);
    EventBus<LevelLoadingEndEvent>::Raise();
    EXPECT_TRUE(level.IsReady);
}

} // namespace
