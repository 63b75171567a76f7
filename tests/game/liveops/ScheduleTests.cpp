// The three schedule kinds as window tables, their parsers, and walks that stay bounded on data
// that never ends a window. Every boundary is 00:00 UTC whatever the device's time zone.
#include "game/liveops/schedules/Schedules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::RecurringSchedules;

namespace {

// A text that does not parse is reported as a failure, and the default DateTime is returned so
// that the rest of the table still runs. Dates without a time are accepted too and mean midnight.
DateTime At(const char* text) {
    auto parsed = DateTime::ParseRoundTrip(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(DateTime{});
}
// The first 19 characters reach to the seconds, as in 2025-12-29T00:00:00. Fractions and the zone
// suffix are cut off and therefore not compared.
std::string Show(const std::optional<DateTime>& t) { return t ? t->ToRoundTrip().substr(0, 19) : "none"; }

// One instant and the four answers expected of a schedule there. Start and end describe the window
// around the instant, so they are none while inactive; next is the following window's start, even
// during an active one.
struct Row {
    const char* at;
    bool active;
    const char* start; // "none" or the expected instant
    const char* end;
    const char* next;
};

// Runs the table in a time zone with summer time, so nothing local can hide behind UTC.
class Schedules : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Copied into a string because the pointer from getenv may no longer hold the old value
        // once setenv has replaced it.
        _oldTz = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "Europe/Berlin", 1);
        // The C library keeps its own zone data; tzset makes it read the changed variable.
        tzset();
    }
    void TearDown() override {
        // A variable that was not set before is removed again rather than left empty, because an
        // empty TZ is a setting of its own.
        if (_oldTz) setenv("TZ", _oldTz->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // The checks are expectations, not assertions, so one wrong row does not hide the others; the
    // row's instant is printed with each failure.
    static void Check(const ISchedule& schedule, std::initializer_list<Row> rows) {
        for (const Row& row : rows) {
            const DateTime t = At(row.at);
            EXPECT_EQ(schedule.IsActiveAt(t), row.active) << row.at;
            EXPECT_EQ(Show(schedule.CurrentWindowStartAt(t)), row.start) << row.at;
            EXPECT_EQ(Show(schedule.CurrentWindowEndAt(t)), row.end) << row.at;
            EXPECT_EQ(Show(schedule.NextWindowStartAt(t)), row.next) << row.at;
        }
    }

private:
    std::optional<std::string> _oldTz;
};

} // namespace

TEST_F(Schedules, FixedWindowAcrossTheYearEnd) {
    FixedWindowSchedule schedule;
    // The spaces around the dates are trimmed. The end date is itself part of the window, so an
    // end of 2 January closes at midnight on the 3rd, and that instant is already outside.
    ASSERT_TRUE(FixedWindowSchedule::TryCreate(std::string(" 2025-12-29"), std::string("2026-01-02 "), schedule));
    Check(schedule, {
                        {"2025-12-28T23:59:59Z", false, "none", "none", "2025-12-29T00:00:00"},
                        {"2025-12-29T00:00:00Z", true, "2025-12-29T00:00:00", "2026-01-03T00:00:00", "none"},
                        {"2025-12-31T23:30:00Z", true, "2025-12-29T00:00:00", "2026-01-03T00:00:00", "none"},
                        {"2026-01-02T23:59:59Z", true, "2025-12-29T00:00:00", "2026-01-03T00:00:00", "none"},
                        {"2026-01-03T00:00:00Z", false, "none", "none", "none"},
                    });
    // One day, across Berlin's autumn clock change.
    ASSERT_TRUE(FixedWindowSchedule::TryCreate(std::string("2025-10-26"), std::string("2025-10-26"), schedule));
    // Equal dates make a window of exactly 24 hours, though this day has 25 in Berlin. The first
    // row would already be 01:59:59 on the 26th by local time, so a schedule that used local dates
    // would wrongly be active there.
    Check(schedule, {
                        {"2025-10-25T23:59:59Z", false, "none", "none", "2025-10-26T00:00:00"},
                        {"2025-10-26T01:30:00Z", true, "2025-10-26T00:00:00", "2025-10-27T00:00:00", "none"},
                        {"2025-10-27T00:00:00Z", false, "none", "none", "none"},
                    });
}

TEST_F(Schedules, FixedWindowDates) {
    FixedWindowSchedule schedule;
    // A date must be written as four, two and two digits with hyphens and must exist in the
    // calendar. The list also holds a time part, an end before its start, an empty text and the
    // year 0000, which DateTime cannot represent.
    const std::pair<const char*, const char*> refused[] = {
        {"2025-11-28T00:00:00Z", "2025-11-28"}, {"2025-1-5", "2025-01-06"},   {"2025-11-28", "2025-11-27"}, {"", "2025-11-28"},
        {"2025-02-30", "2025-03-01"},           {"0000-01-01", "0000-01-02"}, {"2025/11/28", "2025-11-29"}};
    for (auto [start, end] : refused)
        EXPECT_FALSE(FixedWindowSchedule::TryCreate(std::string(start), std::string(end), schedule)) << start << " " << end;
    EXPECT_FALSE(FixedWindowSchedule::TryCreate(std::nullopt, std::string("2025-11-28"), schedule));
    EXPECT_TRUE(FixedWindowSchedule::TryCreate(std::string("\t2024-02-29\n"), std::string("2024-02-29"), schedule));
    // The leap day is a valid single-day window, and its end rolls over to 1 March.
    EXPECT_EQ(Show(schedule.End()), "2024-03-01T00:00:00");
}

TEST_F(Schedules, RecurringWindowsOverMonthsAndSpringClockChange) {
    // Three days open and four closed make a cycle of seven, counted from Wednesday 1 January.
    const RecurringSchedule schedule(At("2025-01-01"), 3, 4);
    // Week 4 starts 28 days after the anchor, on 29 January, and closes three days later on 1
    // February. 26 March is day 84, the start of cycle 12. Before the anchor nothing is active and
    // the anchor is the next start.
    Check(schedule, {
                        {"2024-12-31T23:59:59Z", false, "none", "none", "2025-01-01T00:00:00"},
                        {"2025-01-01T00:00:00Z", true, "2025-01-01T00:00:00", "2025-01-04T00:00:00", "2025-01-08T00:00:00"},
                        {"2025-01-03T23:59:59Z", true, "2025-01-01T00:00:00", "2025-01-04T00:00:00", "2025-01-08T00:00:00"},
                        {"2025-01-04T00:00:00Z", false, "none", "none", "2025-01-08T00:00:00"},
        // Week 4 runs from January into February.
                        {"2025-01-31T12:00:00Z", true, "2025-01-29T00:00:00", "2025-02-01T00:00:00", "2025-02-05T00:00:00"},
                        {"2025-02-01T00:00:00Z", false, "none", "none", "2025-02-05T00:00:00"},
        // 30 March 2025: Berlin skips an hour; the window still opens at 00:00 UTC.
                        {"2025-03-26T00:00:00Z", true, "2025-03-26T00:00:00", "2025-03-29T00:00:00", "2025-04-02T00:00:00"},
                        {"2025-03-30T01:30:00Z", false, "none", "none", "2025-04-02T00:00:00"},
                    });
    // 5 January is day 4, in the pause of cycle 0. The cycle's start is still 1 January, and the
    // last window is the one that closed on the 4th.
    const DateTime jan5 = At("2025-01-05");
    EXPECT_EQ(Show(schedule.WindowStartAt(jan5)), "2025-01-01T00:00:00");
    EXPECT_TRUE(schedule.HasLastWindowAt(jan5));
    EXPECT_EQ(Show(schedule.LastWindowStartAt(jan5)), "2025-01-01T00:00:00");
    EXPECT_EQ(Show(schedule.LastWindowEndAt(jan5)), "2025-01-04T00:00:00");
    // On 2 January the first window is still open, so none has ended yet.
    EXPECT_FALSE(schedule.HasLastWindowAt(At("2025-01-02")));
    // 20 December is 12 days before the anchor. -12 / 7 is cut toward zero to -1, so the start
    // given is 25 December, which lies after the instant asked about. Code that uses these two for
    // times before the anchor must expect that.
    EXPECT_EQ(Show(schedule.WindowStartAt(At("2024-12-20"))), "2024-12-25T00:00:00");
    EXPECT_EQ(schedule.CycleIndex(At("2024-12-20")), -1);
}

// A recurring schedule needs a start date, at least one open day and at least one closed day; a
// pause of 0 would give windows that never end.
TEST_F(Schedules, RecurringLoadRules) {
    RecurringSchedule schedule;
    EXPECT_TRUE(RecurringSchedule::TryCreate(std::string("2025-01-01"), 3, 4, schedule));
    EXPECT_FALSE(RecurringSchedule::TryCreate(std::string("2025-01-01"), 3, 0, schedule));
    EXPECT_FALSE(RecurringSchedule::TryCreate(std::string("2025-01-01"), 0, 4, schedule));
    EXPECT_FALSE(RecurringSchedule::TryCreate(std::nullopt, 3, 4, schedule));
    // The data set is not built in this test: everything reads as absent.
    EXPECT_FALSE(RecurringSchedule::TryLoadFromDatabase("CoinRush", schedule));
    // The successful creation above had set 3 days. They must not survive the refused calls, or a
    // caller could run on with an old schedule.
    EXPECT_EQ(schedule.DurationDays(), 0);
}

TEST_F(Schedules, WeeklyPhasesAcrossTheSundayMondayEdge) {
    WeeklyPhaseSchedule schedule;
    // The phases take turns by calendar week, Monday to Sunday. The anchor of Wednesday 5 March
    // belongs to the week of Monday 3 March, which is week 0 and uses Sun:1; week 1 uses Mon:2.
    ASSERT_TRUE(WeeklyPhaseSchedule::TryCreate(std::string("2025-03-05"), std::string("Sun:1;Mon:2"), schedule));
    // Active days that touch form one window even when they come from two phases: Sunday the 9th
    // plus Monday and Tuesday give 9 to 12 March. The rotation also runs backwards, so week -1
    // must wrap to the last phase and the schedule is active before its anchor, unlike a recurring
    // one.
    Check(schedule, {
        // Week -1 (phase Mon:2): 24-25 February, joined to the Sunday of week -2.
                        {"2025-02-24T10:00:00Z", true, "2025-02-23T00:00:00", "2025-02-26T00:00:00", "2025-03-09T00:00:00"},
                        {"2025-03-01T00:00:00Z", false, "none", "none", "2025-03-09T00:00:00"},
        // The Sunday of week 0 runs on into Monday and Tuesday of week 1, across the clock change.
                        {"2025-03-09T00:00:00Z", true, "2025-03-09T00:00:00", "2025-03-12T00:00:00", "2025-03-23T00:00:00"},
                        {"2025-03-10T12:00:00Z", true, "2025-03-09T00:00:00", "2025-03-12T00:00:00", "2025-03-23T00:00:00"},
                        {"2025-03-11T23:59:59Z", true, "2025-03-09T00:00:00", "2025-03-12T00:00:00", "2025-03-23T00:00:00"},
                        {"2025-03-12T00:00:00Z", false, "none", "none", "2025-03-23T00:00:00"},
                        {"2025-03-24T00:00:00Z", true, "2025-03-23T00:00:00", "2025-03-26T00:00:00", "2025-04-06T00:00:00"},
                        {"2025-03-30T01:30:00Z", false, "none", "none", "2025-04-06T00:00:00"},
                    });
}

TEST_F(Schedules, PhaseTexts) {
    // A phase is a three-letter day and a number of days that must fit before the week ends, so
    // Sun:1 and Mon:7 pass while Sun:2 and Mon:8 do not. Case, spaces and a plus sign are allowed.
    // An empty part is refused, also one made by a semicolon at the beginning or end.
    const std::pair<const char*, bool> cases[] = {
        {"Sat:2", true},   {"mon : 3", true},          {" MON:1", true},        {"Mon:+3", true},      {"Sun:1", true},
        {"Sun:2", false},  {"Mon:8", false},           {"Mon:0", false},        {"Mon:-1", false},     {"Monday:3", false},
        {"Mon:3;", false}, {";Mon:3", false},          {"Mon:3;;Tue:1", false}, {"Mon::3", false},     {"Mon3", false},
        {"Mon:3x", false}, {"Mon:99999999999", false}, {"Xyz:1", false},        {"Thu:2;Mon:7", true},
    };
    for (auto [text, ok] : cases) {
        std::vector<WeeklyPhaseSchedule::Phase> phases;
        EXPECT_EQ(WeeklyPhaseSchedule::TryParsePhases(std::string(text), phases), ok) << text;
        // A refused text leaves the list empty, so the phases read before the bad part are not
        // handed out.
        EXPECT_EQ(phases.empty(), !ok) << text;
    }
    std::vector<WeeklyPhaseSchedule::Phase> phases;
    EXPECT_FALSE(WeeklyPhaseSchedule::TryParsePhases(std::string(), phases));
    EXPECT_FALSE(WeeklyPhaseSchedule::TryParsePhases(std::nullopt, phases));
    // The order of the text is kept, not sorted by day, because the position decides which week a
    // phase applies to. ToString writes the full day name, which the parser does not accept, so
    // its output cannot be read back.
    ASSERT_TRUE(WeeklyPhaseSchedule::TryParsePhases(std::string("Fri:3;Mon:2"), phases));
    EXPECT_EQ(phases[0].ToString(), "Friday:3");
    EXPECT_EQ(phases[1].ToString(), "Monday:2");
}

// Every day active: no run ever ends, so each rotation of the phases counts as one window.
TEST_F(Schedules, WalksStayBoundedWhenEveryDayIsActive) {
    WeeklyPhaseSchedule one;
    ASSERT_TRUE(WeeklyPhaseSchedule::TryCreate(std::string("2025-03-05"), std::string("Mon:7"), one));
    // The window begins on Monday 3 March, ahead of the anchor on the 5th, since the whole week
    // counts. With no free day between them, the end of one window is also the next one's start.
    Check(one, {
                   {"2025-03-05T10:00:00Z", true, "2025-03-03T00:00:00", "2025-03-10T00:00:00", "2025-03-10T00:00:00"},
                   {"2025-03-09T23:59:59Z", true, "2025-03-03T00:00:00", "2025-03-10T00:00:00", "2025-03-10T00:00:00"},
                   {"2025-03-10T00:00:00Z", true, "2025-03-10T00:00:00", "2025-03-17T00:00:00", "2025-03-17T00:00:00"},
               });
    WeeklyPhaseSchedule three;
    ASSERT_TRUE(WeeklyPhaseSchedule::TryCreate(std::string("2025-03-05"), std::string("Mon:7;Mon:7;Mon:7"), three));
    // Three phases rotate in 21 days, so 12 March lies in 3 to 24 March. 20 February lies in the
    // rotation before, which starts 21 days earlier on 10 February.
    Check(three, {{"2025-03-12T10:00:00Z", true, "2025-03-03T00:00:00", "2025-03-24T00:00:00", "2025-03-24T00:00:00"},
                  {"2025-02-20T10:00:00Z", true, "2025-02-10T00:00:00", "2025-03-03T00:00:00", "2025-03-03T00:00:00"}});
}

TEST_F(Schedules, WalksStayBoundedOnLongAndEdgeData) {
    // Thousands of phases with one free day at the very end of the rotation.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "Mon:7;";
    // The last phase is added without a semicolon, since a trailing one would be refused. The
    // rotation is 3001 weeks, and its one free day is the final Sunday, so a forward walk from
    // week 0 crosses 21006 active days.
    text += "Mon:6";
    WeeklyPhaseSchedule longRun;
    ASSERT_TRUE(WeeklyPhaseSchedule::TryCreate(std::string("2025-03-05"), text, longRun));
    const DateTime t = At("2025-03-05T00:00:00Z");
    // The answers are checked just for being present: a walk that gave up too early on such a long
    // run would return nothing.
    EXPECT_TRUE(longRun.IsActiveAt(t));
    EXPECT_TRUE(longRun.CurrentWindowStartAt(t));
    EXPECT_TRUE(longRun.CurrentWindowEndAt(t));
    EXPECT_TRUE(longRun.NextWindowStartAt(t));

    // The calendar's edges and a hand-built empty schedule answer without looping.
    WeeklyPhaseSchedule edge(At("9999-12-27"), {{1, 7}, {2, 1}});
    const DateTime last(DateTime::MaxTicks);
    (void)edge.CurrentWindowEndAt(last);
    (void)edge.NextWindowStartAt(last);
    (void)edge.CurrentWindowStartAt(DateTime(0));
    // Without phases the rotation has length 0, so taking a week number modulo it must be avoided.
    WeeklyPhaseSchedule empty(At("2025-03-05"), {});
    EXPECT_FALSE(empty.IsActiveAt(t));
    EXPECT_FALSE(empty.NextWindowStartAt(t));

    // The two lengths add up to 4294967294, too much for a signed 32-bit sum, and that many days
    // in ticks exceeds 64 bits as well. The end therefore stops at the largest DateTime.
    const RecurringSchedule huge(At("0001-01-01"), 2147483647, 2147483647);
    EXPECT_TRUE(huge.IsActiveAt(last));
    EXPECT_EQ(huge.CurrentWindowEndAt(last)->Ticks(), DateTime::MaxTicks);
    // TryCreate refuses such lengths but the constructor takes them. The cycle is then 0 days
    // long, and each query must answer without dividing by it.
    const RecurringSchedule none(At("2025-01-01"), 0, 0);
    EXPECT_FALSE(none.IsActiveAt(t));
    EXPECT_FALSE(none.NextWindowStartAt(t));
}
