/*
 * Checks the small records the shell passes around: how score events bound their numbers, what an
 * event raised without arguments carries, and how version text is read and ordered. Three of the
 * tests build a value and compare its fields directly. The test of default records goes through
 * the event bus instead, with file-level globals to receive what the handlers get. Table cases
 * print their input on failure, so a broken row can be found from the log.
 */
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/types/LevelInfo.h"
#include "game/shell/types/Version.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Frostmere;

namespace {

// The share is score divided by length, held between 0 and 1: 25 over 100 gives 0.25, while 250
// over 100 would be 2.5 and gives 1. A zero or negative length gives a share of 0 but leaves the
// score itself alone.
TEST(EventRecordTest, ScoresAreNeverNegativeAndTheBestShareStaysInRange) {
    struct Case {
        float score;
        float length;
        float expectedScore;
        float expected01;
    };
    const Case cases[] = {
        {-3.0f, 100.0f, 0.0f, 0.0f},   {250.0f, 100.0f, 250.0f, 1.0f},
        {25.0f, 100.0f, 25.0f, 0.25f}, {50.0f, 0.0f, 50.0f, 0.0f}, // a level without length must not divide by zero
        {50.0f, -10.0f, 50.0f, 0.0f},
    };
    for (const Case& c : cases) {
        BestScoreChangedEvent e(c.score, c.length);
        EXPECT_FLOAT_EQ(e.score, c.expectedScore) << c.score << " over " << c.length;
        EXPECT_FLOAT_EQ(e.score01, c.expected01) << c.score << " over " << c.length;
    }
    // This event is handed its share ready-made, so just the score is raised to 0 here and 0.5
    // passes through unchanged.
    ScoreChangedEvent s(-1.0f, 0.5f);
    EXPECT_FLOAT_EQ(s.score, 0.0f);
    EXPECT_FLOAT_EQ(s.score01, 0.5f);
}

// These sit outside the test because its handlers are plain function pointers, which cannot
// capture locals.
RunEndedEvent g_runEnded;
GameStateChangedEvent g_stateChanged;

TEST(EventRecordTest, DefaultRecordsAreEmpty) {
    // Both globals start with values unlike the defaults, so the checks below fail if a handler
    // did not run or a field kept its old value.
    g_runEnded = RunEndedEvent(RunInfo{3, LevelInfo(1, 2, "Hill", "1.0"), LevelStartType::Retry, 50.0f, 2}, true);
    g_stateChanged = GameStateChangedEvent(GameState::Play, GameState::Slingshot, true, true);
    // The returned registrations are kept in locals that outlive both Raise calls.
    auto runEnded = EventBus<RunEndedEvent>::Register(+[](const RunEndedEvent& e) { g_runEnded = e; });
    auto stateChanged = EventBus<GameStateChangedEvent>::Register(+[](const GameStateChangedEvent& e) { g_stateChanged = e; });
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

TEST(EventRecordTest, LevelInfoReadsItsVersionLeniently) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"1.9.3", "1.9.3"},       {" 2.0 ", "2.0"},    {"1.2.3.4", "1.2.3.4"}, {"", "0.0.0.0"},     {"1", "0.0.0.0"},
        {"1.2.3.4.5", "0.0.0.0"}, {"1.-2", "0.0.0.0"}, {"a.b", "0.0.0.0"},     {"1..2", "0.0.0.0"}, {"99999999999.1", "0.0.0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelInfo(0, 7, "Hill", c.text).AddedInVersion.ToString(), c.expected) << '"' << c.text << '"';
}

TEST(EventRecordTest, VersionsOrderByComponentWithAbsentOnesBelow) {
    // value() throws when the text does not parse, so a typing slip in a case fails the test
    // instead of comparing defaults.
    auto v = [](const char* text) { return Version::TryParse(text).value(); };
    // A missing component ranks below an explicit zero, so 1.2 and 1.2.0 are different versions.
    EXPECT_LT(v("1.2"), v("1.2.0"));
    EXPECT_LT(v("1.2.0"), v("1.2.0.0"));
    EXPECT_LT(v("0.0.0"), v("0.0.0.0"));
    // Components compare as numbers: as text, 1.10 would sort before 1.9.
    EXPECT_LT(v("1.9"), v("1.10"));
    EXPECT_LT(v("1.9.9.9"), v("2.0"));
    EXPECT_EQ(v("3.1"), Version(3, 1));
}

} // namespace
