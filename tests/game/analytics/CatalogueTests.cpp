/*
 * Checks the names, parameters and stored values that the separate analytics groups produce. Most
 * tests build a Game, call one group or raise a bus event, and compare the sink's records with
 * literal JSON, so parameter order and number format are part of what is checked. Where a value
 * must outlive the session, the test reads LocalStorage or replaces the facade and asks again. The
 * last test needs no Game, as it only parses stored text.
 */
#include "AnalyticsTestSupport.h"

#include "game/analytics/AdAnalytics.h"
#include "game/analytics/AnalyticsConstants.h"
#include "game/analytics/AppLoadingAnalytics.h"
#include "game/analytics/AssetCatalogAnalytics.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/analytics/RunsCustomSegmentAnalyticsService.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"

#include <gtest/gtest.h>

namespace {

using namespace AnalyticsTest;

// Filters by kind, because one call may produce records of several kinds in the same sink.
std::vector<std::string> Names(const Game& game, Engine::AnalyticsSink::Kind kind) {
    std::vector<std::string> out;
    for (const auto& r : game.sink.Records())
        if (r.kind == kind) out.push_back(r.name);
    return out;
}

TEST(AnalyticsCatalogue, RewardedVideoMilestonesCountOnlySuccesses) {
    Game game;
    for (int i = 0; i < 9; ++i) game.facade->AD().RewardedResult("RV_Chest", true);
    // With nine successes behind it, this failure would reach ten if failures counted; the empty
    // list below shows it does not.
    game.facade->AD().RewardedResult("RV_Chest", false);
    EXPECT_TRUE(Names(game, Engine::AnalyticsSink::Kind::Attribution).empty());
    game.facade->AD().RewardedResult("RV_Chest", true);
    // The eleventh success raises the stored count to 11 but must not send the milestone of 10
    // again.
    game.facade->AD().RewardedResult("RV_Chest", true);
    EXPECT_EQ(Names(game, Engine::AnalyticsSink::Kind::Attribution), std::vector<std::string>{"RV_watched_10"});
    EXPECT_EQ(LocalStorage::GetInt(AdAnalytics::RV_WATCHED_KEY, 0), 11);
}

// Uses halves that binary floats hold exactly, so the rounding rule decides the result and not a
// representation error.
TEST(AnalyticsCatalogue, ValuesRoundHalfToEven) {
    Game game;
    float clock = 0;
    AppLoadingAnalytics loading(*game.provider, [&] { return clock; });
    // 2.5 goes down to 2 and 3.5 up to 4, each to the even neighbour; 2.6 is no tie and rounds to
    // 3.
    for (const auto& [seconds, reported] : std::vector<std::pair<float, int>>{{2.5f, 2}, {3.5f, 4}, {2.6f, 3}}) {
        game.sink.ClearRecords();
        // Starts at 1 rather than 0, so the reported seconds must be the difference of two clock
        // readings.
        clock = 1.0f;
        loading.TrackLoadingStarted();
        clock = 1.0f + seconds;
        loading.TrackLoadingCompleted();
        ASSERT_EQ(game.sink.Records().size(), 2u);
        EXPECT_EQ(game.sink.Records()[0].name, "loading_started");
        EXPECT_EQ(game.sink.Records()[1].params.ToJson(), fmt::format(R"({{"seconds":{}}})", reported)) << seconds;
    }

    // 0.125 is 12.5 percent and becomes 12; 0.375 is 37.5 percent and becomes 38. The bank level
    // passed as 2 is reported as 3, since levels are counted from one in the event.
    for (const auto& [fill, percent] : std::vector<std::pair<float, int>>{{0.125f, 12}, {0.375f, 38}}) {
        game.sink.ClearRecords();
        game.facade->Meta().PiggyBank(PiggyBankEventType::expired, 2, fill, 10, 20, 30);
        EXPECT_EQ(
            game.sink.Records().at(0).params.ToJson(),
            fmt::format(
                R"({{"result":"expired","bank_level":3,"fillPercent":{},"reached_value":10,"milestone_value":20,"max_value":30,"balance":120,"sc_balance":7,"hc_balance":3,"sled_ticket_balance":4}})",
                percent));
    }
}

TEST(AnalyticsCatalogue, AssetInteractionsCarryAnErrorOnlyWhenOneIsGiven) {
    Game game;
    AssetCatalogAnalytics assets(*game.provider);
    const std::string timeout = "timeout";
    assets.TrackCatalogUpdateFailed(timeout);
    // A null error leaves the key out altogether instead of sending an empty or null value.
    assets.TrackLevelDownloadFailed("Level_07", 2048, nullptr);
    ASSERT_EQ(game.sink.Records().size(), 2u);
    EXPECT_EQ(game.sink.Records()[0].params.ToJson(),
              R"({"interaction":"catalog_update","status":"failed","download_size_bytes":0,"error":"timeout"})");
    EXPECT_EQ(game.sink.Records()[1].params.ToJson(),
              R"({"interaction":"Level_07_download","status":"failed","download_size_bytes":2048})");
}

TEST(AnalyticsCatalogue, TaskResultsCarryTheLastEndedRun) {
    Game game;
    TaskResultsEvent results;
    results.SetData = {3, 2, 4, 1, "daily"};
    results.TaskDefinitionData = {"collect_coins", "Collect 100 coins", 100};
    results.TaskProgressData.CurrentValue = 40;
    results.TaskRewardData = {"coins", 50.5f};
    // Right after installation no run has ended: the current run's mission.
    EventBus<TaskResultsEvent>::Raise(results);
    EXPECT_EQ(
        game.sink.Records().at(0).params.ToJson(),
        R"({"task_id":"collect_coins","task_description":"Collect 100 coins","task_type":"daily","set_id":3,"round_id":2,"quests_total":4,"quests_finished":1,"satisfy_value":100,"reward_id":"coins","reward_value":50.5,"achieved_value":40,"missionID":1,"miniMissionID":1})");

    RunInfo ended = game.run.current;
    // Only this copy changes. The fake run stays at index 0, so a mission id of 6 can come only
    // from the ended run.
    ended.OverallLevelIndex = 5;
    ended.MiniLevelID = 3;
    EventBus<RunEndedEvent>::Raise(RunEndedEvent(ended, false));
    // The record survives a restart of the game.
    game.facade->Dispose();
    // The old facade has to be disposed and gone before the new one starts; two live listeners
    // would both answer the next results event.
    game.facade.reset();
    game.facade = std::make_unique<GameAnalyticsService>(
        AnalyticsContext{*game.provider, &game.sink, &game.run, &game.score, &game.currencies, &game.economy, nullptr});
    game.facade->Initialize();
    game.sink.ClearRecords();
    EventBus<TaskResultsEvent>::Raise(results);
    const std::string json = game.sink.Records().at(0).params.ToJson();
    // Index 5 gives mission 6. A facade that fell back to the current run would report 1 and 1
    // here.
    EXPECT_NE(json.find(R"("missionID":6,"miniMissionID":3})"), std::string::npos) << json;
}

TEST(AnalyticsCatalogue, UserIdSegmentAndLogOnlyRecords) {
    Game game;
    // The provider took the SDK's installation id and stored it.
    EXPECT_EQ(game.provider->UserId(), game.sink.InstallationId());
    EXPECT_EQ(LocalStorage::GetString(SdkAnalyticsProvider::USER_ID_KEY), game.sink.InstallationId());

    // Stands in for the daily run statistics; the test changes average between calls to see when a
    // new segment is sent.
    struct Runs final : IDailyCoreRunsProvider {
        float average = 0;
        float AverageRunsPerActiveDay() const override { return average; }
    } runs;
    RunsCustomSegmentAnalyticsService segment(*game.provider, &runs);
    segment.Start();
    // From here one focus loss and three focus gains follow. They must yield just two records, one
    // for each new average, so an unchanged value is not sent twice and the 0 at Start leaves no
    // record.
    runs.average = 2.456f;
    segment.OnApplicationFocus(false);
    segment.OnApplicationFocus(true);
    segment.OnApplicationFocus(true);
    runs.average = 3.0f;
    segment.OnApplicationFocus(true);
    std::vector<std::string> values;
    for (const auto& r : game.sink.Records()) values.push_back(r.name + "=" + r.value);
    // 2.456 is cut to two decimals as 2.46, while 3.0 is written without any decimals.
    EXPECT_EQ(values, (std::vector<std::string>{"custom_segment=2.46", "custom_segment=3"}));
    EXPECT_EQ(RunsCustomSegmentAnalyticsService::FormatSegment(2.5f), "2.5");

    EXPECT_EQ(SdkAnalyticsProvider::DebugLine("shopExit", std::nullopt), "[Analytics]: shopExit");
    // No parameters at all and an empty set differ: the empty set still adds the line break that
    // follows the name.
    EXPECT_EQ(SdkAnalyticsProvider::DebugLine("shopExit", AnalyticsParams{}), "[Analytics]: shopExit\n");
    EXPECT_EQ(SdkAnalyticsProvider::DebugLine("CHARACTER_BUY", AnalyticsParams{{"id", 3}, {"name", std::string("Yeti")}}),
              "[Analytics]: CHARACTER_BUY\nid: 3\nname: Yeti\n");

    // Index 0 becomes day 1 here and claim_milestone_1 below, but the weekly tier button keeps its
    // zero-based index. The mix is part of the expected ids.
    EXPECT_EQ(AnalyticsConstants::WelcomeBackGift::ClaimDayReason(0), "welcome_back_gift_day_1");
    EXPECT_EQ(AnalyticsConstants::WeeklyTasks::MilestoneTierButtonId(0), "milestone_tier_0");
    EXPECT_EQ(AnalyticsConstants::FarmFest::MilestoneReason(1, true), "farmfest_milestone_2_premium");
    EXPECT_EQ(AnalyticsConstants::FarmFest::ClaimMilestoneButtonId(0), "claim_milestone_1");
}

// A balance change alone updates the user property, without a transaction event: 120 + 30 = 150
// and 3 - 1 = 2.
TEST(AnalyticsCatalogue, CurrencyUserPropertiesFollowTheBalances) {
    Game game;
    game.coins.AddValue(30, false);
    game.diamonds.SubValue(1, false);
    std::vector<std::string> values;
    for (const auto& r : game.sink.Records()) values.push_back(r.name + "=" + r.value);
    EXPECT_EQ(values, (std::vector<std::string>{"soft_currency=150", "hard_currency=2"}));
}

} // namespace

// The stored previous run reads as "nothing" when it is malformed, whatever kinds it holds.
TEST(MetaAnalyticsRunInfo, MalformedStoredRunsReadAsNothingOrDefaults) {
    using Frostmere::Analytics::MetaAnalytics;
    // Progress and AddedInVersion are absent here, and the run still reads.
    const auto good = MetaAnalytics::RunInfoFromJson(
        R"({"OverallLevelIndex": 3, "MiniLevelID": 2, "LevelInfo": {"Index": 1, "ID": 4, "SceneName": "level_4"}})");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->LevelInfo.SceneName, "level_4");
    // Each text breaks one condition: empty, not an object, an index of the wrong type, an index
    // missing, an index too large for an integer, and cut-off JSON.
    for (const char* text : {"", "[]", "{\"OverallLevelIndex\": \"3\", \"MiniLevelID\": 2}", "{\"MiniLevelID\": 1}",
                             "{\"OverallLevelIndex\": 1e40, \"MiniLevelID\": 1}", "{\"OverallLevelIndex\": 1,"})
        EXPECT_FALSE(MetaAnalytics::RunInfoFromJson(text)) << text;
    // Wrong kinds in the less important fields do not reject the run: a numeric SceneName reads as
    // empty, and a Progress beyond float range reads as 0.
    const auto numbers = MetaAnalytics::RunInfoFromJson(
        R"({"OverallLevelIndex": 1, "MiniLevelID": 1, "Progress": 1e300,
            "LevelInfo": {"SceneName": 7, "AddedInVersion": [1], "Index": "x"}})");
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->LevelInfo.SceneName, "");
    EXPECT_EQ(numbers->Progress, 0.0f);
}
