// The "daily" record's bytes, the daily data's rules and the manager's days and rounds.
#include "engine/core/Log.h"
#include "engine/storage/BinaryReader.h"
#include "engine/storage/BinaryWriter.h"
#include "game/economy/chests/ChestConfig.h"
#include "game/run/collectables/CollectableEvents.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/Binary.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/tasks/TasksManager.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace TasksTest;
using nlohmann::json;

namespace {

std::vector<std::uint8_t> Golden(const char* name) {
    std::ifstream in(std::filesystem::path(BRINDLE_TASKS_GOLDEN_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename T>
std::vector<std::uint8_t> Bytes(const T& record) {
    Engine::BinaryWriter w;
    record.Serialize(w);
    return w.Bytes();
}

json Row(const char* id, const char* kind, int target, const char* reward, const char* count, const char* condition = "") {
    return {{"Id", id},           {"Description", "Do {0}"}, {"TaskType", kind},      {"SatisfyValue", target},
            {"RewardId", reward}, {"RewardCount", count},    {"Condition", condition}};
}

json Round(int day, std::vector<std::string> ids, const char* reward, int count) {
    return {{"Day", day}, {"TaskIds", ids}, {"RoundRewardId", reward}, {"RoundRewardCount", count}};
}

// Two days: the first with three rounds (the first paying 100 coins), the second with one.
json Document() {
    return {
        {"Tasks",
         {Row("a_coins", "collect_coins", 50, "coins", "30"), Row("a_jump", "ramp_jumps", 2, "gems", "2"),
          Row("b_coins", "collect_coins", 100, "coins", "20 + 10 * playerLevel"), Row("b_chest", "open_chest", 1, "chest", "1"),
          Row("b_late", "ramp_jumps", 1, "coins", "5", "playerLevel >= 10"), Row("c_flag", "touch_flag", 1, "tickets", "1")}},
        {"Rounds",
         {Round(1, {"a_coins", "a_jump"}, "coins", 100), Round(1, {"b_coins", "b_chest", "b_late"}, "gems", 0),
          Round(1, {"a_jump"}, "coins", 0), Round(2, {"c_flag"}, "coins", 10)}}};
}

struct Daily : ::testing::Test {
    ShellTest::TempStorage storage;
    ShellTest::FakeClock clock{Utc(2026, 3, 10, 9)};
    Wallet wallet;
    FakeFeeds feeds;
    TaskFactory factory{feeds};
    FakeGrant grant;
    Chests chests;
    Levels levels;
    DailyResetClock resetClock;
    json document = Document();
    json shipped = Document();
    DailyTasksConfig config{[this] { return &document; }, [this] { return &shipped; }};
    bool analyticsReady = true;
    std::unique_ptr<TasksManager> manager;

    Daily() {
        UseUtcZone();
        RegisterTaskKinds(factory);
    }
    ~Daily() override {
        if (manager) manager->Dispose();
        manager.reset();
        PrefsInt::EndAllSessions();
    }
    TasksManager& Start() {
        if (manager) manager->Dispose();
        manager = std::make_unique<TasksManager>(levels, resetClock, config, wallet.currencies, factory, grant, chests, nullptr,
                                                 TasksManagerHooks{[this] { return analyticsReady; }, {}, {}, {}});
        manager->Initialize();
        return *manager;
    }
    void Coins(int n) {
        for (int i = 0; i < n; ++i)
            EventBus<CurrencyCollectableCollectedEvent>::Raise(
                CurrencyCollectableCollectedEvent(&wallet.coins, 1, false, nullptr));
    }
    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        for (const auto* task : manager->CurrentTasks()) ids.push_back(task->definition.id);
        return ids;
    }
    ::Frostmere::Runtime::Features::Quests::Task& Find(const std::string& id) {
        for (auto* task : manager->CurrentTasks())
            if (task->definition.id == id) return *task;
        throw std::logic_error("no task " + id);
    }
};

int ResultsSeen = 0;
void CountResult(const TaskResultsEvent&) { ++ResultsSeen; }

} // namespace

TEST(DailyRecordTest, GoldenBytesReadAndWriteBack) {
    ShellTest::TempStorage storage;
    const auto v2 = Golden("daily_v2.bin");
    ASSERT_EQ(v2.size(), 80u);
    Engine::BinaryReader reader(v2);
    TasksSaveModel model;
    model.Deserialize(reader);
    EXPECT_TRUE(reader.AtEnd());
    ASSERT_EQ(model.TasksProgress().Size(), 2u);
    EXPECT_EQ(model.TasksProgress().Records()[0]->ID(), "d1r1_a");
    EXPECT_EQ(model.TasksProgress().Records()[0]->State(), TaskState::Collected);
    EXPECT_TRUE(model.IsRoundRewardCollected());
    EXPECT_EQ(model.CurrentDayIndex(), 3);
    EXPECT_EQ(model.CurrentRoundIndex(), 1);
    EXPECT_EQ(model.CurrentDayIndexDate().Ticks(), DateTime::FromParts(2024, 3, 10, 9).Ticks());
    EXPECT_EQ(model.TasksReviewDate().Ticks(), 0);
    EXPECT_EQ(Bytes(model), v2);

    // Version 1 keeps the day in the key-value store.
    LocalStorage::SetInt(LegacyDailyKeys::DAY_INDEX_KEY, 3);
    LocalStorage::SetDateTime(LegacyDailyKeys::DAY_INDEX_DATE_KEY, DateTime::FromParts(2024, 3, 10, 9));
    LocalStorage::SetString(LegacyDailyKeys::REVIEW_DATE_KEY, "not a date");
    const auto v1 = Golden("daily_v1.bin");
    Engine::BinaryReader r1(v1);
    TasksSaveModel old;
    old.Deserialize(r1);
    EXPECT_TRUE(r1.AtEnd());
    EXPECT_EQ(old.TasksProgress().Records()[0]->ID(), "collect_coins");
    EXPECT_EQ(old.TasksProgress().Records()[0]->Value(), 12);
    EXPECT_EQ(old.CurrentDayIndex(), 3);
    EXPECT_EQ(old.CurrentRoundIndex(), 0);
    EXPECT_EQ(old.CurrentDayIndexDate().Ticks(), DateTime::FromParts(2024, 3, 10, 9).Ticks());
    EXPECT_EQ(old.TasksReviewDate().Ticks(), 0); // unparsable reads as absent
    EXPECT_FALSE(old.IsRoundRewardCollected());
}

TEST(DailyRecordTest, StoredDatesReadCultureFree) {
    const DateTime expected = DateTime::FromParts(2024, 3, 10, 20);
    for (const char* text : {"2024-03-10T20:00:00.0000000", "Sunday, 10 March 2024|20:00:00", "03/10/2024 20:00:00"}) {
        auto date = ParseStoredDate(text);
        ASSERT_TRUE(date) << text;
        EXPECT_EQ(date->Ticks(), expected.Ticks()) << text;
    }
    EXPECT_FALSE(ParseStoredDate("yesterday"));
    EXPECT_FALSE(ParseStoredDate(""));
}

TEST(DailyRecordTest, BadRecordsAreRefused) {
    auto v2 = Golden("daily_v2.bin");
    auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        auto b = v2;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    const std::vector<std::vector<std::uint8_t>> bad = {
        std::vector<std::uint8_t>(v2.begin(), v2.end() - 1), // cut short
        with(1, {0xFF, 0xFF, 0xFF, 0xFF}),                   // count -1
        with(1, {0x00, 0x00, 0x01, 0x00}),                   // a count past the end
        with(55, {0x02}),                                    // round flag 2
        with(64, {0, 0, 0, 0, 0, 0, 0, 0x80}),               // a negative date
    };
    // A duplicate id: the second record renamed to the first.
    auto duplicate = v2;
    std::copy_n("d1r1_a", 6, duplicate.begin() + 28);
    for (const auto& bytes : bad) {
        Engine::BinaryReader reader(bytes);
        TasksSaveModel model;
        EXPECT_THROW(model.Deserialize(reader), Engine::BinaryReadError);
    }
    Engine::BinaryReader reader(duplicate);
    TasksSaveModel model;
    EXPECT_THROW(model.Deserialize(reader), Engine::BinaryReadError);
    // An unknown version keeps the fresh values.
    std::vector<std::uint8_t> seven = {7, 1, 2, 3};
    Engine::BinaryReader r7(seven);
    TasksSaveModel fresh;
    fresh.Deserialize(r7);
    EXPECT_EQ(fresh.CurrentRoundIndex(), -1);
}

TEST_F(Daily, FreshStartBuildsDayZeroAndSavesIt) {
    auto& m = Start();
    ASSERT_TRUE(m.IsReady());
    EXPECT_EQ(m.DayIndex(), 0);
    EXPECT_EQ(m.DayRoundIndex(), 0);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"a_coins", "a_jump"}));
    EXPECT_TRUE(m.AreTasksNew());
    EXPECT_TRUE(Binary::IsSaveExists("daily"));
    EXPECT_EQ(Find("a_coins").definition.DescriptionFormatted(), "Do 50");
    // The expression count is evaluated at load with the level then.
    levels.index = 4;
    auto& again = Start();
    (void)again;
    EXPECT_FALSE(manager->AreTasksNew());
    EXPECT_EQ(manager->Definitions().at("b_coins").rewardDefinition->GetAmount(), 70);
}

TEST_F(Daily, ClosedBeforeTheResetAndOpenedAfterMovesOneDay) {
    clock.Advance(-90 * 60); // 07:30: the cycle began yesterday at 08:00
    Start();
    Coins(10);
    manager->Dispose();
    manager.reset();
    clock.Advance(90 * 60); // 09:00
    analyticsReady = false;
    ResultsSeen = 0;
    auto connection = EventBus<TaskResultsEvent>::Register(&CountResult);
    Start();
    EXPECT_EQ(manager->DayIndex(), 1);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"c_flag"}));
    EXPECT_EQ(ResultsSeen, 0); // waiting for analytics
    analyticsReady = true;
    manager->RefreshPass();
    EXPECT_EQ(ResultsSeen, 2);
    EXPECT_EQ(manager->SaveModel().TasksProgress().Find("a_coins"), nullptr); // no carry-over across days

    // Three days away: one step, and the last day wraps to the first.
    manager->Dispose();
    manager.reset();
    clock.Advance(3 * 24 * 3600);
    Start();
    EXPECT_EQ(manager->DayIndex(), 0);
    // The clock set back opens no day: the tasks wait for the time they last saw.
    clock.Advance(-2 * 24 * 3600);
    manager->RefreshPass();
    EXPECT_EQ(manager->DayIndex(), 0);
    clock.Advance(3 * 24 * 3600);
    manager->RefreshPass();
    EXPECT_EQ(manager->DayIndex(), 1) << "a day after the time last seen";
}

TEST_F(Daily, RoundsAdvanceOnceClaimedAndTheRewardSequenceEnds) {
    auto& m = Start();
    Coins(60);
    EventBus<RampJumpedEvent>::Raise({});
    EventBus<RampJumpedEvent>::Raise({});
    EXPECT_EQ(m.CompletedTasksCount(), 2);
    const auto tasks = m.CurrentTasks();
    for (auto* task : tasks) EXPECT_TRUE(m.ClaimTask(*task));
    EXPECT_FALSE(m.ClaimTask(*tasks[0]));
    EXPECT_EQ(wallet.coins.Value(), 30);
    EXPECT_EQ(wallet.gems.Value(), 2);
    m.RefreshPass();
    EXPECT_EQ(m.DayRoundIndex(), 0); // the round reward is still owed

    EXPECT_TRUE(m.ReceiveRoundReward());
    EXPECT_FALSE(m.ReceiveRoundReward()); // once, even while its sequence runs
    EXPECT_EQ(wallet.coins.Value(), 130);
    m.RefreshPass();
    EXPECT_EQ(m.DayRoundIndex(), 0); // the sequence still runs
    m.FinishRoundRewardSequence();
    m.RefreshPass();
    ASSERT_EQ(m.DayRoundIndex(), 1);
    EXPECT_FALSE(m.IsRoundRewardCollected());
    // b_late's condition is false: it is left out but keeps the jumps it took over.
    EXPECT_EQ(Ids(), (std::vector<std::string>{"b_coins", "b_chest"}));
    auto& carried = Find("b_coins");
    EXPECT_EQ(carried.progress.Value(), 50); // counting stopped at the old target
    EXPECT_EQ(carried.progress.State(), TaskState::Uncompleted);

    EventBus<Gameplay::ChestCollectedEvent>::Raise({});
    chests.refuse = true; // another chest is on the stage: the claim waits
    EXPECT_FALSE(m.ClaimTask(Find("b_chest")));
    EXPECT_EQ(Find("b_chest").progress.State(), TaskState::Completed);
    chests.refuse = false;
    chests.opened.clear();
    EXPECT_TRUE(m.ClaimTask(Find("b_chest")));
    EXPECT_EQ(chests.opened, (std::vector<std::string>{"DailyTaskChest"}));
    Coins(50);
    EXPECT_TRUE(m.ClaimTask(Find("b_coins")));
    m.RefreshPass(); // no round reward: on at once
    ASSERT_EQ(m.DayRoundIndex(), 2);
    // a_jump again: its old jumps carry over through b_late, so it is done at the build and pays again.
    EXPECT_EQ(Find("a_jump").progress.State(), TaskState::Completed);
    EXPECT_TRUE(m.ClaimTask(Find("a_jump")));
    EXPECT_EQ(wallet.gems.Value(), 4);
    m.RefreshPass();
    EXPECT_EQ(m.DayRoundIndex(), 2); // the last round stays until the reset
}

TEST_F(Daily, EnteringTheMenuRebuildsWithConditionsAgain) {
    Start();
    Coins(60);
    EventBus<RampJumpedEvent>::Raise({});
    EventBus<RampJumpedEvent>::Raise({});
    for (auto* task : std::vector(manager->CurrentTasks())) manager->ClaimTask(*task);
    manager->ReceiveRoundReward();
    manager->FinishRoundRewardSequence();
    manager->RefreshPass();
    levels.index = 9;
    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Menu, GameState::Play, false, false));
    EXPECT_EQ(Ids(), (std::vector<std::string>{"b_coins", "b_chest", "b_late"}));
    // Carried jumps reach the target at the build, without a completion event.
    EXPECT_EQ(Find("b_late").progress.State(), TaskState::Completed);
    levels.index = 0;
    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Menu, GameState::Play, false, false));
    EXPECT_EQ(Ids().size(), 2u);
    EXPECT_NE(manager->SaveModel().TasksProgress().Find("b_late"), nullptr);
}

TEST_F(Daily, ReviewsAndSavedStateSurviveARestart) {
    Start();
    Coins(7);
    manager->ReviewTasks();
    manager->Dispose();
    manager.reset();
    clock.Advance(30 * 60);
    Start();
    EXPECT_TRUE(manager->AreTasksReviewed());
    EXPECT_FALSE(manager->AreTasksNew());
    EXPECT_EQ(Find("a_coins").progress.Value(), 7);
    manager->Dispose();
    manager.reset();
    clock.Advance(2 * 3600);
    Start();
    EXPECT_FALSE(manager->AreTasksReviewed());
}

TEST_F(Daily, OlderSavesMigrate) {
    // A version-1 record and its day in the key-value store; progress keyed by kind.
    LocalStorage::SetInt(LegacyDailyKeys::DAY_INDEX_KEY, 3);
    LocalStorage::SetDateTime(LegacyDailyKeys::DAY_INDEX_DATE_KEY, DateTime::FromParts(2026, 3, 10, 8, 30));
    std::filesystem::create_directories(Binary::DefaultPath());
    auto v1 = Golden("daily_v1.bin");
    std::ofstream(Binary::PathOf("daily"), std::ios::binary)
        .write(reinterpret_cast<const char*>(v1.data()), static_cast<std::streamsize>(v1.size()));
    Start();
    EXPECT_EQ(manager->SaveModel().CurrentDayIndex(), 3);
    EXPECT_EQ(manager->DayIndex(), 1); // day 3 of a two-day sequence
    manager->Dispose();
    manager.reset();

    // Without its date the day starts again at 0; its kind-keyed progress moves to the task.
    storage.Reopen();
    std::filesystem::remove_all(Binary::DefaultPath());
    LocalStorage::DeleteKey(LegacyDailyKeys::DAY_INDEX_DATE_KEY);
    std::filesystem::create_directories(Binary::DefaultPath());
    std::ofstream(Binary::PathOf("daily"), std::ios::binary)
        .write(reinterpret_cast<const char*>(v1.data()), static_cast<std::streamsize>(v1.size()));
    Start();
    EXPECT_EQ(manager->DayIndex(), 0);
    EXPECT_EQ(Find("a_coins").progress.Value(), 0); // a new day drops all progress
}

TEST_F(Daily, AnUnreadableRecordStartsAfreshAndIsKept) {
    std::filesystem::create_directories(Binary::DefaultPath());
    std::ofstream(Binary::PathOf("daily"), std::ios::binary) << "\x02garbage";
    Start();
    EXPECT_EQ(manager->DayIndex(), 0);
    EXPECT_TRUE(std::filesystem::exists(Binary::PathOf("daily").replace_extension(".bad")));
}

// A damaged "daily" record: the day comes back from its previous copy and the tasks go on, with
// every later save working and no saving alarm.
TEST_F(Daily, ADamagedRecordFallsBackToItsPreviousCopyAndTheTasksGoOn) {
    using Path = std::filesystem::path;
    const std::vector<std::pair<const char*, std::function<void(const Path&)>>> damages = {
        {"flipped bytes",
         [](const Path& file) {
             std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
             for (std::streamoff at : {6, 9, 14}) {
                 f.seekg(at);
                 const char c = static_cast<char>(f.get() ^ 0x41);
                 f.seekp(at);
                 f.put(c);
             }
         }},
        {"a folder in its place",
         [](const Path& file) {
             std::filesystem::remove(file);
             std::filesystem::create_directories(file / "inner");
         }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        Engine::Log::ResetOnce();
        if (manager) manager->Dispose();
        manager.reset();
        storage.Reopen();
        std::filesystem::remove_all(Binary::DefaultPath());
        Start();
        EventBus<RampJumpedEvent>::Raise({});
        manager->Save();
        manager->Dispose();
        manager.reset();
        damage(Binary::PathOf("daily"));
        bool alarmed = false;
        Engine::Connection alarm = LocalStorage::AddOnSavingChanged([&](bool saving) { alarmed |= !saving; });
        Engine::LogCapture log;
        Start();
        EXPECT_TRUE(manager->IsReady());
        EXPECT_FALSE(manager->CurrentTasks().empty());
        EventBus<RampJumpedEvent>::Raise({});
        EventBus<RampJumpedEvent>::Raise({});
        EXPECT_TRUE(manager->ClaimTask(Find("a_jump")));
        EXPECT_FALSE(alarmed) << "no saving alarm";
        EXPECT_TRUE(LocalStorage::IsSaving());
        EXPECT_TRUE(log.Contains("loading the previous copy"));
        manager->Dispose();
        manager.reset();
        Start();
        EXPECT_EQ(Find("a_jump").progress.State(), TaskState::Collected) << "the claim was saved";
    }
}

// Remote rewards are held to ten times what the shipped tasks of that reward pay; one line for
// each refusal, and a refused task pays its shipped reward (or the largest shipped one).
TEST_F(Daily, RemoteRewardsBeyondTheShippedBoundsAreRefusedWithOneLine) {
    struct Case {
        const char* id;
        const char* count;
        int pays;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"a_coins", "2000000000 * playerLevel + 2000000000", 30, true},
        {"a_coins", "300", 300, false},
        {"a_coins", "301", 30, true},
        {"a_jump", "20", 20, false},
        {"a_jump", "21", 2, true},
        {"a_coins", "20 * playerLevel", 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " pays " + c.count);
        Engine::Log::ResetOnce();
        Engine::LogCapture log;
        document = Document();
        for (auto& row : document["Tasks"])
            if (row["Id"] == c.id) row["RewardCount"] = c.count;
        Start();
        EXPECT_EQ(Find(c.id).definition.rewardDefinition->GetAmount(), c.pays);
        EXPECT_EQ(log.Count("beyond sense"), c.refused ? 1 : 0);
    }
    // A round reward: the shipped first round pays 100 coins.
    Engine::LogCapture log;
    document = Document();
    document["Rounds"][0]["RoundRewardCount"] = 5000;
    Start();
    ASSERT_NE(manager->CurrentRound(), nullptr);
    EXPECT_EQ(manager->CurrentRound()->rewardAmount, 100);
    EXPECT_EQ(log.Count("beyond sense"), 1);
}

TEST_F(Daily, DataRules) {
    // An unknown kind is left out; a condition that does not compile keeps its task out.
    document["Tasks"].push_back(Row("z_new", "kind_from_the_future", 1, "coins", "1"));
    document["Tasks"].push_back(Row("z_bad", "ramp_jumps", 1, "coins", "1", "sqrt(playerLevel) > 1"));
    document["Rounds"][0]["TaskIds"].push_back("z_new");
    document["Rounds"][0]["TaskIds"].push_back("z_bad");
    Start();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"a_coins", "a_jump"}));

    // Broken documents fall back to the shipped one.
    const std::vector<std::function<void(json&)>> breaks = {
        [](json& d) { d["Tasks"][0]["RewardCount"] = "-50"; },
        [](json& d) { d["Tasks"][0]["RewardCount"] = 5000000; },
        [](json& d) { d["Tasks"][0]["RewardId"] = "gold"; },
        [](json& d) { d["Rounds"][0]["TaskIds"].push_back("nobody"); },
        [](json& d) { d["Rounds"][0]["RoundRewardId"] = "chest"; },
        [](json& d) { d["Rounds"][3]["Day"] = 3; },  // a gap
        [](json& d) { d["Tasks"].push_back(d["Tasks"][0]); },
        [](json& d) { d["Tasks"][0]["SatisfyValue"] = "ten"; },
    };
    for (const auto& breakIt : breaks) {
        document = Document();
        breakIt(document);
        Start();
        ASSERT_TRUE(manager->IsReady());
        EXPECT_EQ(manager->Definitions().at("a_coins").rewardDefinition->GetAmount(), 30);
        EXPECT_EQ(manager->DaysCount(), 2);
    }
    // Counts that do not read pay 0; a round count of 0 is no reward.
    document = Document();
    document["Tasks"][0]["RewardCount"] = "playerLevel / 0";
    Start();
    EXPECT_EQ(manager->Definitions().at("a_coins").rewardDefinition->GetAmount(), 0);
}

TEST(TasksFilterTest, KindsWithoutAnEntryAreIncluded) {
    TasksFilterConfig filter({{"login", {}}, {"speed", [] { return false; }}, {"speed", [] { return true; }}});
    EXPECT_FALSE(filter.ShouldInclude("login"));
    EXPECT_TRUE(filter.ShouldInclude("speed"));
    EXPECT_TRUE(filter.ShouldInclude("ramp_jumps"));
}

TEST_F(Daily, AClaimWhoseSaveFailsStaysPaidAndClaimed) {
    Start();
    EventBus<RampJumpedEvent>::Raise({});
    EventBus<RampJumpedEvent>::Raise({});
    // The saves folder turns into a file: every record write fails from here on.
    std::filesystem::remove_all(Binary::DefaultPath());
    std::ofstream(Binary::DefaultPath()) << "not a folder";
    EXPECT_TRUE(manager->ClaimTask(Find("a_jump")));
    EXPECT_EQ(wallet.gems.Value(), 2);
    manager->Dispose();
    manager.reset();
    std::filesystem::remove(Binary::DefaultPath());
    // The claim's journal holds it: after a restart it is claimed, paid once and not claimable.
    Start();
    EXPECT_EQ(Find("a_jump").progress.State(), TaskState::Collected);
    EXPECT_FALSE(manager->ClaimTask(Find("a_jump")));
    EXPECT_EQ(wallet.gems.Value(), 2);
}
