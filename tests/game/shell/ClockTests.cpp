/*
 * Checks the game's clocks against fixed dates: the daily and weekly reset bounds, the debug
 * offsets, a trusted time that does not run backwards, and the text form of DateTime. FakeClock
 * takes the place of the device clock and a local variable that of the monotonic counter, so time
 * moves only when a test moves it. Offsets and the trusted mark pass through a temporary
 * LocalStorage; a value changed there is picked up after Reload, or after Reset for the trusted
 * time.
 */
#include "game/shell/clocks/DailyResetClock.h"
#include "game/shell/clocks/DebugClockOffsets.h"

#include "game/shell/clocks/GameTime.h"
#include "game/shell/clocks/SystemTimeProvider.h"
#include "game/shell/clocks/TrustedTime.h"

#include "engine/core/Log.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;

namespace {
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return DateTime::FromParts(y, mo, d, h, mi, s, ms);
}
} // namespace

TEST(DailyResetClock, CyclesRunFromEightToEight) {
    struct Case {
        DateTime time, start, end;
    };
    const Case cases[] = {
        {At(2024, 3, 10, 7, 59, 59), At(2024, 3, 9, 8), At(2024, 3, 10, 8)},
        {At(2024, 3, 10, 7, 59, 59, 999), At(2024, 3, 9, 8), At(2024, 3, 10, 8)},
        {At(2024, 3, 10, 8, 0, 0), At(2024, 3, 10, 8), At(2024, 3, 11, 8)},
        {At(2024, 3, 10, 23, 59, 59), At(2024, 3, 10, 8), At(2024, 3, 11, 8)},
        {At(2024, 3, 11, 0, 0, 0), At(2024, 3, 10, 8), At(2024, 3, 11, 8)},
        {At(2024, 3, 1, 3, 0, 0), At(2024, 2, 29, 8), At(2024, 3, 1, 8)},
        {At(2025, 1, 1, 0, 30, 0), At(2024, 12, 31, 8), At(2025, 1, 1, 8)},
    };
    DailyResetClock clock;
    EXPECT_EQ(clock.ResetHour(), 8);
    for (const auto& c : cases) {
        DateTime start, end;
        clock.GetCycle(c.time.WithKind(DateTimeKind::Utc), start, end);
        EXPECT_EQ(start, c.start) << c.time.ToRoundTrip();
        EXPECT_EQ(end, c.end) << c.time.ToRoundTrip();
        // Equality ignores the kind: cycle starts are Unspecified and week starts Utc, yet both
        // compare equal to values made by At. The kind therefore needs a check of its own.
        EXPECT_EQ(start.Kind(), DateTimeKind::Unspecified);
        // Both ends are excluded: the start itself is outside, and one tick later is inside.
        EXPECT_FALSE(clock.IsWithinCycle(start, start, end));
        EXPECT_FALSE(clock.IsWithinCycle(end, start, end));
        EXPECT_TRUE(clock.IsWithinCycle(start + TimeSpan{1}, start, end));
    }
}

TEST(DailyResetClock, WeeksStartOnMondayAtMidnight) {
    struct Case {
        DateTime time, start;
    };
    const Case cases[] = {
        {At(2024, 3, 17, 23, 0), At(2024, 3, 11)}, // Sunday
        {At(2024, 3, 11, 0, 0), At(2024, 3, 11)},  // Monday midnight
        {At(2024, 3, 11, 7, 0), At(2024, 3, 11)},  // before the daily reset, same week
        {At(2024, 3, 10, 23, 59, 59), At(2024, 3, 4)}, {At(2025, 1, 1, 12, 0), At(2024, 12, 30)}, // across the new year
    };
    DailyResetClock clock;
    for (const auto& c : cases) {
        DateTime start, end;
        clock.GetWeek(c.time.WithKind(DateTimeKind::Utc), start, end);
        EXPECT_EQ(start, c.start) << c.time.ToRoundTrip();
        EXPECT_EQ(end, c.start.AddDays(7)) << c.time.ToRoundTrip();
        EXPECT_EQ(start.Kind(), DateTimeKind::Utc);
        EXPECT_EQ(start.DayOfWeek(), 1);
    }
}

TEST(Clocks, DebugOffsetsShiftTheirOwnClockOnly) {
    if (!DebugClockOffsets::HonouredInThisBuild()) GTEST_SKIP() << "this build has no developer tools";
    ShellTest::TempStorage storage;
    ShellTest::FakeClock device(At(2024, 3, 10, 12));
    LocalStorage::SetLong(TimeProviderCheatOffset::OffsetTicksKey, TimeSpan::TicksPerDay);
    GameTime::Reload();
    TimeProviderCheatOffset offset;
    SystemTimeProvider system(offset);
    // One day was stored under the cheat offset's key alone, so the system provider moves to the
    // 11th and GameTime stays on the 10th.
    EXPECT_EQ(system.UtcNow(), At(2024, 3, 11, 12));
    EXPECT_EQ(GameTime::UtcNow(), At(2024, 3, 10, 12));

    GameTime::SetOffset(TimeSpan{TimeSpan::TicksPerHour});
    // The offset surviving a reload shows that SetOffset stored it; the unreadable text below
    // counts as no offset.
    GameTime::Reload();
    EXPECT_EQ(GameTime::UtcNow(), At(2024, 3, 10, 13));
    LocalStorage::SetString(GameTime::OFFSET_TICKS_KEY, "not a number");
    GameTime::Reload();
    EXPECT_EQ(GameTime::UtcNow(), At(2024, 3, 10, 12));
    GameTime::Reload();
}

// The device clock moved by hand, the game restarted or not between moves: the trusted time
// never goes back, follows a forward move once, and runs on the monotonic counter while held.
TEST(TrustedTime, AClockMovedBackIsHeldAtTheHighestTimeGiven) {
    const DateTime start = At(2026, 12, 10, 10).WithKind(DateTimeKind::Utc);
    const double day = 86400;
    struct Step {
        const char* what;
        double deviceMove; // seconds, from the previous step
        double waited;     // seconds of the monotonic counter since the previous step
        bool restart;
        double expected;   // trusted time, seconds after start
    };
    // Device moves add up, while waiting touches only the counter. The third step puts the device
    // at +1 day, above the 120 s reached, so it is followed. The fourth takes it back to 0 and the
    // mark of one day holds; 30 s of waiting are added to that, and the last move brings the
    // device to one day and 60 s, ahead again.
    const Step steps[] = {
        {"back a day", -day, 0, false, 0},
        {"waiting while held", 0, 120, false, 120},
        {"forward a day", 2 * day, 0, false, day},
        {"back again, restarted", -day, 0, true, day},
        {"back again, waiting", 0, 30, false, day + 30},
        {"the clock catches up", day + 60, 0, false, day + 60},
    };
    ShellTest::TempStorage storage;
    ShellTest::FakeClock device(start);
    double mono = 0;
    TrustedTime::SetMonotonicSource([&mono] { return mono; });
    EXPECT_EQ(TrustedTime::UtcNow(), start);
    for (const auto& step : steps) {
        device.Advance(step.deviceMove);
        mono += step.waited;
        if (step.restart) {
            // The mark has to be saved before the storage is reopened, or the restart would not
            // find it. The counter begins again at 0, so the held time cannot rest on its old
            // value.
            TrustedTime::Save();
            storage.Reopen();
            mono = 0;
        }
        EXPECT_EQ(TrustedTime::UtcNow(), start.AddSeconds(step.expected)) << step.what;
        EXPECT_GE(TrustedTime::Now(), TrustedTime::UtcNow().ToLocalTime()) << step.what;
    }
    // The source refers to the local mono, so it has to be taken out before the test ends.
    TrustedTime::SetMonotonicSource({});
}

TEST(TrustedTime, ServerAnswersAndDamagedMarks) {
    Engine::LogCapture log;
    ShellTest::TempStorage storage;
    const DateTime start = At(2026, 12, 10, 10).WithKind(DateTimeKind::Utc);
    ShellTest::FakeClock device(start);
    double mono = 0;
    TrustedTime::SetMonotonicSource([&mono] { return mono; });
    // With an answer the device clock no longer counts, forward or back.
    TrustedTime::AdoptServerTime(start.AddSeconds(3600).UnixSeconds());
    device.Advance(5 * 86400.0);
    mono = 10;
    // 3600 s from the answer plus 10 s on the counter; the five days on the device do not enter.
    EXPECT_EQ(TrustedTime::UtcNow(), start.AddSeconds(3610));
    // An answer behind the mark never takes the time back.
    TrustedTime::AdoptServerTime(start.UnixSeconds());
    EXPECT_EQ(TrustedTime::UtcNow(), start.AddSeconds(3610));

    // A stored mark that is no date is dropped once, with a line, and the clock is taken as it is.
    for (const char* bad : {"-5", "12", "not a number", "3155378975999999999999"}) {
        LocalStorage::SetString(TrustedTime::UtcMarkKey, bad);
        // Makes the next read take the stored text anew. It also lets go of the server's answer,
        // as the device time is returned again.
        TrustedTime::Reset();
        EXPECT_EQ(TrustedTime::UtcNow(), device.Now()) << bad;
    }
    EXPECT_EQ(log.Count("[TrustedTime] The stored mark"), 1);
    TrustedTime::SetMonotonicSource({});
}

TEST(DateTime, RoundTripTextAndCalendar) {
    const DateTime utc = DateTime::FromParts(2024, 3, 10, 8, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(utc.ToRoundTrip(), "2024-03-10T08:00:00.0000000Z");
    auto parsed = DateTime::ParseRoundTrip("2024-03-10T08:00:00.0000000Z");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, utc);
    EXPECT_EQ(parsed->Kind(), DateTimeKind::Utc);
    // 10:30 at two and a half hours ahead of UTC is 08:00 UTC.
    EXPECT_EQ(DateTime::ParseRoundTrip("2024-03-10T10:30:00+02:30"), utc);
    EXPECT_EQ(DateTime::ParseRoundTrip("2024-03-10")->Kind(), DateTimeKind::Unspecified);
    // The rejected texts include a day February does not have, an hour of 25, a decimal point with
    // no digits after it and an offset of 99 hours.
    for (const char* bad :
         {"", "2024-02-30", "2024-03-10T25:00:00Z", "2024-03-10T08:00:00.Z", "garbage", "2024-03-10T08:00:00+99:00"})
        EXPECT_FALSE(DateTime::ParseRoundTrip(bad)) << bad;
    EXPECT_EQ(DateTime::FromUnixSeconds(0)->Ticks(), DateTime::UnixEpochTicks);
    EXPECT_FALSE(DateTime::FromUnixSeconds(253402300800));
    EXPECT_EQ(DateTime::FromUnixSeconds(1710057600)->ToRoundTrip(), "2024-03-10T08:00:00.0000000Z");
}
