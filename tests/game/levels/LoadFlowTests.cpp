/*
 * Drives level loading through the real manager and checks the order of its steps, the cover, the
 * checkpoints, the trip into event levels and back, and what ends up in LocalStorage. LoadFlowTest
 * gathers bus events, scene callbacks and, where a test connects them, the fakes' calls as words
 * in one vector, so an order is compared as a list. Its tests start a load, pump frames and then
 * look at the state. The later tests skip the load flow and use progress, rendering overrides and
 * pickup records directly.
 */
#include "game/levels/LevelsManager.h"

#include "engine/core/Log.h"
#include "engine/di/LifetimeScope.h"
#include "game/levels/BestScoreKeys.h"
#include "game/levels/Collectables.h"
#include "game/levels/LevelCollectablesService.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelProgressService.h"
#include "game/levels/LevelRenderingOverride.h"
#include "game/levels/EventLevelSeams.h"
#include "game/levels/TimeLimitedEventLevelsManager.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"

#include "LevelsTestSupport.h"

#include <gtest/gtest.h>

using namespace LevelsTest;

namespace {

// Stands in for the game scene's scope: what the level scopes see above them.
class TestGameScope final : public Engine::LifetimeScope {
public:
    // Configure dereferences both pointers, so they must be set before the scope becomes active.
    TimeLimitedEventLevelsManager* events = nullptr;
    ILevelsManager* levels = nullptr;

protected:
    void Configure(Engine::ContainerBuilder& builder) override {
        builder.RegisterInstance(*levels);
        // Registered under its interface, so that the level scopes can ask for the event switch by
        // that type.
        builder.RegisterInstance(*events).As<ITimeLimitedEventLevelsManager>();
    }
};

class LoadFlowTest : public ::testing::Test {
protected:
    LevelsFixture fixture;
    // Declared with the test, so it also captures what SetUp causes. TearDown prints the lines
    // when the test has failed.
    Engine::LogCapture log;
    std::vector<std::string> order;
    // Keeps the bus subscriptions. Their lambdas capture this, so TearDown clears them while the
    // test object is still alive.
    std::vector<Engine::Connection> heard;

    void SetUp() override {
        LevelsConfig::SetLevels(NumberedLevels(3));
        // The finish lies at 95, 190 and 285, so the end value passed to Setup tells which level
        // was loaded.
        for (int i = 1; i <= 3; ++i) fixture.WriteScene("level_" + std::to_string(i), HandMadeLevel(-5.0f, 95.0f * i));
        heard.push_back(
            EventBus<LevelChangedEvent>::Register(this, [this](const LevelChangedEvent&) { order.push_back("LevelChanged"); }));
        heard.push_back(EventBus<LevelLoadingStartEvent>::Register(
            this, [this](const LevelLoadingStartEvent&) { order.push_back("LoadingStart"); }));
        heard.push_back(EventBus<LevelLoadingEndEvent>::Register(
            this, [this](const LevelLoadingEndEvent&) { order.push_back("LoadingEnd"); }));
        fixture.runtime.Scenes().SceneLoaded.push_back([this](Engine::Scene&) { order.push_back("load"); });
        fixture.runtime.Scenes().SceneUnloading.push_back([this](Engine::Scene&) { order.push_back("unload"); });
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& line : log.Lines()) std::printf("log: %s\n", line.text.c_str());
        heard.clear();
        // The level list is static and would otherwise carry over into the next test.
        LevelsConfig::Reset();
    }
    // The prefetch request is the last step of a load. The word appears only if downloads.log
    // points at order, so tests that leave the fakes unconnected have to wait for LoadingEnd
    // instead.
    bool Ended() const { return !order.empty() && order.back() == "prefetch"; }
};

} // namespace

TEST_F(LoadFlowTest, ALevelChangeRunsItsStepsInOrder) {
    fixture.progress.log = &order;
    fixture.downloads.log = &order;
    // Only level_2 has something to fetch. Because level_1 has no entry and reports 0, the first
    // expected list has no "download" in it.
    fixture.downloads.sizes["level_2"] = 5000;
    auto manager = fixture.MakeManager();
    // "changed" comes from the manager's own signal and "LevelChanged" from the bus. They mark
    // different moments: the bus event opens a level change, while the signal follows the scene
    // load and precedes Setup.
    auto onLevelChanged = manager->OnLevelChanged().Add([this](int, int) { order.push_back("changed"); });

    manager->Initialize();
    ASSERT_TRUE(fixture.RunUntil([&] { return Ended(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"LevelChanged", "size", "LoadingStart", "load", "changed", "setup", "LoadingEnd",
                                               "prefetch"}));
    // The first load shows and hides the cover at once.
    EXPECT_EQ(fixture.screen->Alpha(), 0.0f);
    EXPECT_FALSE(fixture.screen->IsFading());
    auto* first = manager->CurrentLoadedLevelController();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fixture.progress.start, -5.0f);
    EXPECT_EQ(fixture.progress.end, 95.0f);
    // The fake looks two levels ahead, which from level_1 covers the rest of the list.
    EXPECT_EQ(fixture.downloads.prefetched, (std::vector<std::string>{"level_2", "level_3"}));

    order.clear();
    manager->SetNextLevel();
    manager->LoadLevel();
    ASSERT_TRUE(fixture.RunUntil([&] { return Ended(); }));
    // Two words are new compared with the first load: "unload" for the scene of level_1, and
    // "download" because level_2 still reports 5000. The old scene goes before the size is even
    // asked for.
    EXPECT_EQ(order, (std::vector<std::string>{"LevelChanged", "unload", "size", "download", "LoadingStart", "load", "changed",
                                               "setup", "LoadingEnd", "prefetch"}));
    EXPECT_TRUE(fixture.screen->IsFading()); // later loads fade the cover out
    EXPECT_EQ(fixture.progress.end, 190.0f);
    // The overall index counts from 0, so level_2 is 1.
    EXPECT_EQ(fixture.progress.overall, 1);
    EXPECT_EQ(fixture.runtime.Scenes().GetSceneByName("level_1"), nullptr);
    // 90 frames are 1.5 simulated seconds, enough for the fade to reach zero.
    fixture.Frames(90);
    EXPECT_EQ(fixture.screen->Alpha(), 0.0f);
}

TEST_F(LoadFlowTest, ALoadAskedForDuringALoadFollowsIt) {
    auto manager = fixture.MakeManager();
    manager->Initialize();
    manager->SetNextLevel();
    manager->LoadLevel(); // while level_1 is still loading
    // Waits for the second LoadingEnd, since the first one belongs to level_1.
    ASSERT_TRUE(fixture.RunUntil([&] { return std::count(order.begin(), order.end(), "LoadingEnd") == 2; }));
    EXPECT_EQ(manager->CurrentLoadedLevelController()->GetGameObject().GetScene().Name(), "level_2");
    // Gives the unloading of level_1 time to complete before the scene is looked up.
    fixture.Frames(2);
    EXPECT_EQ(fixture.runtime.Scenes().GetSceneByName("level_1"), nullptr);
    EXPECT_EQ(std::count(order.begin(), order.end(), "LoadingStart"), 2);
}

TEST_F(LoadFlowTest, TheControllerReadsCheckpointsAfterTheLastInactiveMarker) {
    auto manager = fixture.MakeManager();
    manager->Initialize();
    ASSERT_TRUE(fixture.RunUntil([&] { return manager->IsLevelLoaded(); }));
    auto& level = *manager->CurrentLoadedLevelController();
    EXPECT_EQ(level.CheckPoints(), std::vector<float>{40.0f});
    // With a single checkpoint the index is 1 below it, exactly on it and far past it. The values
    // 39.9 and 40 sit on either side of the boundary.
    for (float distance : {0.0f, 39.9f, 40.0f, 500.0f}) EXPECT_EQ(level.GetMinimissionIndex(distance), 1) << distance;
    EXPECT_EQ(level.ID().ToString(), "0f8fad5b-d9cb-469f-a165-70867728950e");
}

TEST_F(LoadFlowTest, ASceneWithoutALevelScopeStopsTheFlowWithTheCoverShown) {
    // Replaces the file from SetUp, and must do so before Initialize starts loading it.
    fixture.WriteScene("level_1", nlohmann::json{{"objects", nlohmann::json::array({{{"name", "Lonely"}}})}});
    auto manager = fixture.MakeManager();
    manager->Initialize();
    // LoadingEnd never comes in this case, so the test runs a fixed number of frames instead of
    // waiting for it.
    fixture.Frames(5);
    EXPECT_EQ(order, (std::vector<std::string>{"LevelChanged", "LoadingStart", "load"}));
    EXPECT_FALSE(manager->IsLevelLoaded());
    EXPECT_EQ(fixture.screen->Alpha(), 1.0f);
    // The scene that failed the check is left loaded.
    EXPECT_NE(fixture.runtime.Scenes().GetSceneByName("level_1"), nullptr);
    EXPECT_GE(log.Count(Engine::LogLevel::Error), 1);
}

// Goes from a normal level to an event level, back again, and into a second event run with the
// same scene. After each step it checks which storage keys changed, so scores and pickups of one
// mode cannot leak into the other unnoticed.
TEST_F(LoadFlowTest, EventLevelsKeepTheirOwnBestsAndPickups) {
    // The game scene's scope, so the level scopes see the event switch.
    auto& game = *fixture.runtime.Scenes().GetSceneByName("Game");
    auto& eventsObject = game.CreateObject("Events");
    auto& events = eventsObject.AddComponent<TimeLimitedEventLevelsManager>();

    auto eventScene = HandMadeLevel(0.0f, 200.0f, "9a1b2c3d-0000-4000-8000-000000000001");
    // objects[2] is Pickups. This moves its service from level scope to event scope, which decides
    // where collected ids are stored.
    eventScene["objects"][2]["components"][0]["scope"] = "Event";
    fixture.WriteScene("event_winter", eventScene);

    // The progress service reads this through the lambda, so assigning to it moves the rider.
    float riderZ = 0;
    LevelProgressService progress([&riderZ] { return std::optional<float>(riderZ); }, events);
    progress.Initialize();
    LevelsManager manager(progress, fixture.downloads, *fixture.screen, *fixture.environment,
                          Downloading::LevelDownloadPopup::EnsureInstance(fixture.runtime, nullptr));
    auto& scopeObject = game.CreateObject("Scope");
    // Stays inactive until both pointers are set, since activating the scope leads to Configure,
    // which dereferences them.
    scopeObject.SetActive(false);
    auto& scope = scopeObject.AddComponent<TestGameScope>();
    scope.events = &events;
    scope.levels = &manager;
    scopeObject.SetActive(true);
    // Plays one whole run. The position has to change after the Play event and before Tick,
    // because the tick is what samples it; GameOver then settles the best, and Menu leaves the
    // run.
    auto run = [&](float reached) {
        GameStateChangedEvent play;
        play.state = GameState::Play;
        EventBus<GameStateChangedEvent>::Raise(play);
        riderZ = reached;
        progress.Tick();
        progress.GameOver();
        GameStateChangedEvent menu;
        menu.state = GameState::Menu;
        EventBus<GameStateChangedEvent>::Raise(menu);
    };
    // A level is ready once its loading has ended (the controller is set a little earlier).
    std::size_t ends = 0;
    // True once for each new LoadingEnd: it compares the count with the last one seen and
    // remembers it. That lets the same condition serve all four loads without clearing order.
    auto loaded = [&] {
        const auto now = static_cast<std::size_t>(std::count(order.begin(), order.end(), "LoadingEnd"));
        if (now == ends) return false;
        ends = now;
        return true;
    };
    // Searched again on each use, because the service belongs to the level scene and goes away
    // with it.
    auto pickups = [&] { return fixture.runtime.Scenes().ActiveScene()->FindComponent<LevelCollectablesService>(); };

    manager.Initialize();
    ASSERT_TRUE(fixture.RunUntil(loaded));
    run(60.0f);
    EXPECT_EQ(LocalStorage::GetFloat("best_score", 0), 65.0f); // from the slingshot at z = -5

    // Starts as true, so the check below also fails if the event is never raised.
    bool loadedAtStart = true;
    auto started = EventBus<TimeLimitedEventLevelStartedEvent>::Register(this, [&](const TimeLimitedEventLevelStartedEvent& e) {
        loadedAtStart = manager.IsLevelLoaded();
        EXPECT_EQ(e.eventRunKey, "run_1");
    });
    events.LoadEventLevel("run_1", {}, "event_winter", "event_music");
    // Ends the subscription before the second event load, which would fail the handler's check for
    // run_1.
    started.Release();
    EXPECT_FALSE(loadedAtStart); // announced while the event scene still loads
    EXPECT_TRUE(events.IsEventActive());
    ASSERT_TRUE(fixture.RunUntil(loaded));
    // An event level has no place in the normal list, which the index shows as -1.
    EXPECT_EQ(manager.LevelIndex(), -1);
    EXPECT_EQ(progress.BestDistance(), 0.0f);
    run(30.0f);
    // The event slingshot stands at z 0, so reaching 30 counts as 30. The normal best keeps its
    // 65.
    EXPECT_EQ(LocalStorage::GetFloat("best_score_event", 0), 30.0f);
    EXPECT_EQ(LocalStorage::GetFloat("best_score", 0), 65.0f);
    ASSERT_NE(pickups(), nullptr);
    ASSERT_TRUE(pickups()->IsEventScoped());
    pickups()->Collectables()[0]->Collect();
    EXPECT_EQ(LocalStorage::GetString("EVT_PICKUPS_RUN"), "run_1");
    EXPECT_FALSE(LocalStorage::HasKey("LVL_PICKUPS"));

    events.BackToNormalGame();
    EXPECT_FALSE(events.IsEventActive());
    ASSERT_TRUE(fixture.RunUntil(loaded));
    EXPECT_EQ(manager.CurrentLevelInfo().SceneName, "level_1");
    EXPECT_EQ(manager.OverallLevelIndex(), 0);
    EXPECT_EQ(progress.BestDistance(), 65.0f); // same level, same best
    // Both scenes come from HandMadeLevel, so this coin has the same id as the one collected in
    // the event. It is still there because the two records are kept apart.
    EXPECT_FALSE(pickups()->Collectables()[0]->IsCollected());

    // The same event scene in the next run starts with every pickup in place.
    events.LoadEventLevel("run_2", {}, "event_winter", "event_music");
    ASSERT_TRUE(fixture.RunUntil(loaded));
    EXPECT_FALSE(pickups()->Collectables()[0]->IsCollected());
    EXPECT_EQ(progress.BestDistance(), 30.0f); // the event best lasts until the event pass clears it
    progress.Dispose();
}

TEST(LevelProgressTest, ALevelWithoutLengthHasNoProgress) {
    LevelsFixture fixture;
    float riderZ = 10;
    TimeLimitedEventLevelsManager events;
    LevelProgressService progress([&riderZ] { return std::optional<float>(riderZ); }, events);
    progress.Initialize();
    // Start and end are equal, so the length is 0 and a plain division would give no usable
    // number. The rider at z 10 must still read as 0 throughout.
    progress.Setup(50.0f, 50.0f, 0);
    GameStateChangedEvent play;
    play.state = GameState::Play;
    EventBus<GameStateChangedEvent>::Raise(play);
    progress.Tick();
    EXPECT_EQ(progress.ProgressDistance(), 0.0f);
    EXPECT_EQ(progress.ProgressNormalized(), 0.0f);
    EXPECT_EQ(progress.ProgressPercentage(), 0);
    EXPECT_EQ(progress.BestPercentage(), 0);

    // Behind the start counts as distance, capped at the length.
    progress.Setup(0.0f, 100.0f, 0);
    // From a start at 0, a rider at -30 gives distance 30. At 400 the distance is held to the
    // length of 100, hence 100 percent.
    riderZ = -30;
    progress.Tick();
    EXPECT_EQ(progress.ProgressDistance(), 30.0f);
    riderZ = 400;
    progress.Tick();
    EXPECT_EQ(progress.ProgressPercentage(), 100);
    progress.Finish();
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(LocalStorage::GetFloat("best_score", -1), 0.0f); // the next level starts without a best
    progress.Dispose();
}

namespace {

struct FakeCameras final : IFarClipPlaneOverride {
    std::vector<std::string> calls;
    // The cast drops the decimals, so 700.0f is logged as "far 700".
    void SetFarClipPlaneOverride(float far) override { calls.push_back("far " + std::to_string(static_cast<int>(far))); }
    void ClearFarClipPlaneOverride() override { calls.push_back("clear far"); }
};
struct FakeFog final : IFogRangeOverride {
    std::vector<std::string> calls;
    void SetRangeOverride(float start, float end) override {
        calls.push_back("fog " + std::to_string(static_cast<int>(start)) + "-" + std::to_string(static_cast<int>(end)));
    }
    void ClearRangeOverride() override { calls.push_back("clear fog"); }
};

} // namespace

TEST(LevelRenderingOverrideTest, UnloadingTheLevelRestoresCamerasAndFog) {
    LevelsFixture fixture;
    FakeCameras cameras;
    FakeFog fog;
    auto& scene = fixture.runtime.Scenes().CreateScene("level");
    auto& o = scene.CreateObject("Lighting").AddComponent<LevelRenderingOverride>();
    // The fields have to be set first, because Construct reads them and applies the override at
    // once.
    o._overrideFarClipPlane = true;
    o._farClipPlane = 700;
    o.Construct(&cameras, &fog); // the fog keeps its own range: not overridden
    EXPECT_EQ(cameras.calls, std::vector<std::string>{"far 700"});
    fixture.runtime.Scenes().UnloadScene(scene);
    // One frame lets the unload run its course. Only the far plane is cleared, as the fog was
    // never overridden.
    fixture.Frames(1);
    EXPECT_EQ(cameras.calls, (std::vector<std::string>{"far 700", "clear far"}));
    EXPECT_TRUE(fog.calls.empty());
}

TEST(LevelCollectablesTest, PickupsAreRememberedForOneLevelAtATime) {
    LevelsFixture fixture;
    const auto a = *SerializableGuid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    const auto b = *SerializableGuid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    const auto coin = *SerializableGuid::Parse("11111111-2222-3333-4444-555555555555");
    LevelCollectablesPersistenceService levels;
    LevelCollectablesState state;
    state.Add(coin);
    levels.SaveState(a, state);
    EXPECT_TRUE(levels.LoadState(a).IsCollected(coin));
    EXPECT_FALSE(levels.LoadState(b).IsCollected(coin)); // another level: the old record goes
    EXPECT_FALSE(LocalStorage::HasKey("LVL_PICKUPS"));
    // The order of the loads matters: asking for b removed the record, so even a, which had saved
    // it, now reads as empty.
    EXPECT_FALSE(levels.LoadState(a).IsCollected(coin));

    // A damaged record reads as nothing collected.
    LocalStorage::SetString("EVT_PICKUPS", "{not json");
    // Matches the run asked for below, so the damaged text is the record of that very run.
    LocalStorage::SetString("EVT_PICKUPS_RUN", "run_1");
    Engine::LogCapture log;
    EXPECT_TRUE(EventCollectablesPersistenceService().LoadState("run_1").collectedIds.empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}
