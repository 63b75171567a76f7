// The "weekly_tasks" record, the board's tiers, claims and day rules, and the controller's weeks.
#include "engine/core/Log.h"
#include "engine/storage/BinaryReader.h"
#include "engine/storage/BinaryWriter.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/tasks/WeeklyTasksController.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>

using namespace TasksTest;
using namespace Frostmere::Runtime::Features::LiveOps::WeeklyTasks;
using nlohmann::json;

namespace {

// Binary mode keeps newline bytes untouched. A file that cannot be opened gives an empty vector,
// so the failure shows in the test that reads it.
std::vector<std::uint8_t> Golden(const char* name) {
    std::ifstream in(std::filesystem::path(BRINDLE_TASKS_GOLDEN_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The brace depth matters: nlohmann makes an object from a list of string-led pairs, so the extra
// outer pair is what turns Rewards into an array holding one object.
json Milestone(int threshold) {
    return {{"Threshold", threshold},
            {"Reward",
             {{"Presentation", 0},
              {"ChestType", 0},
              {"Rewards", {{{"Type", 1}, {"Amount", 5}, {"Percentage", 0}, {"ChestType", 0}}}}}}};
}

json Entry(const char* id, const char* type, int target, int reward, const char* condition = "") {
    return {{"Id", id},
            {"Type", type},
            {"Description", "Do {0}"},
            {"SatisfyValue", target},
            {"CurrencyReward", reward},
            {"Condition", condition}};
}

// Position and DayIndex differ: Days[1] is day 3, which matters where a test edits by position and
// looks up by day. Claiming jumps and flag gives 60 + 200 = 260 points, past the thresholds 100
// and 250 but short of 500.
json Document() {
    return {{"Enabled", true},
            {"MinLevelToUnlock", 3},
            {"Milestones", {Milestone(100), Milestone(250), Milestone(500)}},
            {"Days",
             {{{"DayIndex", 0}, {"Tasks", {Entry("jumps", "ramp_jumps", 2, 60), Entry("login", "login", 1, 20)}}},
              {{"DayIndex", 3},
               {"Tasks", {Entry("flag", "touch_flag", 1, 200), Entry("later", "ramp_jumps", 1, 5, "playerLevel >= 50")}}}}}};
}

// At file scope because the handlers are captureless lambdas turned into function pointers, which
// cannot reach a local. The counters outlive a test, so each is zeroed before its handler is
// registered.
int Resets = 0, Unlocks = 0;

struct FakeQueue final : IMilestoneRewardQueue {
    void Queue(const Frostmere::Runtime::Features::Rewards::LiveOpsReward& reward,
               const Frostmere::Runtime::Features::Rewards::RewardTransactionInfo& transaction) override {
        queued.push_back(reward);
        reasons.push_back(transaction.Reason);
    }
    void ShowQueued() override { ++shown; }
    std::vector<Frostmere::Runtime::Features::Rewards::LiveOpsReward> queued;
    std::vector<std::string> reasons;
    int shown = 0;
};

// Runs the weekly config, storage, service and controller over fakes. Members are built in the
// order declared: factory needs feeds, config needs points, and the service and controller that
// refer to the rest come after them.
struct Weekly : ::testing::Test {
    ShellTest::TempStorage storage;
    ShellTest::FakeClock clock{Utc(2026, 3, 9, 10)}; // a Monday
    Currency points{"_weekly_points", "WeeklyPoints"};
    FakeFeeds feeds;
    TaskFactory factory{feeds};
    FakeGrant grant;
    Levels levels;
    UtcClock time;
    // A built data set is a new document each time; the config reads it afresh by identity.
    std::list<json> documents{Document()};
    // The first source is the current document, looked up at each call so that an Edit is seen;
    // the second is the shipped one, absent here.
    WeeklyTasksConfig config{&points, [this] { return &documents.back(); }, [] { return static_cast<const json*>(nullptr); }};
    WeeklyTasksBinaryStorage store;
    FakeQueue queue;
    std::unique_ptr<WeeklyTasksService> service;
    std::unique_ptr<WeeklyTasksController> controller;
    GameState state = GameState::Menu;

    Weekly() {
        UseUtcZone();
        RegisterTaskKinds(factory);
        // Level 6: above the document's minimum of 3 and below the 50 that the later task asks
        // for.
        levels.index = 5;
    }
    ~Weekly() override {
        // The service and controller must go while what they refer to is still alive. Members are
        // destroyed after this body, and storage, declared first, goes last of them.
        Stop();
        PrefsInt::EndAllSessions();
    }
    void Stop() {
        // The controller was given a reference to the service, so it is disposed and freed first.
        // A fixture that was not started passes through unharmed.
        if (controller) controller->Dispose();
        controller.reset();
        service.reset();
    }
    // Builds the service and controller anew over the same config, store and currency, which is
    // how a test plays a restart. Tasks found before it must be looked up again.
    WeeklyTasksController& Start() {
        Stop();
        service = std::make_unique<WeeklyTasksService>(config, store, levels, time, factory, grant);
        controller = std::make_unique<WeeklyTasksController>(config, *service, queue, nullptr, levels, time,
                                                             [this] { return state; });
        controller->Initialize();
        controller->Start();
        return *controller;
    }
    // Appends a changed copy instead of altering the current document, since the config notices a
    // change by address; the list keeps older documents where they are. Tier sums follow the new
    // document at once, while the tests bring the board up to date with Start or RebuildTasks.
    void Edit(const std::function<void(json&)>& change) {
        json next = documents.back();
        change(next);
        documents.push_back(std::move(next));
    }
    Task& Find(int day, const std::string& id) {
        for (auto* task : service->GetTasksForDay(day))
            if (task->definition.id == WeeklyTasksService::BuildTaskKey(day, id)) return *task;
        throw std::logic_error("no task " + id);
    }
};

} // namespace

TEST(WeeklyRecordTest, GoldenBytesReadAndWriteBack) {
    const auto v2 = Golden("weekly_v2.bin");
    Engine::BinaryReader reader(v2);
    WeeklyTasksState state;
    state.Deserialize(reader);
    EXPECT_TRUE(reader.AtEnd());
    ASSERT_EQ(state.TasksProgress().Size(), 1u);
    EXPECT_EQ(state.TasksProgress().Records()[0]->ID(), "0_login");
    EXPECT_EQ(state.ClaimedMilestoneIndices(), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(state.WeeklyPoints, 120);
    EXPECT_EQ(state.WeekStartTicks, Utc(2024, 3, 4).Ticks());
    EXPECT_EQ(state.WeekEndTicks, Utc(2024, 3, 11).Ticks());
    EXPECT_EQ(state.WeekCycleNumber, 3);
    EXPECT_TRUE(state.IsNew);
    Engine::BinaryWriter writer;
    state.Serialize(writer);
    // Writing must give the same bytes back, so a field added, dropped or moved fails here even
    // when reading still works.
    EXPECT_EQ(writer.Bytes(), v2);

    const auto v1 = Golden("weekly_v1.bin");
    Engine::BinaryReader r1(v1);
    WeeklyTasksState old;
    old.Deserialize(r1);
    EXPECT_TRUE(r1.AtEnd());
    EXPECT_FALSE(old.IsNew);
    EXPECT_EQ(old.WeekCycleNumber, 3);

    for (std::size_t at : {std::size_t{31}, std::size_t{67}}) { // a huge claim count; an is-new byte of 2
        auto bad = v2;
        // The count is little-endian, so its fourth byte is the highest: 0x7F there makes it at
        // least 2130706432. The read must throw instead of trying to hold that many entries, and a
        // flag byte other than 0 or 1 is refused as well.
        if (at == 31) bad[at + 3] = 0x7F;
        else bad[at] = 2;
        Engine::BinaryReader r(bad);
        WeeklyTasksState s;
        EXPECT_THROW(s.Deserialize(r), Engine::BinaryReadError) << at;
    }
}

TEST_F(Weekly, TiersAndFractionFollowTheThresholds) {
    Start();
    struct Case {
        int points, tier;
        float fraction;
    };
    // Each of the three milestones fills a third of the bar: 99 of 100 gives 0.99 / 3 = 0.33, and
    // 300 is 50 of the 250 points between 250 and 500, so 0.2 / 3 on top of two thirds. Meeting a
    // threshold exactly counts, and points past the last one stay at 1.
    for (const auto& c : {Case{0, -1, 0.0f}, Case{99, -1, 0.33f}, Case{250, 1, 2.0f / 3}, Case{300, 1, 2.0f / 3 + 0.2f / 3},
                          Case{500, 2, 1.0f}, Case{9999, 2, 1.0f}}) {
        EXPECT_EQ(service->CalculateTierIndex(c.points), c.tier) << c.points;
        EXPECT_NEAR(service->CalculateProgressFraction(c.points), c.fraction, 1e-5) << c.points;
    }
    // Thresholds out of order: 60 passes the second but not the first, and the tier stops at the
    // first one not reached.
    Edit([](json& d) { d["Milestones"] = {Milestone(100), Milestone(50)}; });
    EXPECT_EQ(service->CalculateTierIndex(60), -1);
    // A threshold of 0 is reached with no points. The two equal thresholds leave a span of zero
    // width, which must not be divided by.
    Edit([](json& d) { d["Milestones"] = {Milestone(0), Milestone(10), Milestone(10)}; });
    EXPECT_EQ(service->CalculateTierIndex(0), 0);
    EXPECT_NEAR(service->CalculateProgressFraction(10), 1.0f, 1e-6);
    Edit([](json& d) { d["Milestones"] = json::array(); });
    EXPECT_EQ(service->CalculateTierIndex(10), -1);
    EXPECT_EQ(service->CalculateProgressFraction(10), 1.0f);
}

TEST_F(Weekly, ClaimsPayPointsAndMilestonesQueueWithTheirMark) {
    auto& c = Start();
    ASSERT_EQ(service->WeekCycleNumber(), 1);
    EXPECT_EQ(Find(0, "jumps").definition.id, "0_jumps");
    EXPECT_TRUE(service->GetTasksForDay(3).size() == 1); // "later" is left out by its condition
    EventBus<RampJumpedEvent>::Raise({});
    EventBus<RampJumpedEvent>::Raise({});
    EventBus<TouchTheFlagEvent>::Raise({});
    Task& flag = Find(3, "flag");
    EXPECT_EQ(flag.progress.State(), TaskState::Completed);                          // counts before its day
    EXPECT_FALSE(service->TryClaimTask(&flag, c.GetCurrentDayIndex(), 3));           // but pays only on it
    EXPECT_FALSE(service->HasClaimableRewardForDay(3, 0));
    EXPECT_TRUE(service->TryClaimTask(&Find(0, "jumps"), 0, 0));
    EXPECT_FALSE(service->ClaimTask(&Find(0, "jumps")));
    EXPECT_EQ(points.Value(), 60);
    EXPECT_EQ(service->WeeklyPoints(), 60);
    // The current day is an argument, so day 3 can be tried without moving the clock.
    EXPECT_TRUE(service->TryClaimTask(&flag, 3, 3));
    EXPECT_EQ(service->WeeklyPoints(), 260);
    EXPECT_EQ(service->GetUnclaimedMilestoneIndices(), (std::vector<int>{0, 1}));

    Frostmere::Runtime::Features::Rewards::LiveOpsReward reward;
    EXPECT_TRUE(service->TryClaimMilestone(1, reward, &queue));
    EXPECT_FALSE(service->TryClaimMilestone(1, reward, &queue));
    // Milestone 2 needs 500 and there are 260. Neither this refusal nor the repeated claim before
    // it reaches the queue.
    EXPECT_FALSE(service->TryClaimMilestone(2, reward, &queue));
    EXPECT_EQ(queue.queued.size(), 1u);
    EXPECT_EQ(service->GetUnclaimedMilestoneIndices(), (std::vector<int>{0}));

    // Spends and other currencies do not count; the state survives a restart.
    EventBus<CurrencyTransactionEvent>::Raise(
        CurrencyTransactionEvent(&points, TransactionType::spend, 50, "", "", "", "", false));
    Start();
    EXPECT_EQ(service->WeeklyPoints(), 260);
    EXPECT_EQ(Find(0, "jumps").progress.State(), TaskState::Collected);
    EXPECT_TRUE(service->IsMilestoneClaimed(1));
}

TEST_F(Weekly, WeeksRollOverAtMondayMidnightUtc) {
    // The last second of Sunday still belongs to the Monday six days before, while Monday midnight
    // is its own week start.
    EXPECT_EQ(WeeklyTasksController::GetWeekStartUtc(Utc(2026, 3, 15, 23, 59, 59)).Ticks(), Utc(2026, 3, 9).Ticks());
    EXPECT_EQ(WeeklyTasksController::GetWeekStartUtc(Utc(2026, 3, 16)).Ticks(), Utc(2026, 3, 16).Ticks());

    Resets = 0;
    auto counting = EventBus<WeeklyTasksWeekResetEvent>::Register(+[] { ++Resets; });
    auto& c = Start();
    clock.Advance((Utc(2026, 3, 15, 23, 59, 59) - clock.Now()).TotalSeconds());
    EXPECT_EQ(c.TimeUntilWeekEnd().ticks, TimeSpan::TicksPerSecond);
    c.CheckWeek();
    EXPECT_EQ(service->WeekCycleNumber(), 1);
    clock.Advance(1);
    // Nothing claimable: the week resets at once when the game returns to the menu.
    points.SetValue(40, false, true);
    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Menu, GameState::Play, false, false));
    EXPECT_EQ(service->WeekCycleNumber(), 2);
    EXPECT_EQ(service->WeekStartTicks(), Utc(2026, 3, 16).Ticks());
    EXPECT_TRUE(service->IsNew());
    EXPECT_EQ(points.Value(), 0);
    EXPECT_EQ(Resets, 1);

    // Something claimable and no reset screen: claimed silently, milestones queued, then reset.
    EventBus<RampJumpedEvent>::Raise({});
    EventBus<RampJumpedEvent>::Raise({});
    EventBus<TouchTheFlagEvent>::Raise({});
    // Jumps and flag are finished but unclaimed as the week ends, worth 60 + 200; login has not
    // been completed and adds nothing.
    clock.Advance(7 * 24 * 3600);
    state = GameState::Play;
    c.OnApplicationFocus(true); // not in the menu: no week check
    EXPECT_EQ(service->WeekCycleNumber(), 2);
    state = GameState::Menu;
    c.OnApplicationFocus(true);
    EXPECT_EQ(service->WeekCycleNumber(), 3);
    EXPECT_EQ(queue.queued.size(), 2u); // 260 points reached milestones 0 and 1
    EXPECT_EQ(queue.reasons[0], "weekly_tasks_week_reset");
    EXPECT_EQ(queue.shown, 1);
    EXPECT_EQ(service->WeeklyPoints(), 0);
}

TEST_F(Weekly, LockedDisabledAndBackInTime) {
    levels.index = 0; // level 1, below 3
    auto& c = Start();
    EXPECT_EQ(service->WeekStartTicks(), 0);
    EXPECT_TRUE(service->GetAllTasks().empty());
    levels.index = 2;
    Unlocks = 0;
    auto connection = EventBus<WeeklyTasksUnlockedEvent>::Register(+[] { ++Unlocks; });
    // The check itself notices that level 3 is reached, opens the first cycle and tells of the
    // unlock once.
    c.CheckWeek();
    EXPECT_EQ(service->WeekCycleNumber(), 1);
    EXPECT_EQ(Unlocks, 1);

    // A clock set back into an earlier week starts a new cycle too.
    clock.Advance(-8 * 24 * 3600);
    c.CheckWeek();
    EXPECT_EQ(service->WeekCycleNumber(), 2);

    // Switched off: weeks stay as stored.
    Edit([](json& d) { d["Enabled"] = false; });
    clock.Advance(30 * 24 * 3600);
    Start();
    EXPECT_EQ(service->WeekCycleNumber(), 2);
    EXPECT_TRUE(service->GetAllTasks().empty());
    EXPECT_EQ(controller->TimeUntilWeekEnd().ticks, 0);
}

TEST_F(Weekly, BadDocumentsAndKindsAreLeftOut) {
    Edit([](json& d) { d["Days"][0]["Tasks"].push_back(Entry("future", "kind_from_the_future", 1, 5)); });
    Start();
    EXPECT_EQ(service->GetTasksForDay(0).size(), 2u);
    // Each edit breaks one rule in an otherwise good document: a negative or enormous reward, a
    // negative amount, a day outside the week, a string for a boolean. Each refuses the whole
    // document and names a problem.
    const std::vector<std::function<void(json&)>> breaks = {
        [](json& d) { d["Days"][0]["Tasks"][0]["CurrencyReward"] = -100; },
        [](json& d) { d["Days"][0]["Tasks"][0]["CurrencyReward"] = 1000000000; },
        [](json& d) { d["Milestones"][0]["Reward"]["Rewards"][0]["Amount"] = -5; },
        [](json& d) { d["Days"][0]["DayIndex"] = 9; },
        [](json& d) { d["Enabled"] = "yes"; },
    };
    const json good = Document();
    for (const auto& breakIt : breaks) {
        json broken = good;
        breakIt(broken);
        std::string problem;
        EXPECT_FALSE(WeeklyTasksRemoteData::FromJson(broken, problem)) << broken.dump();
        EXPECT_FALSE(problem.empty());
    }
    // The config falls back to the shipped document.
    json shipped = good;
    json current = good;
    current["Days"][0]["Tasks"][0]["CurrencyReward"] = -100;
    WeeklyTasksConfig fallback(&points, [&] { return &current; }, [&] { return &shipped; });
    // The negative reward makes the whole remote document unusable, so the value read is the
    // shipped 60, not a clamped one.
    EXPECT_EQ((*fallback.Days())[0].Tasks->at(0).CurrencyReward, 60);
}

// Remote weekly rewards are held to ten times the largest shipped one (200 here), as the daily
// tasks' are; one line for each refusal, and a refused task pays its shipped reward (or the largest).
TEST(WeeklyTasksData, RemoteRewardsBeyondTheShippedBoundsAreRefusedWithOneLine) {
    struct Case {
        const char* what;
        std::size_t day, task;
        const char* id;
        int reward, pays;
        bool refused;
    };
    // The bound is 200 * 10 = 2000 and is itself allowed. Jumps and flag fall back to their own 60
    // and 200; the id new has no shipped counterpart, so it pays the largest, 200.
    const std::vector<Case> cases = {
        {"at the bound", 0, 0, "jumps", 2000, 2000, false},
        {"past the bound", 0, 0, "jumps", 2001, 60, true},
        {"far past it", 1, 0, "flag", 100000, 200, true},
        {"a new task past it", 1, 1, "new", 5000, 200, true},
    };
    Currency points{"_weekly_points", "WeeklyPoints"};
    const json shipped = Document();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Done before the config is built, so the count below holds this case's line and nothing
        // left from the case before.
        Engine::Log::ResetOnce();
        Engine::LogCapture log;
        json current = Document();
        current["Days"][c.day]["Tasks"][c.task]["Id"] = c.id;
        current["Days"][c.day]["Tasks"][c.task]["CurrencyReward"] = c.reward;
        WeeklyTasksConfig config(&points, [&] { return &current; }, [&] { return &shipped; });
        EXPECT_EQ((*config.Days())[c.day].Tasks->at(c.task).CurrencyReward, c.pays);
        EXPECT_EQ(log.Count("beyond sense"), c.refused ? 1 : 0);
    }
    // The shipped data is its own measure.
    json big = Document();
    big["Days"][0]["Tasks"][0]["CurrencyReward"] = 5000;
    // 5000 is past the 2000 allowed by the usual board, but here it is the largest shipped reward
    // too, so the bound becomes 50000.
    WeeklyTasksConfig own(&points, [&] { return &big; }, [&] { return &big; });
    EXPECT_EQ((*own.Days())[0].Tasks->at(0).CurrencyReward, 5000);
}

namespace {
int WeekResults = 0;
void CountWeekResult(const TaskResultsEvent& e) { WeekResults += e.SetData.TaskType == "weekly"; }
} // namespace

TEST_F(Weekly, ANewWeekSendsResultsAndAReviewSavesOnce) {
    Start();
    EXPECT_TRUE(service->IsNew());
    int changes = 0;
    auto counting = service->OnStateChanged.Add([&] { ++changes; });
    service->MarkReviewed();
    service->MarkReviewed();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(service->IsNew());
    WeekResults = 0;
    auto results = EventBus<TaskResultsEvent>::Register(&CountWeekResult);
    clock.Advance(7 * 24 * 3600);
    controller->CheckWeek();
    EXPECT_EQ(WeekResults, 3); // the three tasks on the old board
    EXPECT_TRUE(service->IsNew());
    // A lowered target completes a stored record at the rebuild, without a completion report.
    EventBus<RampJumpedEvent>::Raise({});
    // One jump is stored against a target of 2. With the target lowered to 1 the rebuild finds it
    // reached and marks it Completed, but the callback stays quiet.
    Edit([](json& d) { d["Days"][0]["Tasks"][0]["SatisfyValue"] = 1; });
    int completions = 0;
    auto completed = service->OnTaskCompleted.Add([&](Task&) { ++completions; });
    service->RebuildTasks();
    EXPECT_EQ(Find(0, "jumps").progress.State(), TaskState::Completed);
    EXPECT_EQ(completions, 0);
}
