/*
 * Tests the shell's stored counters: runs per day, attempts and sessions per level, first launch
 * date, previous session date and total playtime. Apart from the pure parsing test, a test opens a
 * temporary storage, seeds the keys a service loads, starts the service and drives it by direct
 * calls or by GameStateChangedEvent on the bus. Results are read back through the getters and
 * through the storage keys, since the stored text is what the next session starts from. Seeds that
 * Start reads must therefore be written before it.
 */
#include "game/shell/counters/AppLifecycleService.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/CoreRunCounter.h"
#include "game/shell/counters/DailyCoreRunsService.h"
#include "game/shell/counters/LastSessionDateLocalStorage.h"
#include "game/shell/counters/LastSessionDateService.h"
#include "game/shell/counters/LevelSessionTracker.h"
#include "game/shell/counters/PlaytimeService.h"

#include "engine/core/Log.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "engine/core/Time.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;

namespace {

// The overall index and the level info are separate fields, so a test can tell which one a tracker
// uses. The tests edit info.Index in place and never fire changed, so a tracker notices a new
// level only by reading the index again when it is called.
struct FakeLevels : ILevelsProgressionTracker {
    int overallIndex = 0;
    LevelInfo info;
    CallbackList<int, int> changed;
    int OverallLevelIndex() const override { return overallIndex; }
    const LevelInfo& CurrentLevelInfo() const override { return info; }
    CallbackList<int, int>& OnLevelChanged() override { return changed; }
};

struct FakeTime : ITimeProvider {
    DateTime now;
    DateTime UtcNow() const override { return now; }
};

// Throws while the time is not valid, so a service that asks for the time too early fails its test
// instead of quietly storing a default date.
struct FakeServerTime : IServerTimeProvider {
    bool valid = false;
    DateTime now;
    CallbackList<bool> changed;
    DateTime UtcNow() const override {
        if (!valid) throw std::logic_error("invalid");
        return now;
    }
    bool IsServerTimeValid() const override { return valid; }
    CallbackList<bool>& OnServerTimeValidChanged() override { return changed; }
    void BecomeValid(DateTime at) {
        // Both fields must be set before the callbacks run: a listener that reads UtcNow during
        // the notification would otherwise hit the throw or get the old time.
        now = at;
        valid = true;
        changed(true);
    }
};

// The UTC kind matters because the expected storage texts end in Z. The default hour is noon, so
// Day(3, 10) is 2024-03-10T12:00:00Z.
DateTime Day(int month, int day, int hour = 12) {
    return DateTime::FromParts(2024, month, day, hour, 0, 0, 0, DateTimeKind::Utc);
}

} // namespace

// An entry survives only as a full yyyy-MM-dd date, one colon and a whole number. Spaces and a
// plus sign around the number are accepted, so ": +5 " becomes 5, while a missing count, an
// unpadded date, a second colon or 30 February drops that entry alone and leaves its neighbours
// intact. When a date occurs twice the later entry wins, so 1 then 4 gives 4.
TEST(DailyCoreRuns, MalformedEntriesAreDropped) {
    const auto days = DailyCoreRunsService::Parse("2024-03-01:3;2024-03-05;2024-03-02:x;2024-03-03: +5 ;2024-3-4:1;"
                                                  "2024-03-01:x:2;;2024-02-30:1");
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(DailyCoreRunsService::Serialize(days), "2024-03-01:3;2024-03-03:5");
    EXPECT_TRUE(DailyCoreRunsService::Parse("").empty());
    EXPECT_EQ(DailyCoreRunsService::Serialize(DailyCoreRunsService::Parse("2024-03-01:1;2024-03-01:4")), "2024-03-01:4");
}

TEST(DailyCoreRuns, KeepsTheSevenNewestPastDaysAndToday) {
    ShellTest::TempStorage storage;
    std::string text;
    // Day d gets d runs, so the expected text and average show at once which days were kept.
    for (int d = 1; d <= 9; ++d) text += fmt::format("{}2024-03-{:02}:{}", d == 1 ? "" : ";", d, d);
    text += ";2024-03-20:4"; // a day after today: the device clock was set back
    LocalStorage::SetString("daily_core_runs", text);

    CoreRunCounterLocalStorage runStorage;
    bool eventActive = false;
    // The predicate captures the flag by reference, so changing eventActive later switches the
    // kind of run without building a new counter.
    CoreRunCounter counter(runStorage, [&] { return eventActive; });
    FakeTime time;
    time.now = Day(3, 10);
    DailyCoreRunsLocalStorage dailyStorage;
    DailyCoreRunsService daily(counter, time, dailyStorage);
    daily.Start();

    counter.OnRunStarted();
    // With today at 10 March, days 1 and 2 fall outside the seven newest past days and 20 March is
    // dropped as a future day. Today is added with one run.
    EXPECT_EQ(LocalStorage::GetString("daily_core_runs"),
              "2024-03-03:3;2024-03-04:4;2024-03-05:5;2024-03-06:6;2024-03-07:7;2024-03-08:8;2024-03-09:9;2024-03-10:1");
    // Today is left out of the average: (3+4+5+6+7+8+9) / 7 = 6. Counting today's single run would
    // give 43 / 8 = 5.375.
    EXPECT_FLOAT_EQ(daily.AverageRunsPerActiveDay(), 6.0f);

    // Event-level runs count per day but not as core runs.
    eventActive = true;
    int counted = 0;
    auto onCoreRunCounted = counter.CoreRunCounted().Add([&](int) { ++counted; });
    counter.OnRunStarted();
    EXPECT_EQ(counted, 0);
    EXPECT_EQ(LocalStorage::GetInt("core_runs", 0), 1);
    // Days are kept in date order, so the last entry is today: one core run plus one event run
    // makes 2.
    EXPECT_EQ(daily.Days().back().second, 2);
    daily.Dispose();
    counter.OnRunStarted();
    EXPECT_EQ(daily.Days().back().second, 2);
}

TEST(Counters, AttemptsAndLevelSessions) {
    ShellTest::TempStorage storage;
    FakeLevels levels;
    levels.overallIndex = 2;
    levels.info.Index = 2;
    AttemptTracker attempts(levels);
    attempts.Start();
    EXPECT_EQ(attempts.TotalAttempts(), 0);
    // Entering the slingshot from or to the menu is no attempt; only the pair with Play first and
    // Slingshot second, raised below, counts.
    EventBus<GameStateChangedEvent>::Raise({GameState::Slingshot, GameState::Menu, false, false});
    EXPECT_EQ(attempts.TotalAttempts(), 0);
    EventBus<GameStateChangedEvent>::Raise({GameState::Play, GameState::Slingshot, false, false});
    EXPECT_EQ(attempts.TotalAttempts(), 1);
    EXPECT_EQ(attempts.CurrentLevelAttempts(), 1);
    EXPECT_EQ(LocalStorage::GetInt("o_try", 0), 1);
    attempts.OnRunStarted();
    // The level changes between two runs. The per-level count restarts, so the run on level 3 is
    // its first, while the total goes on.
    levels.info.Index = 3;
    attempts.OnRunStarted();
    EXPECT_EQ(attempts.CurrentLevelAttempts(), 1);
    EXPECT_EQ(LocalStorage::GetInt("prev_level", -1), 3);
    attempts.Dispose();
    EventBus<GameStateChangedEvent>::Raise({GameState::Play, GameState::Slingshot, false, false});
    // The total is 3: one attempt from the event and two from direct calls. The event after
    // Dispose adds nothing, and a new tracker gets the total from storage without being started.
    EXPECT_EQ(AttemptTracker(levels).TotalAttempts(), 3);

    LevelSessionTracker sessions(levels);
    sessions.Start();
    // A second Start counts as another session on the level, so Start is to be called once per
    // session.
    sessions.Start();
    EXPECT_EQ(sessions.GetSessionsOnLevel(3), 2);
    EXPECT_EQ(LocalStorage::GetInt("level_session_count_3", 0), 2);
    LocalStorage::SetInt("level_session_count_1", 4);
    // Sums the stored counts from the given level up to the current one: 4 for level 1, nothing
    // for level 2 and 2 for level 3. A start beyond the current level gives 0.
    EXPECT_EQ(sessions.GetSessionsFromLevel(1), 6);
    EXPECT_EQ(sessions.GetSessionsFromLevel(5), 0);
}

TEST(Counters, FirstLaunchDate) {
    ShellTest::TempStorage storage;
    ShellTest::FakeClock clock(Day(3, 10));
    struct Case {
        const char* stored;
        DateTime expected;
        bool rewritten;
    };
    // The flag tells whether Start must replace the stored text. A UTC text stays as it is, 10:00
    // at +02:00 is rewritten as 08:00 UTC, and an unreadable text is replaced by the clock's
    // current time.
    const Case cases[] = {
        {"2024-01-05T08:00:00.0000000Z", Day(1, 5, 8), false},
        {"2024-01-05T10:00:00.0000000+02:00", Day(1, 5, 8), true},
        {"Sunday?", Day(3, 10), true},
        {"", Day(3, 10), true},
    };
    for (const auto& c : cases) {
        LocalStorage::SetString(AppLifecycleService::Key, c.stored);
        AppLifecycleService service;
        service.Start();
        EXPECT_EQ(service.FirstLaunchDate(), c.expected) << c.stored;
        EXPECT_EQ(LocalStorage::GetString(AppLifecycleService::Key) != c.stored, c.rewritten) << c.stored;
    }
    clock.Advance(3600);
    AppLifecycleService service;
    service.Start();
    // The loop's last case stored 12:00, the clock has moved on by an hour, and the new service
    // reads the stored date rather than taking the present as first launch.
    EXPECT_EQ(service.TimeSinceFirstLaunch().TotalSeconds(), 3600);

    // A zone-less legacy text is local time, converted once and logged.
    Engine::LogCapture log;
    LocalStorage::SetString(AppLifecycleService::Key, "2024-01-05T08:00:00");
    AppLifecycleService legacy;
    legacy.Start();
    EXPECT_TRUE(log.Contains("[UserProfile] Migrated legacy date to UTC."));
    // The expected value goes through the same local-to-UTC conversion, so the test holds in
    // whatever time zone the machine uses.
    EXPECT_EQ(legacy.FirstLaunchDate(), DateTime::FromParts(2024, 1, 5, 8).WithKind(DateTimeKind::Local).ToUniversalTime());

    // The general form of the device's culture, read as local time and stored back in UTC.
    struct CultureCase {
        const char* culture;
        const char* stored;
        DateTime local;
    };
    // The same digits mean different days: 1/5 is 5 January in en-US, while en-GB writes that day
    // as 05/01. On the 12-hour clock 12:05 AM is 00:05 and 8:30 PM is 20:30.
    const CultureCase cultures[] = {
        {"en-US", "1/5/2024 8:30:15 PM", DateTime::FromParts(2024, 1, 5, 20, 30, 15)},
        {"en-US", "1/5/2024 12:05:00 AM", DateTime::FromParts(2024, 1, 5, 0, 5)},
        {"en-GB", "05/01/2024 20:30:15", DateTime::FromParts(2024, 1, 5, 20, 30, 15)},
        {"de-DE", "05.01.2024 20:30:15", DateTime::FromParts(2024, 1, 5, 20, 30, 15)},
        {"ja-JP", "2024/01/05 20:30:15", DateTime::FromParts(2024, 1, 5, 20, 30, 15)},
        {"", "01/05/2024 20:30:15", DateTime::FromParts(2024, 1, 5, 20, 30, 15)},
    };
    for (const auto& c : cultures) {
        LocalStorage::SetString(AppLifecycleService::Key, c.stored);
        AppLifecycleService cultured(c.culture);
        cultured.Start();
        const DateTime utc = c.local.WithKind(DateTimeKind::Local).ToUniversalTime();
        EXPECT_EQ(cultured.FirstLaunchDate(), utc) << c.culture << " " << c.stored;
        EXPECT_EQ(LocalStorage::GetString(AppLifecycleService::Key), utc.ToRoundTrip()) << c.stored;
    }
    // Texts that are no date in that culture still read as absent.
    for (const char* bad : {"13/31/2024 8:00:00", "1/5/2024 13:00:00 PM", "1/5/2024 8", "5/1/24x 8:00", "99999999999/1/2024"}) {
        // Moving the clock by a second for each text gives each one its own expected time, so a
        // date kept from the previous round would fail the check.
        clock.Advance(1);
        LocalStorage::SetString(AppLifecycleService::Key, bad);
        AppLifecycleService unreadable("en-US");
        unreadable.Start();
        EXPECT_EQ(unreadable.FirstLaunchDate(), DeviceClock::UtcNow()) << bad;
    }
}

TEST(Counters, LastSessionDateWaitsForServerTime) {
    ShellTest::TempStorage storage;
    LocalStorage::SetString("last_session_date", "2024-03-01T20:00:00.0000000Z");
    FakeServerTime server;
    LastSessionDateLocalStorage dates;
    LastSessionDateService service(server, dates);
    service.Start();
    EXPECT_EQ(service.PreviousSessionDate(), std::nullopt);
    // A run before the server time is valid must not write, or it would overwrite the previous
    // session's date before it has been captured.
    service.OnRunStarted();
    EXPECT_EQ(LocalStorage::GetString("last_session_date"), "2024-03-01T20:00:00.0000000Z");

    server.BecomeValid(Day(3, 10));
    EXPECT_TRUE(service.IsCaptured());
    // On becoming valid the service first keeps the old stored date and then writes the present
    // one. The reverse order would lose the previous session.
    EXPECT_EQ(service.PreviousSessionDate(), Day(3, 1, 20));
    EXPECT_EQ(LocalStorage::GetString("last_session_date"), "2024-03-10T12:00:00.0000000Z");
    server.now = Day(3, 10, 13);
    EventBus<GameStateChangedEvent>::Raise({GameState::Play, GameState::Slingshot, false, false});
    EXPECT_EQ(LocalStorage::GetString("last_session_date"), "2024-03-10T13:00:00.0000000Z");
    // Later runs move the stored date forward to 13:00, but the captured previous date stays fixed
    // for the session.
    EXPECT_EQ(service.PreviousSessionDate(), Day(3, 1, 20));

    LocalStorage::SetString("last_session_date", "garbage");
    LastSessionDateService fresh(server, dates);
    // The server time is already valid here, so Start captures at once without waiting for a
    // change callback. Unreadable text yields no previous date and is still replaced.
    fresh.Start();
    EXPECT_EQ(fresh.PreviousSessionDate(), std::nullopt);
    EXPECT_EQ(LocalStorage::GetString("last_session_date"), "2024-03-10T13:00:00.0000000Z");
}

TEST(Counters, PlaytimeAccumulatesAndSaves) {
    ShellTest::TempStorage storage;
    LocalStorage::SetFloat("user_total_playtime", 100);
    Engine::Time time;
    PlaytimeService playtime(time);
    playtime.Start();
    auto frames = [&](int count, double dt) {
        for (int i = 0; i < count; ++i) {
            // Engine time must advance before Tick, which adds up the frame's time. A step of 0.25
            // s has an exact binary form, so the sums below do not drift.
            time.BeginFrame(dt);
            time.EndFrame();
            playtime.Tick();
        }
    };
    // 120 frames make 30 s, so the total is 100 + 30 = 130 while storage still holds 100: nothing
    // is saved before a full minute.
    frames(120, 0.25);
    EXPECT_NEAR(playtime.TotalPlaytime(), 130, 1e-3);
    EXPECT_EQ(LocalStorage::GetFloat("user_total_playtime", 0), 100);
    frames(124, 0.25); // the minute of game time has passed
    EXPECT_NEAR(LocalStorage::GetFloat("user_total_playtime", 0), 160, 1e-3);
    // The session now totals 61 s. The save at 60 s wrote 160 and started the session count again,
    // which leaves 1.
    EXPECT_NEAR(playtime.SessionPlaytime(), 1, 1e-3);
    frames(20, 0.25);
    playtime.OnApplicationFocus(false);
    // Losing focus saves at once: 160 plus the remaining 1 s and another 5 s. Dispose afterwards
    // must not add those 6 s a second time.
    EXPECT_NEAR(LocalStorage::GetFloat("user_total_playtime", 0), 166, 1e-3);
    playtime.Dispose();
    EXPECT_NEAR(LocalStorage::GetFloat("user_total_playtime", 0), 166, 1e-3);
}
