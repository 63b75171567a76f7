// The task kinds that the ride feeds, each counted when its real producer acts in a real run of a
// shipped level: kind → what the rider does; and the daily rounds' own trick and crash tasks. The other kinds of the shipped task data are checked
// with their producers in ShippedDataJoinsTests.
#include "engine/core/GameObject.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/tasks/TaskKinds.h"
#include "game/tasks/TasksManager.h"
#include "game/world/Boosters.h"
#include "game/world/snowballs/CollisionFx.h"
#include "game/run/player/PlayerController.h"
#include "ComposedWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace {

using namespace Frostmere;
using CompositionTest::ComposedWorld;
using Engine::Vector3;
namespace Quests = Runtime::Features::Quests;

class RideTaskKinds : public ComposedWorld {
protected:
    Vector3 At(const char* level, const char* path) {
        Engine::GameObject* object = Level(level)->Find(path);
        EXPECT_NE(object, nullptr) << path << " on " << level;
        return object ? object->GetTransform().Position() : Vector3(0);
    }
    // The rider flying off the slope high and fast: a long airborne phase.
    void Jump(float z) {
        const Vector3 ground(0, GroundAt(0, z), z);
        PushRiderAt(ground + Vector3(0, 8, 0), 0, 14);
        Frames(4 * 60);
    }
    // Off the snow of level 1 upwards, fast enough for a long predicted flight, until `done`;
    // half the take-offs get a trick, so a few of them.
    void TakeOffForTricks(const std::function<bool()>& done) {
        auto* rider = manager->GetPlayerController();
        for (int i = 0; i < 8 && !done(); ++i) {
            PushRiderAt(Vector3(0, GroundAt(0, 30) + 0.4f, 30), 0, 8);
            ASSERT_TRUE(FramesUntil([&] { return rider->IsGrounded(); }, 120));
            rider->Rigidbody()->SetVelocity({0, 16, 6});
            Frames(5 * 60);
        }
    }
    // Side-on into a tree at level 4's track edge: the rider goes down and slides on.
    void CrashIntoATree() {
        const Vector3 tree = At("level_4", "EdgeTrees/Tree_1");
        const float side = tree.x > 0 ? -1.0f : 1.0f;
        Engine::Rigidbody* body = manager->GetPlayerController()->Rigidbody();
        body->MovePosition(tree + Vector3(side * 3, 0.6f, -1));
        body->SetVelocity({-side * 12, 0, 6});
        Frames(3 * 60);
    }
};

TEST_F(RideTaskKinds, EveryRideKindOfTheShippedTaskDataIsCountedByWhatTheRiderDoes) {
    Launch();
    Vector3 bestFlag(0);
    const Quests::TaskProgress* current = nullptr;
    const auto counted = [&current] { return current ? current->Value() : 0.0f; };
    struct Producer {
        const char* level;
        std::function<void()> act; // in a launched run
        std::function<void()> prepare = {}; // before the launch
    };
    const std::map<std::string, Producer> producers = {
        {"sling_shot", {"level_1", [] {}}},
        {"sled_distance", {"level_1", [&] { Frames(90); }}},
        {"speed", {"level_1", [&] { Frames(30); }}},
        {"collect_coins",
         {"level_1",
          [&] {
              PushRiderAt(At("level_1", "Pickups/Coin_1") - Vector3(0, 0.8f, 0), 3, 10);
              Frames(60);
          }}},
        {"ramp_jumps",
         {"level_1",
          [&] {
              auto* ramp = Level("level_1")->FindComponent<RampBooster>(true);
              ASSERT_NE(ramp, nullptr) << "level 1 has a ramp";
              PushRiderAt(ramp->GetTransform().Position() + Vector3(0, 0.5f, 0), 14, 16);
              Frames(120);
          }}},
        {"airtime", {"level_1", [&] { Jump(60); }}},
        {"air_tricks", {"level_1", [&] { TakeOffForTricks([&] { return counted() > 0; }); }}},
        {"crash_distance", {"level_4", [&] { CrashIntoATree(); }}},
        {"rocket_use",
         {"level_2",
          [&] {
              PushRiderAt(At("level_2", "Pickups/Booster_1") - Vector3(0, 0.8f, 0), 3, 10);
              Frames(30);
          }}},
        {"complete_levels",
         {"level_1",
          [&] {
              PushRiderAt(At("level_1", "Level/Finish") + Vector3(0, 0.8f, 0), 8, 14);
              Frames(90);
          }}},
        {"touch_flag",
         {"level_1",
          [&] {
              PushRiderAt(bestFlag + Vector3(-1, 0.8f, 0), 5, 12);
              Frames(60);
          },
          [&] {
              // The best distance's flag stands where the stored best is: where an earlier run
              // of the table planted it, or where it is stored before the level's first.
              bestFlag = LocalStorage::GetVector3("best_score_position");
              if (glm::length(bestFlag) < 0.1f) {
                  const float z = At("level_1", "Level/Finish").z - 100;
                  bestFlag = Vector3(1, GroundAt(1, z), z);
                  LocalStorage::SetVector3("best_score_position", bestFlag);
              }
              manager->Restart(false, false);
              Frames(10);
          }}},
    };

    // The kinds the shipped daily and weekly data use.
    auto& daily = container->Resolve<Quests::TasksManager>();
    std::set<std::string> used;
    for (const auto& [id, definition] : daily.Definitions()) used.insert(definition.type);
    std::ifstream weeklyFile(std::filesystem::path(BRINDLE_SOURCE_DIR) / "content" / "data" / "WeeklyTasks.json");
    const auto weekly = nlohmann::json::parse(weeklyFile);
    for (const auto& day : weekly.at("Days"))
        for (const auto& task : day.at("Tasks")) used.insert(task.at("Type").get<std::string>());

    for (const auto& [kind, producer] : producers) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(used.count(kind)) << "not a kind of the shipped task data any more";
        LoadLevel(producer.level);
        // The shipped definition of the kind where the daily data has one; a weekly-only kind by its own rules.
        Quests::TaskDefinition definition{kind, kind, "", kind, 1000000, nullptr, {}};
        for (const auto& [id, d] : daily.Definitions())
            if (d.type == kind) definition = d;
        definition.satisfyValue = 1000000;
        Quests::TaskProgress progress(kind + "_check", 1e9f);
        current = &progress;
        std::unique_ptr<Quests::Task> task;
        ASSERT_TRUE(container->Resolve<Quests::TaskFactory>().Create(definition, &progress, task));
        task->Start();
        if (producer.prepare) producer.prepare();
        LaunchRider();
        producer.act();
        EXPECT_GT(progress.Value(), 0) << "\"" << kind << "\" was not counted";
        task->Dispose();
        current = nullptr;
        manager->Restart(false, true);
        ASSERT_TRUE(FramesUntil([&] { return manager->GetGameState() == GameState::Menu; }, 300));
        Frames(10);
    }
}

// The daily tasks manager's own rounds of the shipped data, days moved on by the device clock: the
// third day's crash task and the fourth day's trick task each count a real ride; the tree the
// rider hits puffs once a run.
class RideTaskRounds : public RideTaskKinds {
protected:
    std::shared_ptr<DateTime> now = std::make_shared<DateTime>(DateTime::FromParts(2026, 3, 10, 10, 0, 0, 0, DateTimeKind::Utc));
    void SetUp() override {
        DeviceClock::SetSource([now = now] { return *now; });
    }
    void TearDown() override {
        RideTaskKinds::TearDown();
        DeviceClock::SetSource({});
    }
    void NextDay(Quests::TasksManager& daily) {
        *now = now->AddDays(1);
        const int before = daily.DayIndex();
        ASSERT_TRUE(FramesUntil([&] { return daily.DayIndex() != before; }, 180)) << "the day never moved on";
    }
    Quests::Task* Current(Quests::TasksManager& daily, const std::string& kind) {
        for (Quests::Task* task : daily.CurrentTasks())
            if (task->definition.type == kind) return task;
        return nullptr;
    }
    void BackToTheMenu() {
        manager->Restart(false, true);
        ASSERT_TRUE(FramesUntil([&] { return manager->GetGameState() == GameState::Menu; }, 300));
        Frames(10);
    }
};

TEST_F(RideTaskRounds, TheShippedRoundsTrickAndCrashTasksCountARealRide) {
    Launch();
    auto& daily = container->Resolve<Quests::TasksManager>();
    ASSERT_TRUE(daily.IsReady());
    ASSERT_EQ(daily.DayIndex(), 0);
    NextDay(daily);
    NextDay(daily);
    ASSERT_EQ(daily.DayIndex(), 2);
    // A level change rebuilds the round's tasks, so a task is looked up afresh at each read.
    const auto task = [&](const char* kind) { return Current(daily, kind); };
    ASSERT_NE(task("crash_distance"), nullptr) << "the third day's first round has no crash task";
    LoadLevel("level_4");
    using Runtime::Features::LevelsDesign::Misc::Environment::TreeCollisionFx;
    Engine::GameObject* tree = Level("level_4")->Find("EdgeTrees/Tree_1");
    ASSERT_NE(tree, nullptr);
    auto* puff = tree->GetComponent<TreeCollisionFx>();
    ASSERT_NE(puff, nullptr) << "the edge tree has no hit effect";
    LaunchRider();
    CrashIntoATree();
    ASSERT_NE(task("crash_distance"), nullptr);
    EXPECT_GT(task("crash_distance")->progress.Value(), 0) << "the crash slid no metres into the round's task";
    EXPECT_TRUE(puff->_isPlayed) << "the trunk hit shook nothing out of the tree";
    BackToTheMenu();
    EXPECT_FALSE(puff->_isPlayed) << "the tree's effect is not ready for the next run";

    NextDay(daily);
    ASSERT_NE(task("air_tricks"), nullptr) << "the fourth day's first round has no trick task";
    LoadLevel("level_1");
    LaunchRider();
    const auto tricksDone = [&] {
        const Quests::Task* tricks = task("air_tricks");
        return tricks && tricks->progress.Value() >= static_cast<float>(tricks->definition.satisfyValue);
    };
    TakeOffForTricks(tricksDone);
    EXPECT_TRUE(tricksDone()) << "the tricks did not finish the round's task";
    ASSERT_NE(task("air_tricks"), nullptr);
    EXPECT_TRUE(task("air_tricks")->IsCompleted());
    BackToTheMenu();
}

} // namespace
