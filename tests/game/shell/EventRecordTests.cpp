#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"

#include <gtest/gtest.h>

#include <string>

using namespace Frostmere;

namespace {

TEST(EventRecordTest, ScoresAreNeverNegativeAndTheBestShareStaysInRange) {
    struct Case {
        float score;
        float length;
        float expectedScore;
        float expected01;
    };
    const Case cases[] = {
        {-3.0f, 100.0f, 0.0f, 0.0f}, {250.0f, 100.0f, 250.0f, 1.0f}, {25.0f, 100.0f, 25.0f, 0.25f},
        {50.0f, 0.0f, 50.0f, 0.0f}, // a level without length must not divide by zero
        {50.0f, -10.0f, 50.0f, 0.0f},
    };
    for (const Case& c : cases) {
        BestScoreChangedEvent e(c.score, c.length);
        EXPECT_FLOAT_EQ(e.score, c.expectedScore) << c.score << " over " << c.length;
        EXPECT_FLOAT_EQ(e.score01, c.expected01) << c.score << " over " << c.length;
    }
    ScoreChangedEvent s(-1.0f, 0.5f);
    EXPECT_FLOAT_EQ(s.score, 0.0f);
    EXPECT_FLOAT_EQ(s.score01, 0.5f);
}

RunEndedEvent g_runEnded;
GameStateChangedEvent g_stateChanged;

TEST(EventRecordTest, DefaultRecordsAreEmpty) {
    g_runEnded = RunEndedEvent(RunInfo{3, LevelInfo(1, 2, "Hill", "1.0"), LevelStartType::Retry, 50.0f, 2}, true);
    g_stateChanged = GameStateChangedEvent(GameState::Play, GameState::Slingshot, true, true);
    EventBus<RunEndedEvent>::Register(+[](const RunEndedEvent& e) { g_runEnded = e; });
    EventBus<GameStateChangedEvent>::Register(+[](const GameStateChangedEvent& e) { g_stateChanged = e; });
    EventBus<RunEndedEvent>::Raise();
    EventBus<GameStateChangedEvent>::Raise();

    EXPECT_FALSE(g_runEnded.isCompleted);
    EXPECT_EQ(g_runEnded.runInfo.OverallLevelIndex, 0);
    EXPECT_EQ(g_runEnded.runInfo.LevelInfo, LevelInfo());
    EXPECT_EQ(g_runEnded.runInfo.StartedType, LevelStartType::New);
    EXPECT_EQ(static_cast<int>(g_stateChanged.state), 0);
    EXPECT_EQ(static_cast<int>(g_stateChanged.previousState), 0);
    EXPECT_FALSE(g_stateChanged.cut);
    EXPECT_FALSE(g_stateChanged.finish);
}

} // namespace
