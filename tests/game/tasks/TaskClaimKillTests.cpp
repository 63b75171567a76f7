// Claimers killed at random moments must pay every claimed task exactly once. Daily: the gems
// held are three for each round the record has moved past plus three for a claimed current task.
// Weekly: the weekly currency and the milestone points are seven for each claimed task.
#include "game/shell/events/LevelEvents.h"
#include "game/shell/storage/Binary.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/events/RunEvents.h"
#include "game/tasks/TasksManager.h"
#include "game/tasks/WeeklyTasksController.h"

#include "economy/KillRound.h"
#include "TasksTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <unistd.h>

using namespace TasksTest;
using nlohmann::json;

namespace {

// Each round holds a single task, so this is the number of tasks as well as of rounds. It must
// stay well above half the kill count a test runs with, because the closing checks want a round
// index past that half: 40 kills ask for an index of at least 21.
constexpr int Rounds = 400;
constexpr int GemsPerTask = 3;

// Builds the daily table: round i holds only task "t<i>". Even tasks wait for the flag event and
// odd ones for the ramp event, so t0 needs a touch, t1 a jump, t2 a touch again, and a claimer has
// to look at the current type before it raises anything. All rounds belong to day 1, so the record
// can move through them without a change of date.
json Document(int roundReward = 0) {
    json tasks = json::array(), rounds = json::array();
    for (int i = 0; i < Rounds; ++i) {
        const std::string id = "t" + std::to_string(i);
        // The reward count is given as text, while the round reward's count below is a plain
        // number.
        tasks.push_back({{"Id", id},
                         {"Description", ""},
                         {"TaskType", i % 2 ? "ramp_jumps" : "touch_flag"},
                         {"SatisfyValue", 1},
                         {"RewardId", "gems"},
                         {"RewardCount", std::to_string(GemsPerTask)},
                         {"Condition", ""}});
        rounds.push_back({{"Day", 1}, {"TaskIds", {id}}, {"RoundRewardId", "coins"}, {"RoundRewardCount", roundReward}});
    }
    return {{"Tasks", tasks}, {"Rounds", rounds}};
}

// A whole daily setup over whatever store is open, so Open must run first. The members stand in
// order of need: the factory takes the feeds, the config reads the document, and the manager takes
// nearly all of them, which is why it comes last and is destroyed first. The config's lambdas hold
// this object's address, so a Game must stay where it was built.
struct Game {
    explicit Game(int roundReward = 0) : document(Document(roundReward)) {
        // The kinds go into the factory before the manager starts, so that they are known by the
        // time it needs tasks built.
        RegisterTaskKinds(factory);
        manager.Initialize();
    }
    Wallet wallet;
    FakeFeeds feeds;
    TaskFactory factory{feeds};
    FakeGrant grant;
    Chests chests;
    Levels levels;
    DailyResetClock resetClock;
    json document;
    DailyTasksConfig config{[this] { return &document; }, [this] { return &document; }};
    TasksManager manager{levels, resetClock, config, wallet.currencies, factory, grant, chests, nullptr, {}};
};

// Points both stores at one folder. The claimer and the checking test call it with the same
// folder, which is how the test gets to see what a killed claimer left behind.
void Open(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
    Binary::SetDefaultPath(folder / "saves");
}

// Runs as a process of its own until it is killed. It has no normal end: the only way out is a
// failed write, which leaves through _exit, without destructors or exit handlers that could store
// anything more. The round reward must be the one the checking Game is built with.
[[noreturn]] void ClaimerLoop(const std::filesystem::path& folder, int ackFd, int roundReward = 0) {
    Open(folder);
    Game game(roundReward);
    const char ready = 'r';
    // The ready byte goes out only after the Game is built, so loading the stored state is already
    // over when the steps begin.
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    // Steps count from one, which lets the tests read a last step above zero as work done.
    for (std::int64_t n = 1;; ++n) {
        // Fetched anew in each step, as a claim or a refresh may have put another task in its
        // place. With no current task the pointer is null, and the chain below falls through to
        // raising a flag event.
        auto* task = game.manager.CurrentTasks().empty() ? nullptr : game.manager.CurrentTasks().front();
        // The order of the conditions matters: ReceiveRoundReward acts, so it is reached only when
        // the tasks are collected and a reward exists, and the sequence is finished only if it
        // returned true. If one of them is false, the same step goes on to the task branches.
        if (game.manager.AreTasksRewardsCollected() && game.manager.HasRoundReward() && game.manager.ReceiveRoundReward())
            game.manager.FinishRoundRewardSequence();
        else if (task && task->progress.State() == TaskState::Completed) game.manager.ClaimTask(*task);
        else if (task && task->definition.type == "ramp_jumps") EventBus<RampJumpedEvent>::Raise({});
        else EventBus<TouchTheFlagEvent>::Raise({});
        // Runs after every branch, so a step is one action together with the refresh that follows
        // it.
        game.manager.RefreshPass();
        // The number is sent after the work. A kill between the two leaves a step that is stored
        // but not reported, so the tests compare stored values with each other and never with the
        // last step.
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

} // namespace

TEST(TaskClaimKillTest, EveryClaimIsPaidExactlyOnce) {
    UseUtcZone();
    // Noon keeps the date twelve hours away from midnight on both sides, so the daily reset stays
    // out of the count.
    ShellTest::FakeClock clock(Utc(2026, 3, 10, 12));
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    // Without the variable 40 rounds run. Text that is no number, zero and negative values all end
    // up as one round, since atoi gives 0 for such text and max lifts it to 1.
    const int rounds = env ? std::max(1, std::atoi(env)) : 40;
    // A fixed seed repeats the same random draws in each run, though where a kill lands in the
    // claimer's work still depends on timing.
    std::mt19937 random(2026);
    int progressed = 0, lastRound = 0;
    for (int round = 1; round <= rounds; ++round) {
        // The folder is shared by all rounds, so each claimer carries on from the state the one
        // before it was killed in, and the totals keep growing.
        const auto killed = EconomyTest::KillRound(random, 4, 3000, [&](int ackFd) { ClaimerLoop(dir.Path(), ackFd); });
        // A claimer that stopped through a failed write or a crash was not interrupted by the
        // kill, so its round would prove nothing.
        ASSERT_TRUE(killed.killed) << "claimer ended by itself in round " << round;
        if (killed.lastStep > 0) ++progressed;
        Open(dir.Path());
        {
            // A fresh Game knows only what reached the store. The inner block destroys it before
            // the store is released below.
            Game game;
            const auto& tasks = game.manager.CurrentTasks();
            ASSERT_EQ(tasks.size(), 1u);
            // The claim may be stored while the record still stands on the same round, so a
            // collected current task counts as one more payment.
            const int claimedNow = tasks.front()->IsCollected() ? 1 : 0;
            // With a round index of 12 and the current task claimed, the wallet must hold 3 * (12
            // + 1) = 39 gems. 36 would be a claim marked without its payment, 42 a payment made
            // twice.
            ASSERT_EQ(game.wallet.gems.Value(), GemsPerTask * (game.manager.DayRoundIndex() + claimedNow)) << "round " << round;
            lastRound = game.manager.DayRoundIndex();
            game.manager.Dispose();
        }
        // Done in this order after each check: the manager is disposed, the sessions end while the
        // store is still set, and then the store is let go, before the next claimer opens the same
        // files.
        PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    // Guards against a test that passes because each kill came before the first step: of 40
    // rounds, at least 21 must have finished one.
    EXPECT_GT(progressed, rounds / 2);
    EXPECT_GT(lastRound, rounds / 2); // the claims went on across the kills
}

// With a round reward: the coins held are five for each round moved past plus five when the
// current round's reward is taken, whatever moment the kill came at.
TEST(TaskClaimKillTest, EveryRoundRewardIsPaidExactlyOnce) {
    UseUtcZone();
    ShellTest::FakeClock clock(Utc(2026, 3, 10, 12));
    TestSupport::TempDir dir;
    // Goes to both the claimer and the checking Game, which must read the same document for the
    // sums to hold.
    constexpr int CoinsPerRound = 5;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 40;
    std::mt19937 random(2027);
    int progressed = 0, lastRound = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 4, 3000,
                                                   [&](int ackFd) { ClaimerLoop(dir.Path(), ackFd, CoinsPerRound); });
        ASSERT_TRUE(killed.killed) << "claimer ended by itself in round " << round;
        if (killed.lastStep > 0) ++progressed;
        Open(dir.Path());
        {
            Game game(CoinsPerRound);
            const auto& tasks = game.manager.CurrentTasks();
            ASSERT_EQ(tasks.size(), 1u);
            const int claimedNow = tasks.front()->IsCollected() ? 1 : 0;
            const int rewardNow = game.manager.IsRoundRewardCollected() ? 1 : 0;
            // Read before the checks, as both sums below are built on it.
            lastRound = game.manager.DayRoundIndex();
            ASSERT_EQ(game.wallet.gems.Value(), GemsPerTask * (lastRound + claimedNow)) << "round " << round;
            // Say the kill came after the claim in round 8 but before its round reward: the gems
            // must be 3 * (8 + 1) = 27 and the coins 5 * (8 + 0) = 40.
            ASSERT_EQ(game.wallet.coins.Value(), CoinsPerRound * (lastRound + rewardNow)) << "round " << round;
            // Of the four combinations only a reward taken with an unclaimed task fails here. The
            // sums alone would let it pass, since each of them counts its own mark.
            ASSERT_LE(rewardNow, claimedNow) << "a round reward before its task's claim";
            game.manager.Dispose();
        }
        PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    EXPECT_GT(progressed, rounds / 2);
    EXPECT_GT(lastRound, rounds / 2);
}

namespace {

// Also the number of milestones in MilestoneBoard. Without a reset the claimed tasks can't exceed
// it, so it must stay above half the kill count.
constexpr int WeeklyEntries = 300;
constexpr int PointsPerTask = 7;

// Puts all the tasks on day 0 with no level needed, so they are open from the start of the week.
// They share one type, so the claimers have a single event to raise. The extra pair of braces
// around the day makes the list an array of one object.
json WeeklyDocument(int entries = WeeklyEntries) {
    json tasks = json::array();
    for (int i = 0; i < entries; ++i)
        tasks.push_back({{"Id", "t" + std::to_string(i)},
                         {"Type", "touch_flag"},
                         {"Description", ""},
                         {"SatisfyValue", 1},
                         {"CurrencyReward", PointsPerTask},
                         {"Condition", ""}});
    return {{"Enabled", true},
            {"MinLevelToUnlock", 0},
            {"Milestones", json::array()},
            {"Days", {{{"DayIndex", 0}, {"Tasks", tasks}}}}};
}

// Fills the controller's need for a queue and drops what it is given. The milestone test counts
// through a queue of its own, handed straight to the claim.
struct NoQueue final : Frostmere::Runtime::Features::LiveOps::WeeklyTasks::IMilestoneRewardQueue {
    void Queue(const Frostmere::Runtime::Features::Rewards::LiveOpsReward&,
               const Frostmere::Runtime::Features::Rewards::RewardTransactionInfo&) override {}
    void ShowQueued() override {}
};

// The weekly counterpart of Game, with the same rules: the store is open before it is built, the
// members are declared in order of need, and it is not moved, since the config keeps the address
// of the points and of this object.
struct Board {
    Currency points{"_weekly_points", "WeeklyPoints"};
    FakeFeeds feeds;
    TaskFactory factory{feeds};
    FakeGrant grant;
    Levels levels;
    UtcClock time;
    json document = WeeklyDocument();
    Frostmere::Runtime::Features::LiveOps::WeeklyTasks::WeeklyTasksConfig config{&points, [this] { return &document; },
                                                                                 [this] { return &document; }};
    Frostmere::Runtime::Features::LiveOps::WeeklyTasks::WeeklyTasksBinaryStorage storage;
    NoQueue queue;
    Frostmere::Runtime::Features::LiveOps::WeeklyTasks::WeeklyTasksService service{config, storage, levels, time, factory, grant};
    Frostmere::Runtime::Features::LiveOps::WeeklyTasks::WeeklyTasksController controller{
        config, service, queue, nullptr, levels, time, [] { return GameState::Menu; }};
    // The document passed in replaces the member's default before the config can read it. A
    // checker must pass the same kind of document as its claimer, or the stored claims would be
    // read against other tasks.
    explicit Board(json board = WeeklyDocument()) : document(std::move(board)) {
        RegisterTaskKinds(factory);
        controller.Initialize();
        controller.Start();
    }
    // Counts the claims of the week the board shows now; those from before a reset are not in it.
    int Collected() const {
        int n = 0;
        for (const auto* task : service.GetAllTasks()) n += task->IsCollected();
        return n;
    }
};

// With `resetAfter`, the week starts again (same bounds, a new cycle) once that many are claimed.
[[noreturn]] void WeeklyClaimerLoop(const std::filesystem::path& folder, int ackFd, int resetAfter = 0) {
    Open(folder);
    // Six tasks are enough with a reset, as the board starts again before they run out.
    Board board(resetAfter > 0 ? WeeklyDocument(6) : WeeklyDocument());
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = 1;; ++n) {
        // Taken anew in each step and not used after a reset, which may leave the old task
        // pointers stale.
        auto completed = board.service.GetUnclaimedCompletedTasks();
        // Tested before the claims, so with a limit of 2 a third claim never comes ahead of the
        // reset. Once all tasks of a board without resets are claimed, the loop just keeps raising
        // events until the kill.
        if (resetAfter > 0 && board.Collected() >= resetAfter)
            board.service.ResetForNewWeek(board.service.WeekStartTicks(), board.service.WeekEndTicks());
        else if (completed.empty()) EventBus<TouchTheFlagEvent>::Raise({});
        else board.service.ClaimTask(completed.front());
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

} // namespace

TEST(TaskClaimKillTest, EveryWeeklyClaimPaysItsPointsExactlyOnce) {
    UseUtcZone();
    ShellTest::FakeClock clock(Utc(2026, 3, 9, 12)); // a Monday
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 40;
    std::mt19937 random(7);
    int progressed = 0, collected = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 4, 3000, [&](int ackFd) { WeeklyClaimerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "claimer ended by itself in round " << round;
        if (killed.lastStep > 0) ++progressed;
        Open(dir.Path());
        {
            Board board;
            collected = board.Collected();
            // The currency and the service's own points are two separate values that one claim
            // must raise together. With 10 tasks collected, both have to read 70.
            ASSERT_EQ(board.points.Value(), PointsPerTask * collected) << "round " << round;
            ASSERT_EQ(board.service.WeeklyPoints(), PointsPerTask * collected) << "round " << round;
            board.controller.Dispose();
        }
        PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    EXPECT_GT(progressed, rounds / 2);
    // Nothing resets this board, so the last count is the sum over all the kills: 40 rounds must
    // leave at least 21 claims.
    EXPECT_GT(collected, rounds / 2);
}

// A new week zeroes the points and starts the board again in one step: killed at any moment, the
// points match the claims of the week the board shows.
TEST(TaskClaimKillTest, ANewWeekIsOneStepWithItsZeroedPoints) {
    UseUtcZone();
    ShellTest::FakeClock clock(Utc(2026, 3, 9, 12)); // a Monday
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 40;
    std::mt19937 random(11);
    int cycle = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 4, 3000, [&](int ackFd) { WeeklyClaimerLoop(dir.Path(), ackFd, 2); });
        ASSERT_TRUE(killed.killed) << "claimer ended by itself in round " << round;
        Open(dir.Path());
        {
            // Six tasks again, to match what the claimer uses when it resets.
            Board board(WeeklyDocument(6));
            const int collected = board.Collected();
            // At most two tasks are collected here, so the points can be 0, 7 or 14. A balance of
            // 14 with nothing collected would mean the board was restarted and its points were
            // left standing.
            ASSERT_EQ(board.points.Value(), PointsPerTask * collected) << "round " << round;
            ASSERT_EQ(board.service.WeeklyPoints(), PointsPerTask * collected) << "round " << round;
            cycle = board.service.WeekCycleNumber();
            board.controller.Dispose();
        }
        PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    EXPECT_GT(cycle, 2) << "the weeks went on across the kills";
}

namespace {

// Both counters live in LocalStorage, beside the game's own values, so they survive the kill and
// can be compared with the stored claims.
constexpr const char* StandInKey = "kill_stand_in_chests";
constexpr const char* QueuedKey = "kill_queued_milestones";

// A claim that pays a stand-in reward (the reserve chest of a row) does so in the claim's step.
[[noreturn]] void StandInClaimerLoop(const std::filesystem::path& folder, int ackFd) {
    Open(folder);
    Game game;
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = 1;; ++n) {
        auto* task = game.manager.CurrentTasks().empty() ? nullptr : game.manager.CurrentTasks().front();
        // The default Game has a round reward count of zero, so this loop has no branch for one.
        if (task && task->progress.State() == TaskState::Completed)
            game.manager.ClaimTask(*task, nullptr, [] {
                // Runs inside the claim, so the raised counter has to be stored together with the
                // claim mark. A key not yet written counts as 0.
                LocalStorage::SetInt(StandInKey, LocalStorage::GetInt(StandInKey, 0) + 1);
                return true;
            });
        else if (task && task->definition.type == "ramp_jumps") EventBus<RampJumpedEvent>::Raise({});
        else EventBus<TouchTheFlagEvent>::Raise({});
        game.manager.RefreshPass();
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

// The milestone track's claim: the tier's group goes to the stored queue with the claim mark.
struct CountingQueue final : Frostmere::Runtime::Features::LiveOps::WeeklyTasks::IMilestoneRewardQueue {
    void Queue(const Frostmere::Runtime::Features::Rewards::LiveOpsReward&,
               const Frostmere::Runtime::Features::Rewards::RewardTransactionInfo&) override {
        // Counts the calls and ignores the reward, as the test only needs to know how often a tier
        // was queued.
        LocalStorage::SetInt(QueuedKey, LocalStorage::GetInt(QueuedKey, 0) + 1);
    }
    void ShowQueued() override {}
};

// Gives each claimed task a milestone of its own: the thresholds are 7, 14, 21 and so on up to
// 2100, the total of all 300 tasks. The milestone at index i is reached with claim i + 1.
json MilestoneBoard() {
    json document = WeeklyDocument();
    json milestones = json::array();
    for (int i = 1; i <= WeeklyEntries; ++i)
        milestones.push_back({{"Threshold", PointsPerTask * i},
                              {"Reward",
                               {{"Presentation", 0},
                                {"ChestType", 0},
                                {"Rewards", {{{"Type", 1}, {"Amount", 5}, {"Percentage", 0}, {"ChestType", 0}}}}}}});
    document["Milestones"] = milestones;
    return document;
}

// Walks the indices from 0 to 299, so it fits only a board made by MilestoneBoard.
int ClaimedMilestones(Board& board) {
    int n = 0;
    for (int i = 0; i < WeeklyEntries; ++i) n += board.service.IsMilestoneClaimed(i);
    return n;
}

[[noreturn]] void MilestoneClaimerLoop(const std::filesystem::path& folder, int ackFd) {
    Open(folder);
    Board board(MilestoneBoard());
    CountingQueue queue;
    // One transaction serves all tiers, since the counting queue doesn't look at it.
    const Frostmere::Runtime::Features::Rewards::RewardTransactionInfo transaction("weekly_tasks_milestone", "weekly_tasks_popup",
                                                                                   "milestone_tier_0", "Weekly Tasks Milestone");
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = 1;; ++n) {
        auto completed = board.service.GetUnclaimedCompletedTasks();
        auto reached = board.service.GetUnclaimedMilestoneIndices();
        Frostmere::Runtime::Features::Rewards::LiveOpsReward reward;
        // A reached milestone goes ahead of the next task claim. The result is not looked at: a
        // milestone that was not claimed stays in the list and comes up again in the next step.
        if (!reached.empty()) board.service.TryClaimMilestone(reached.front(), reward, &queue, &transaction);
        else if (completed.empty()) EventBus<TouchTheFlagEvent>::Raise({});
        else board.service.ClaimTask(completed.front());
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

} // namespace

TEST(TaskClaimKillTest, AStandInRewardIsPaidWithItsClaimExactlyOnce) {
    UseUtcZone();
    ShellTest::FakeClock clock(Utc(2026, 3, 10, 12));
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 30;
    std::mt19937 random(11);
    int lastRound = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 4, 3000, [&](int ackFd) { StandInClaimerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "claimer ended by itself in round " << round;
        Open(dir.Path());
        {
            Game game;
            const auto& tasks = game.manager.CurrentTasks();
            ASSERT_EQ(tasks.size(), 1u);
            const int claimedNow = tasks.front()->IsCollected() ? 1 : 0;
            // With a round index of 9 and the current task claimed, the counter must read 10.
            ASSERT_EQ(LocalStorage::GetInt(StandInKey, 0), game.manager.DayRoundIndex() + claimedNow) << "round " << round;
            ASSERT_EQ(game.wallet.gems.Value(), 0) << "the task's own reward was paid as well";
            lastRound = game.manager.DayRoundIndex();
            game.manager.Dispose();
        }
        PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    EXPECT_GT(lastRound, rounds / 2);
}

TEST(TaskClaimKillTest, EveryClaimedMilestoneIsQueuedExactlyOnce) {
    UseUtcZone();
    ShellTest::FakeClock clock(Utc(2026, 3, 9, 12)); // a Monday
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 30;
    std::mt19937 random(13);
    int claimed = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 4, 3000, [&](int ackFd) { MilestoneClaimerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "claimer ended by itself in round " << round;
        Open(dir.Path());
        {
            Board board(MilestoneBoard());
            claimed = ClaimedMilestones(board);
            // A lower counter would be a tier marked as claimed whose reward was lost, a higher
            // one a tier queued again after a kill.
            ASSERT_EQ(LocalStorage::GetInt(QueuedKey, 0), claimed) << "round " << round;
            board.controller.Dispose();
        }
        PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    // Each milestone costs a task claim and a claim of its own, so the bound is a third here: 30
    // rounds need at least 11.
    EXPECT_GT(claimed, rounds / 3);
}
