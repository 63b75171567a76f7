// A claimer killed at random moments must pay every claimed task exactly once: the gems held are
// always three for each round the record has moved past plus three for a claimed current task.
#include "game/shell/events/LevelEvents.h"
#include "game/shell/storage/Binary.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/tasks/TasksManager.h"

#include "economy/KillRound.h"
#include "TasksTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <unistd.h>

using namespace TasksTest;
using nlohmann::json;

namespace {

constexpr int Rounds = 400;
constexpr int GemsPerTask = 3;

json Document() {
    json tasks = json::array(), rounds = json::array();
    for (int i = 0; i < Rounds; ++i) {
        const std::string id = "t" + std::to_string(i);
        tasks.push_back({{"Id", id}, {"Description", ""}, {"TaskType", i % 2 ? "ramp_jumps" : "touch_flag"}, {"SatisfyValue", 1},
                         {"RewardId", "gems"}, {"RewardCount", std::to_string(GemsPerTask)}, {"Condition", ""}});
        rounds.push_back({{"Day", 1}, {"TaskIds", {id}}, {"RoundRewardId", "coins"}, {"RoundRewardCount", 0}});
    }
    return {{"Tasks", tasks}, {"Rounds", rounds}};
}

struct Game {
    Wallet wallet;
    FakeFeeds feeds;
    TaskFactory factory{feeds};
    FakeGrant grant;
    Chests chests;
    Levels levels;
    DailyResetClock resetClock;
    json document = Document();
    DailyTasksConfig config{[this] { return &document; }, [this] { return &document; }};
    TasksManager manager{levels, resetClock, config, wallet.currencies, factory, grant, chests, nullptr, {}};
    Game() {
        RegisterTaskKinds(factory);
        manager.Initialize();
    }
};

void Open(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
    Binary::SetDefaultPath(folder / "saves");
}

[[noreturn]] void ClaimerLoop(const std::filesystem::path& folder, int ackFd) {
    Open(folder);
    Game game;
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = 1;; ++n) {
        auto* task = game.manager.CurrentTasks().empty() ? nullptr : game.manager.CurrentTasks().front();
        if (task && task->progress.State() == TaskState::Completed) game.manager.ClaimTask(*task);
        else if (task && task->definition.type == "ramp_jumps") EventBus<RampJumpedEvent>::Raise({});
        else EventBus<TouchTheFlagEvent>::Raise({});
        game.manager.RefreshPass();
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

} // namespace

TEST(TaskClaimKillTest, EveryClaimIsPaidExactlyOnce) {
    UseUtcZone();
    ShellTest::FakeClock clock(Utc(2026, 3, 10, 12));
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 40;
    std::mt19937 random(2026);
    int progressed = 0, lastRound = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 4, 3000, [&](int ackFd) { ClaimerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "claimer ended by itself in round " << round;
        if (killed.lastStep > 0) ++progressed;
        Open(dir.Path());
        {
            Game game;
            const auto& tasks = game.manager.CurrentTasks();
            ASSERT_EQ(tasks.size(), 1u);
            const int claimedNow = tasks.front()->IsCollected() ? 1 : 0;
            ASSERT_EQ(game.wallet.gems.Value(), GemsPerTask * (game.manager.DayRoundIndex() + claimedNow)) << "round " << round;
            lastRound = game.manager.DayRoundIndex();
            game.manager.Dispose();
        }
        PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    EXPECT_GT(progressed, rounds / 2);
    EXPECT_GT(lastRound, rounds / 2); // the claims went on across the kills
}
