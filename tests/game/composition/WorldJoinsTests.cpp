// The world's pieces where they meet the rest of the game: the whole game composed as the
// executable composes it, a shipped level loaded, and the rider pushed through what the level
// (or the run) places on the hill.
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/run/player/TutorialManagerLegacy.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/tasks/TaskKinds.h"
#include "game/world/WorldTriggers.h"
#include "game/world/hazards/HazardTrigger.h"
#include "game/world/trains/Train.h"
#include "ComposedWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Frostmere;
using Engine::Vector3;
using CompositionTest::ComposedWorld;
namespace Train = Runtime::Features::LevelsDesign::Train;

// A railway level: the rider crossing the level's start trigger sets the train off, and the
// crossing's lamps blink and its barriers come down.
TEST_F(ComposedWorld, TheRiderThroughTheRailwayTriggerSetsTheTrainAndTheCrossingGoing) {
    Launch();
    LoadLevel("level_4");
    Engine::Scene* level = Level("level_4");
    ASSERT_NE(level, nullptr);
    auto* trigger = level->Find("RailwayTrigger");
    ASSERT_NE(trigger, nullptr);
    auto* hazards = trigger->GetComponent<HazardTrigger>();
    ASSERT_NE(hazards, nullptr);
    ASSERT_EQ(hazards->_targets.size(), 1u) << "the trigger holds the crossing it starts";
    auto* crossing = level->FindComponent<Train::RailCrossController>();
    ASSERT_NE(crossing, nullptr);
    EXPECT_EQ(hazards->_targets[0].Component(), crossing);
    Train::TrainController* train = crossing->_trainController.Get();
    ASSERT_NE(train, nullptr);
    ASSERT_EQ(crossing->_signalControllers.size(), 2u);
    Train::RailCrossSignalController* post = crossing->_signalControllers[0].Get();
    Engine::GameObject* barrier = post->_barrierTransform.Get();
    ASSERT_NE(barrier, nullptr);
    const Vector3 trainStart = train->GetTransform().Position();
    const Vector3 barrierUp = Engine::Math::ToEulerDegrees(barrier->GetTransform().LocalRotation());
    EXPECT_FALSE(train->IsRunning());
    EXPECT_FALSE(post->IsBlinking());

    LaunchRider();
    PushRiderAt(trigger->GetTransform().Position() - Vector3(0, 1.5f, 0), 6, 15);
    ASSERT_TRUE(FramesUntil([&] { return train->IsRunning(); }, 90)) << "the trigger never started the train";
    EXPECT_TRUE(train->LaunchedThisRun());
    for (auto& signal : crossing->_signalControllers) EXPECT_TRUE(signal->IsBlinking());
    Frames(45);
    EXPECT_GT(glm::length(train->GetTransform().Position() - trainStart), 10.0f) << "the train moves along its track";
    bool lit = false;
    for (auto& lamp : post->_signals) lit = lit || lamp->ActiveSelf();
    EXPECT_TRUE(lit) << "a lamp of the crossing is lit";
    const Vector3 barrierNow = Engine::Math::ToEulerDegrees(barrier->GetTransform().LocalRotation());
    EXPECT_GT(glm::length(barrierNow - barrierUp), 30.0f) << "the barrier has swung";

    // The next run starts with the train back home and the crossing idle.
    manager->Restart(false, true);
    Frames(5);
    EXPECT_FALSE(train->IsRunning());
    EXPECT_FALSE(train->LaunchedThisRun());
    EXPECT_LT(glm::length(train->GetTransform().Position() - trainStart), 0.01f);
    EXPECT_FALSE(post->IsBlinking());
}

// On level 7 the crossing lies just after a kicker: the rider reaches its trigger in the air.
TEST_F(ComposedWorld, ARiderFlyingOverTheRailwayTriggerStillStartsTheTrain) {
    Launch();
    LoadLevel("level_7");
    Engine::Scene* level = Level("level_7");
    ASSERT_NE(level, nullptr);
    auto* trigger = level->Find("RailwayTrigger");
    auto* crossing = level->FindComponent<Train::RailCrossController>();
    ASSERT_TRUE(trigger && crossing);
    Train::TrainController* train = crossing->_trainController.Get();
    ASSERT_NE(train, nullptr);
    LaunchRider();
    const Vector3 at = trigger->GetTransform().Position();
    auto* box = trigger->GetComponent<Engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    const float snow = at.y - box->Size().y / 2 + 2; // the box reaches 2 m into the snow
    PushRiderAt({at.x, snow + 20, at.z}, 6, 15);
    EXPECT_TRUE(FramesUntil([&] { return train->IsRunning(); }, 90)) << "a rider 20 m above the snow passed the trigger unseen";
}

// The best distance's flag stands where the stored best is; riding through it tells the tasks,
// once a run: a "touch_flag" task made by the game's own kinds counts it.
TEST_F(ComposedWorld, TheRiderPassingTheBestScoreFlagCountsATouchTheFlagTaskOnceARun) {
    Launch();
    LoadLevel("level_1");
    const Vector3 best(1, GroundAt(1, 120), 120);
    LocalStorage::SetVector3("best_score_position", best);
    manager->Restart(false, false);
    Frames(10);
    Engine::Scene* game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
    auto* gate = game->FindComponent<HighscoreFlagTrigger>(true);
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(gate->GetGameObject().ActiveInHierarchy()) << "the flag is shown at the stored best";
    EXPECT_LT(glm::length(gate->GetTransform().Position() - best), 0.01f);
    auto* flag = game->FindComponent<FlagAnimation>(true);
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->GetGameObject().ActiveInHierarchy());

    using namespace Runtime::Features::Quests;
    TaskProgress progress("touch_flag", 4);
    std::unique_ptr<Task> task;
    ASSERT_TRUE(container->Resolve<TaskFactory>().Create({"touch_flag", "touch_flag", "", "touch_flag", 4, nullptr, {}},
                                                         &progress, task));
    task->Start();
    int touches = 0;
    Engine::Connection heard = EventBus<TouchTheFlagEvent>::Register(&touches, [&touches] { ++touches; });

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        LaunchRider();
        // Through the gate, past the flag's pole, and back again: once a run all the same.
        PushRiderAt(best + Vector3(-1, 0.8f, 0), 5, 12);
        ASSERT_TRUE(FramesUntil([&] { return touches == run + 1; }, 90)) << "the gate never saw the rider";
        PushRiderAt(best + Vector3(-1, 0.8f, 0), 5, 12);
        Frames(60);
        EXPECT_EQ(touches, run + 1);
        EXPECT_FLOAT_EQ(progress.Value(), static_cast<float>(run + 1));
        manager->Restart(false, true);
        ASSERT_TRUE(FramesUntil([&] { return manager->GetGameState() == GameState::Menu; }, 120));
        Frames(30);
    }
    task->Dispose();
}

// The ice hint in the running game: for a player who has not seen it yet, the rider's first
// touch of ice (the packed track is partly ice) slows the game to a tenth and shows the hint;
// its close gives the game its speed back, and it never comes again.
TEST_F(ComposedWorld, TheFirstTouchOfIceSlowsTheGameWhileTheHintShows) {
    Launch([] { LocalStorage::SetBool("ice_tutor", false); });
    ASSERT_TRUE(FramesUntil([&] { return runtime.GetTime().TimeScale() < 0.2f; }, 600)) << "the game never slowed on the ice";
    EXPECT_GT(manager->GetPlayerController()->IceFactor(), 0.1f);
    EXPECT_TRUE(LocalStorage::GetBool("ice_tutor", false));
    Engine::Scene* game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
    Engine::GameObject* hint = game->Find("UI/Safe/Popups/IceHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->ActiveInHierarchy());
    TutorialManagerLegacy::Continue();
    Frames(1);
    EXPECT_FLOAT_EQ(runtime.GetTime().TimeScale(), 1.0f);
    Frames(120);
    EXPECT_FLOAT_EQ(runtime.GetTime().TimeScale(), 1.0f) << "shown once";
}

} // namespace
