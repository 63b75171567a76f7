#include "game/shell/clocks/DailyResetClock.h"
#include "game/shell/clocks/DebugClockOffsets.h"

#include "game/shell/clocks/GameTime.h"
#include "game/shell/clocks/SystemTimeProvider.h"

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
        EXPECT_EQ(start.Kind(), DateTimeKind::Unspecified);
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
        {At(2024, 3, 10, 23, 59, 59), At(2024, 3, 4)},
        {At(2025, 1, 1, 12, 0), At(2024, 12, 30)}, // across the new year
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
    EXPECT_EQ(system.UtcNow(), At(2024, 3, 11, 12));
    EXPECT_EQ(GameTime::UtcNow(), At(2024, 3, 10, 12));

    GameTime::SetOffset(TimeSpan{TimeSpan::TicksPerHour});
    GameTime::Reload();
    EXPECT_EQ(GameTime::UtcNow(), At(2024, 3, 10, 13));
    LocalStorage::SetString(GameTime::OFFSET_TICKS_KEY, "not a number");
    GameTime::Reload();
    EXPECT_EQ(GameTime::UtcNow(), At(2024, 3, 10, 12));
    GameTime::Reload();
}

TEST(DateTime, RoundTripTextAndCalendar) {
    const DateTime utc = DateTime::FromParts(2024, 3, 10, 8, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(utc.ToRoundTrip(), "2024-03-10T08:00:00.0000000Z");
    auto parsed = DateTime::ParseRoundTrip("2024-03-10T08:00:00.0000000Z");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, utc);
    EXPECT_EQ(parsed->Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::ParseRoundTrip("2024-03-10T10:30:00+02:30"), utc);
    EXPECT_EQ(DateTime::ParseRoundTrip("2024-03-10")->Kind(), DateTimeKind::Unspecified);
    for (const char* bad : {"", "2024-02-30", "2024-03-10T25:00:00Z", "2024-03-10T08:00:00.Z", "garbage",
                            "2024-03-10T08:00:00+99:00"})
        EXPECT_FALSE(DateTime::ParseRoundTrip(bad)) << bad;
    EXPECT_EQ(DateTime::FromUnixSeconds(0)->Ticks(), DateTime::UnixEpochTicks);
    EXPECT_FALSE(DateTime::FromUnixSeconds(253402300800));
    EXPECT_EQ(DateTime::FromUnixSeconds(1710057600)->ToRoundTrip(), "2024-03-10T08:00:00.0000000Z");
}
