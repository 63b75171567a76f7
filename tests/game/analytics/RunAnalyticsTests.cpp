/*
 * Plays scripted runs against the analytics facade and checks what reaches the sink, text and
 * order alike. The run tests build a Game, set the run's descriptor and score by hand, call the
 * level writer at the start and the end of the run, and raise bus events for what the rider does
 * in between. The expected JSON is put together from shared fragments, so one renamed or moved key
 * fails many lines at once. The start has to come before the events and the end, because the end
 * reports what was counted since the start.
 */
#include "AnalyticsTestSupport.h"

#include "game/analytics/LevelAnalytics.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RiderEvents.h"

#include <gtest/gtest.h>

namespace {

using namespace AnalyticsTest;

// Goes into fmt as an argument and not as a format string, so its text is not searched for
// placeholders. It has no outer braces: the caller writes the params object around it.
constexpr const char* Mission =
    R"("run_id":"5f0c1d2e-0000-4000-8000-000000000001","run_number":7,"missionType":"regular","missionStartedType":"retry","missionName":"101")";
constexpr const char* Blocks =
    R"("balance":120,"sc_balance":7,"hc_balance":3,"sled_ticket_balance":4,"slingshot_level":2,"sled_level":3,"income_level":1,"rocket_level":4)";

std::string MiniStart(int id, int score) {
    // Doubled braces print as one, while {0} is the id in three places: MiniStart(2, 0) gives id
    // 2, miniMissionID 2 and miniMissionName "2".
    return fmt::format(
        R"({{"type":"minilevel_started","id":{0},"params":{{"run_id":"5f0c1d2e-0000-4000-8000-000000000001","run_number":7,"missionID":1,"miniMissionID":{0},"miniMissionName":"{0}","skin":"5",{1},"current_score":{2},"high_score":40,"ticket_multiplier":2}}}})",
        id, Blocks, score);
}

std::string MiniEnd(const char* kind, int id, int startScore, int booster, int turn) {
    // The end carries the map given at the start, with the score set again, "skin" removed and
    // the mini level's counts added.
    (void)startScore;
    // The score is fixed at 60, the value at the end of the run, so mini level 2, which began at
    // 0, ends with 60 as well.
    return fmt::format(
        R"({{"type":"{0}","id":{1},"params":{{"run_id":"5f0c1d2e-0000-4000-8000-000000000001","run_number":7,"missionID":1,"miniMissionID":{1},"miniMissionName":"{1}",{2},"current_score":60,"high_score":40,"ticket_multiplier":2,"rocket_booster_used":{3},"turn_controls_used":{4}}}}})",
        kind, id, Blocks, booster, turn);
}

std::string Attribution(const std::string& name) { return R"({"type":"attribution","name":")" + name + R"(","params":{}})"; }

// A retry of mission 1 that starts in mini level 2 and fails in mini level 4, with one booster
// in mini level 3 and steering in mini level 2.
TEST(RunAnalytics, AScriptedRunReportsItsMissionAndEveryMiniLevelItPassed) {
    Game game;
    game.score.progress = 0;
    game.score.best = 40;
    RunInfo start = game.run.current;
    start.StartedType = LevelStartType::Retry;
    start.MiniLevelID = 2;
    game.run.current = start;

    game.facade->Level().LevelStart(start);
    EventBus<SteeredEvent>::Raise(SteeredEvent({0.5f, 0.0f}, 0.5f));
    EventBus<SteeredEvent>::Raise(SteeredEvent({0.0f, 0.0f}, 0.0f)); // no steering: ignored
    // Only the descriptor changes here and nobody tells the facade. The mini levels passed are
    // written when the run ends, which is why mini level 3 is expected to start with score 60
    // although the score is still 0 at this point.
    game.run.current.MiniLevelID = 3;
    // Two state changes but one use: the expected count for mini level 3 is 1.
    EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(BoosterState::Available));
    EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(BoosterState::Active));
    game.run.current.MiniLevelID = 4;
    game.score.progress = 60;
    RunInfo end = game.run.current;
    game.facade->Level().LevelFail(end);

    const std::vector<std::string> expected = {
        fmt::format(
            R"({{"type":"mission_started","id":1,"params":{{{0},{1},"current_score":0,"high_score":40,"ticket_multiplier":2}}}})",
            Mission, Blocks),
        MiniStart(2, 0),
        Attribution("finish_level_1_50"),
        fmt::format(
            R"({{"type":"mission_failed","params":{{{0},{1},"current_score":60,"high_score":40,"ticket_multiplier":2,"rocket_booster_used":1}}}})",
            Mission, Blocks),
        Attribution("reached_minilevel1_2_ltv"),
        MiniEnd("minilevel_completed", 2, 0, 0, 1),
        MiniStart(3, 60),
        Attribution("reached_minilevel1_3_ltv"),
        MiniEnd("minilevel_completed", 3, 60, 1, 0),
        MiniStart(4, 60),
        MiniEnd("minilevel_failed", 4, 60, 0, 0),
    };
    EXPECT_EQ(game.Lines(), expected);
    // Only the mini level the run ended in is saved, not 2 or 3, which it passed.
    EXPECT_EQ(game.run.savedMiniLevels, std::vector<std::int32_t>{4});

    // The counters start again with the next run, and "finish_level_1_50" went out for good.
    game.sink.ClearRecords();
    // Started and ended in mini level 1, the run passes no others, so six lines are enough for the
    // mission, its one mini level and two attributions.
    game.run.current.MiniLevelID = 1;
    game.facade->Level().LevelStart(game.run.current);
    game.facade->Level().LevelCompleted(game.run.current);
    const auto lines = game.Lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], Attribution("finish_level_1"));
    // The closing brace is part of the searched text, so the count must be the last param and
    // exactly 0.
    EXPECT_NE(lines[3].find(R"("rocket_booster_used":0})"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[4], Attribution("reached_minilevel1_1_ltv"));
}

TEST(RunAnalytics, FinishAttributionOnlyForListedMissionsAndNeverInEventRuns) {
    struct Case {
        int overallIndex;
        bool eventRun;
        std::vector<std::string> attributions;
    };
    const Case cases[] = {
        {10, false, {}},                    // mission 11 is not listed
        {11, false, {"finish_level_12"}},   // mission 12 is
        {11, true, {}},                     // an event run sends none
    };
    for (const Case& c : cases) {
        Game game;
        game.run.eventRun = c.eventRun;
        game.run.current.OverallLevelIndex = c.overallIndex;
        game.run.current.MiniLevelID = 6;
        game.facade->Level().LevelStart(game.run.current);
        game.facade->Level().LevelCompleted(game.run.current);
        std::vector<std::string> attributions;
        for (const auto& r : game.sink.Records())
            if (r.kind == Engine::AnalyticsSink::Kind::Attribution) attributions.push_back(r.name);
        // The whole list is compared, so this also proves that no "reached_minilevel" attribution
        // goes out for these missions.
        EXPECT_EQ(attributions, c.attributions) << "overall index " << c.overallIndex;
        EXPECT_EQ(game.run.savedMiniLevels.size(), c.eventRun ? 0u : 1u);
    }
}

TEST(RunAnalytics, TheFacadeKeepsTheRunDescriptorAndIsReadyFromItsStart) {
    LiveAnalytics live;
    EXPECT_FALSE(live.IsReady());
    {
        // The inner block ends the Game, and its facade with it, before the last check on live.
        Game game(&live);
        EXPECT_EQ(live.current, game.facade.get());
        EXPECT_TRUE(live.IsReady());
        game.run.current.OverallLevelIndex = 3;
        EventBus<LevelLoadingEndEvent>::Raise();
        EXPECT_EQ(game.provider->ActualRunInfo()->OverallLevelIndex, 3);

        // Before its initialise step a facade has no run descriptor and no writers.
        SdkAnalyticsProvider fresh(game.sink);
        GameAnalyticsService early(AnalyticsContext{fresh, &game.sink});
        EXPECT_FALSE(early.IsReady());
        EXPECT_THROW(early.Level(), std::logic_error);
        EXPECT_EQ(early.MetaOrNull(), nullptr);
    }
    EXPECT_FALSE(live.IsReady()) << "the facade went with its scene";
}

} // namespace
