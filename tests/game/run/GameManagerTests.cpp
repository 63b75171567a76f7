/*
 * Drives a complete run world frame by frame and checks the game manager from outside, through its
 * getters, the saved run records and the events on the bus. The fixture builds a new world for
 * each test. A typical test steps a few frames, launches through the bus, places the rider's body
 * by hand and steps again, so that the manager meets the new position in its own update. The
 * journal turns bus events into strings, which lets a test compare both what was announced and in
 * which order; it is cleared just before the step under test.
 */
#include "engine/physics/Collider.h"
#include "tests/game/run/RunWorld.h"

#include "engine/physics/Rigidbody.h"
#include "game/run/GameManager.h"
#include "game/run/GameOverProcessor.h"
#include "game/run/RunRecords.h"
#include "game/run/player/PlayerController.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/UpgradeEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Frostmere;

namespace {

// Records the run's announcements in the order they come.
struct Journal {
    std::vector<std::string> entries;
    Journal() {
        // The callbacks capture this, so a journal must not be copied or moved while it listens.
        // heard is declared after entries and is therefore destroyed first, while the strings the
        // callbacks write to still exist.
        heard.push_back(EventBus<RestartEvent>::Register(
            this, [this](const RestartEvent& e) { entries.push_back(std::string("restart ") + ToString(e.startType)); }));
        // The cast drops any fraction of the progress. A run that ends unfinished at the start
        // reads "run_end 0", and a finished one has " completed" appended.
        heard.push_back(EventBus<RunEndedEvent>::Register(this, [this](const RunEndedEvent& e) {
            entries.push_back("run_end " + std::to_string(static_cast<int>(e.runInfo.Progress)) +
                              (e.isCompleted ? " completed" : ""));
        }));
        // States are written by their number, so reordering GameState changes expected strings
        // such as "state 0".
        heard.push_back(EventBus<GameStateChangedEvent>::Register(this, [this](const GameStateChangedEvent& e) {
            entries.push_back("state " + std::to_string(static_cast<int>(e.state)));
        }));
        heard.push_back(EventBus<LevelCompletedEvent>::Register(
            this, [this](const LevelCompletedEvent&) { entries.push_back("completed"); }));
    }
    std::vector<Engine::Connection> heard;
};

class GameManagerTest : public ::testing::Test {
protected:
    // Must stay the first member: the two references below are bound to objects inside it, and
    // members are initialised in the order of their declaration.
    RunTesting::RunWorld world{1};
    GameManager& manager = *world.run.gameManager;
    PlayerController& player = *world.run.player;

    // Takes the route of a slingshot release: the state is set first, then the launch is raised on
    // the bus, so the listeners start the run and not a direct call to the player.
    void Launch(Engine::Vector2 force = {0, 6}) {
        manager.SetState(GameState::Slingshot, false);
        EventBus<SlingshotLaunchedEvent>::Raise(SlingshotLaunchedEvent(true, force));
    }
    // Moving on, so that the rest test does not end the run in the air.
    void Teleport(const Engine::Vector3& p) {
        // Position and velocity are set together, so no motion from before the jump is carried
        // along. A test that needs a rider at rest has to set the velocity again afterwards.
        player.Rigidbody()->GetTransform().SetPosition(p);
        player.Rigidbody()->SetVelocity({0, 0, 5});
    }
};

} // namespace

TEST_F(GameManagerTest, LeavingTheTerrainForHalfASecondLosesTheRunWithScoreZero) {
    world.Frames(10);
    Launch();
    world.Frames(30);
    // The score must be above zero here, or the zero expected at the end would prove nothing.
    ASSERT_GT(manager.Score(), 0.0f);
    // Without gravity the rider stays at the height it is put at, so only its place over or beside
    // the hill matters.
    player.Rigidbody()->SetUseGravity(false);
    Teleport({100, 250, 60});
    world.Frames(24); // 0.4 s off the terrain
    EXPECT_FALSE(player.IsStopped());
    Teleport({0, 250, 60}); // over it again: the count starts anew
    world.Frames(2);
    Teleport({100, 250, 60});
    // Both absences together make 48 frames, or 0.8 s. That is past the limit, so the rider still
    // runs only because the return in between reset the count.
    world.Frames(24);
    EXPECT_FALSE(player.IsStopped());
    // Brings this absence to 32 frames, about 0.53 s, just over the half second.
    world.Frames(8);
    EXPECT_TRUE(player.IsStopped());
    EXPECT_EQ(manager.Score(), 0.0f);
    EXPECT_TRUE(manager.LostOffTerrain());
    EXPECT_EQ(manager.GetGameState(), GameState::GameOver);
}

TEST_F(GameManagerTest, ARiderUnderTheHillIsOffTerrainThoughOverItsXZ) {
    world.Frames(10);
    Launch();
    world.Frames(30);
    const Engine::Vector3 p = player.GetPosition();
    ASSERT_LT(manager.DepthBelowTerrain(p), 0.3f) << "riding on the snow";
    // A ghost of the rider that glides on at a set depth under the surface.
    std::vector<Engine::Collider*> colliders;
    player.GetGameObject().GetComponentsInChildren(colliders, true);
    // With its colliders on, the body would be pushed out of the hill and could not be held at a
    // chosen depth.
    for (auto* c : colliders) c->SetEnabled(false);
    player.Rigidbody()->SetUseGravity(false);
    // Puts the rider back at the wanted depth before each frame, since the surface height changes
    // as it moves along z. At a present depth of 0.2 and a wanted depth of 1, y changes by 0.2 - 1
    // = -0.8.
    auto glide = [&](float depth, int frames) {
        for (int i = 0; i < frames; ++i) {
            Engine::Vector3 q = player.GetPosition();
            q.y += manager.DepthBelowTerrain(q) - depth;
            player.Rigidbody()->GetTransform().SetPosition(q);
            player.Rigidbody()->SetVelocity({0, 0, 5});
            world.Frames(1);
        }
    };
    // Just under the surface, as a hard landing sinks in: still riding.
    glide(1.0f, 45);
    // 45 frames are 0.75 s, longer than the half second allowed off the terrain. The rider goes on
    // because a depth of 1 is tolerated, not because too little time has passed.
    EXPECT_FALSE(player.IsStopped());
    EXPECT_FALSE(manager.LostOffTerrain());
    glide(6.0f, 45);
    EXPECT_TRUE(player.IsStopped());
    EXPECT_TRUE(manager.LostOffTerrain());
    EXPECT_EQ(manager.Score(), 0.0f);
    // A depth of 0 is also the answer where there is no terrain, so the depth alone cannot tell
    // whether a point is over the hill.
    EXPECT_FLOAT_EQ(manager.DepthBelowTerrain({1000, 0, 1000}), 0.0f) << "away from every terrain";
}

// The borders themselves belong to the terrain: x = -32 + 64 = 32 still counts, one centimetre
// further does not.
TEST_F(GameManagerTest, TerrainEdgesCountAsOverTheTerrain) {
    // The built-in hill is 64 m wide from x = -32 and starts at z = -20.
    EXPECT_TRUE(manager.IsOverTerrain({-32, 0, -20}));
    EXPECT_TRUE(manager.IsOverTerrain({32, 0, 100}));
    EXPECT_FALSE(manager.IsOverTerrain({32.01f, 0, 100}));
    EXPECT_FALSE(manager.IsOverTerrain({0, 0, -20.01f}));
}

TEST_F(GameManagerTest, RestartTypesAndTheirOrder) {
    Journal journal;
    world.Frames(5);
    // No launch has happened yet, and the restart still counts as a retry.
    manager.Restart(false, false);
    EXPECT_EQ(manager.LevelStartedType(), LevelStartType::Retry);
    EXPECT_EQ(world.defaults->offers.interstitials, 1) << "a retry asks for the after-run advert";

    Launch();
    world.Frames(20);
    journal.entries.clear();
    manager.Restart(true, true); // the run HUD's restart
    // The order matters to listeners: the new state is announced before the end of the old run,
    // and the restart comes last.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"state 0", "run_end 0", "restart restart"}));
    // Two restarts have been made by now, but only the one from the run HUD is counted.
    EXPECT_EQ(world.defaults->level.restartCount, 1);

    journal.entries.clear();
    // A finished level load starts a run of its own type, "new", and announces no run end before
    // it.
    EventBus<LevelLoadingEndEvent>::Raise(LevelLoadingEndEvent(0, LevelInfo()));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"state 0", "restart new"}));
}

// The next level comes in two steps. Crossing the finish moves the level index on at once; the
// restart is then announced as a retry while the level loads, and the end of the load announces a
// new run with a new id.
TEST_F(GameManagerTest, FinishingANormalLevelLoadsTheNextOnTheRetryAndStartsItAsNew) {
    Journal journal;
    world.Frames(5);
    const std::string runId = RunRecords::CurrentRunId();
    Launch();
    world.Frames(10);
    // One unit past the finish along z is enough, whatever the height of the rider.
    Teleport({0, 150, world.defaults->level.FinishPosition() + 1});
    world.Frames(3);
    EXPECT_TRUE(manager.Completed());
    EXPECT_EQ(world.defaults->level.OverallLevelIndex(), 1);
    // The rider spends several frames beyond the finish, yet the completion may be announced only
    // once.
    EXPECT_EQ(std::count(journal.entries.begin(), journal.entries.end(), "completed"), 1);
    EXPECT_EQ(manager.GetGameState(), GameState::GameOver);

    journal.entries.clear();
    manager.Restart(false, false);
    EXPECT_EQ(journal.entries.back(), "restart retry");
    EXPECT_EQ(RunRecords::CurrentRunId(), runId) << "no new run id while the next level loads";
    world.Frames(2); // the load ends
    EXPECT_EQ(journal.entries.back(), "restart new");
    EXPECT_NE(RunRecords::CurrentRunId(), runId);
}

TEST_F(GameManagerTest, FinishingAnEventLevelStopsAsAnOrdinaryRunAndSelectsNothing) {
    world.defaults->level.eventActive = true;
    // Starts as true, so that the false expected below can come only from the callback.
    bool stoppedWithFinish = true;
    auto onStopped = manager.OnStopped.Add([&](bool finish, Engine::Vector3, Engine::Vector3) { stoppedWithFinish = finish; });
    Journal journal;
    world.Frames(5);
    Launch();
    world.Frames(10);
    Teleport({0, 150, world.defaults->level.FinishPosition() + 1});
    world.Frames(3);
    EXPECT_FALSE(stoppedWithFinish);
    // Index 0 and the missing "completed" entry belong together: an event level leaves the
    // player's place in the normal levels untouched.
    EXPECT_EQ(world.defaults->level.OverallLevelIndex(), 0);
    EXPECT_EQ(std::count(journal.entries.begin(), journal.entries.end(), "completed"), 0);
    EXPECT_EQ(world.defaults->analytics.completions, 1) << "the run end still reports a completed level";
}

TEST_F(GameManagerTest, SetStateToTheCurrentStateStillNotifies) {
    int transitions = 0, events = 0;
    auto onGameStateChanged = manager.OnGameStateChanged().Add([&](const GameManager::GameStateTransition& t) {
        ++transitions;
        // Checked inside the callback because afterwards both counters are 1 and the order can no
        // longer be seen.
        EXPECT_EQ(events, 0) << "the tracker's callback comes before the event";
        EXPECT_EQ(t.CurrentState, GameState::Menu);
        EXPECT_EQ(t.PreviousState, GameState::Menu);
    });
    auto heard = EventBus<GameStateChangedEvent>::Register(this, [&](const GameStateChangedEvent&) { ++events; });
    manager.SetState(GameState::Menu, false);
    heard.Release();
    EXPECT_EQ(transitions, 1);
    EXPECT_EQ(events, 1);
}

TEST_F(GameManagerTest, SledOfTheLevelIndexAndRunProgressRounding) {
    world.defaults->level.SetLevelCount(5);
    world.defaults->level.SetOverallIndex(4);
    manager.Restart(false, false);
    // The sled follows from the remainder: 4 modulo 3 is 1.
    EXPECT_EQ(world.defaults->upgrades.SelectedSled(), 1) << "3 sleds, level index 4";

    // Progress is the clamped score as a whole percentage, halves to even.
    const float length = 1.0f / manager.GetProgress01ForWorldZ(1.0f);
    // The first two cases lie exactly on a half: 12.5 goes down to 12 and 37.5 up to 38. Rounding
    // halves up would give 13, and cutting off the fraction would give 37. The fractions are exact
    // in binary, so no representation error tips them.
    struct Case {
        float clamped;
        int percent;
    } cases[] = {{0.125f, 12}, {0.375f, 38}, {0.5f, 50}};
    world.Frames(5);
    for (const Case& c : cases) {
        Launch();
        world.Frames(1);
        player.Rigidbody()->SetUseGravity(false);
        // Progress grows in proportion to z, so this share of the length yields the wanted score.
        // The length itself is the inverse of the progress at z = 1: a progress of 0.0025 there
        // would mean 400.
        Teleport({0, 250, c.clamped * length});
        // Teleport leaves the rider moving forward; two frames of that would shift the score off
        // the exact half.
        player.Rigidbody()->SetVelocity({0, 0, 0});
        world.Frames(2);
        EXPECT_EQ(static_cast<int>(manager.GetRunInfo(0).Progress), c.percent) << c.clamped;
        player.Rigidbody()->SetUseGravity(true);
        manager.Restart(false, false);
    }
}

// Loading index 0 keeps the saved mini level 3. Index 2 is a change of level, so the mini level
// falls back to 1 and 2 is stored as the level to compare with next time.
TEST_F(GameManagerTest, LoadingAnotherLevelResetsTheMiniMission) {
    RunRecords::SaveMiniLevel(3);
    EventBus<LevelLoadingEndEvent>::Raise(LevelLoadingEndEvent(0, LevelInfo()));
    EXPECT_EQ(RunRecords::GetSavedMiniLevel(), 3);
    EventBus<LevelLoadingEndEvent>::Raise(LevelLoadingEndEvent(2, LevelInfo()));
    EXPECT_EQ(RunRecords::GetSavedMiniLevel(), 1);
    EXPECT_EQ(RunRecords::GetSavedPrevLevel(), 2);
}

TEST_F(GameManagerTest, AnUpgradeLevelUpHoldsTheCycleThroughTheLevelUpStateAndReturnsToTheMenu) {
    world.Frames(5);
    Journal journal;
    auto handle = Upgrades::CycleCompleteHandle::Create();
    // The cycle completes when its last lease is given back, so this one keeps it open while the
    // event is handled.
    auto look = handle->Acquire(); // the look that raised it still holds it
    int completed = 0;
    auto keep1 = handle->OnComplete.Add([&] { ++completed; });
    // No frame is stepped after this, so both state changes expected below happen inside the call.
    EventBus<Upgrades::UpgradeLevelUpEvent>::Raise(Upgrades::UpgradeLevelUpEvent({UpgradeType::Sled, 1, "SLED"}, handle));
    // Gives back the last lease, which fires OnComplete exactly once.
    look.reset();
    // Without a showcase in the scene the flow goes straight back; its own lease went with it.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"state " + std::to_string(static_cast<int>(GameState::LevelUp)),
                                                         "state " + std::to_string(static_cast<int>(GameState::Menu))}));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(manager.GetGameState(), GameState::Menu);
}
