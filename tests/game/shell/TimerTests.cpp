/*
 * Runs countdown timers against a fake clock and a temporary store, from start to completion,
 * through saving and loading, down to the bytes of the saved form. A typical case starts a timer,
 * moves the clock and runs a pass before it checks the seconds left. A restart is played by
 * saving, dropping the manager and letting the next use read the file again. The fixture holds the
 * storage, the clock and the manager for one test, while the game clock is static state reloaded
 * at both ends.
 */
#include "game/shell/timers/Timer.h"

#include "engine/core/Log.h"
#include "engine/storage/RecordFile.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/timers/TimerService.h"
#include "game/shell/timers/TimersFile.h"
#include "game/shell/timers/TimersManager.h"
#include "game/shell/timers/TimersSystem.h"

#include "engine/core/Runtime.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Frostmere;

namespace {

// Members are built in the order they are declared and before the constructor body, so the
// temporary storage and the fake clock are in place when GameTime reloads.
class Timers : public ::testing::Test {
protected:
    Timers() : clock(DateTime::FromParts(2024, 3, 10, 12, 0, 0)) { GameTime::Reload(); }
    // Members outlive this body, so the manager is dropped and the game clock reloaded while the
    // temporary storage and the fake clock still exist.
    ~Timers() override {
        timers.Drop();
        GameTime::Reload();
    }
    // Saves, drops the manager and lets the clock run while the game is closed.
    void Restart(double closedSeconds) {
        // The save comes first and the clock moves last, so the file holds the state from before
        // the closed time. The next use of the timers reads it under the later clock. A negative
        // number of seconds moves the clock back instead.
        timers->SaveNow();
        timers.Drop();
        clock.Advance(closedSeconds);
    }
    ShellTest::TempStorage storage;
    ShellTest::FakeClock clock;
    ShellTest::TestTimers timers;
};

} // namespace

TEST_F(Timers, CompleteOnceAcrossARestart) {
    timers->Start("free_chest", 10);
    // Ten seconds less an hour away leaves 10 - 3600 = -3590. The time left runs below zero and
    // tells how long ago the timer ended.
    Restart(3600);

    std::shared_ptr<Timer> timer;
    ASSERT_TRUE(timers->TryGetTimer("free_chest", timer));
    EXPECT_NEAR(timer->SecondsRemaining(), -3590, 1e-2);
    std::vector<float> completions;
    // Loading an expired timer does not use up its completion: a handler added after the lookup
    // still hears it, with the same negative seconds.
    auto onCompleted = timer->OnCompleted.Add([&](float s) { completions.push_back(s); });
    timers->AdvanceRealTime(1.0);
    // The second advance is there to show that the completion is not raised again.
    timers->AdvanceRealTime(1.0);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_NEAR(completions[0], -3590, 1e-2);

    // The announcement is part of what is saved, so after another restart the timer is still
    // listed but a pass stays silent.
    Restart(60);
    ASSERT_TRUE(timers->TryGetTimer("free_chest", timer));
    int again = 0;
    auto onCompletedAgain = timer->OnCompleted.Add([&](float) { ++again; });
    timers->Pass();
    EXPECT_EQ(again, 0);
    EXPECT_TRUE(timer->IsCompletionAnnounced());

    TimerService service(*timers);
    // Starts at 5 so that the 0 below proves the output is written even when the call returns
    // false.
    float seconds = 5;
    EXPECT_FALSE(service.TryGetSecondsRemaining("free_chest", seconds));
    EXPECT_EQ(seconds, 0);
}

TEST_F(Timers, StartReplacesAndOldInstanceGoesQuiet) {
    // This pointer keeps the replaced timer alive, so its handler could still be called. A count
    // of zero shows that the manager no longer passes it.
    auto first = timers->Start("offer", 100);
    int oldUpdates = 0;
    auto onUpdated = first->OnUpdated.Add([&](float) { ++oldUpdates; });
    auto second = timers->Start("offer", 50);
    clock.Advance(10);
    timers->Pass();
    EXPECT_EQ(oldUpdates, 0);
    EXPECT_NEAR(second->SecondsRemaining(), 40, 1e-3);
    EXPECT_EQ(timers->Timers().size(), 1u);

    TimerService service(*timers);
    // Ten of the 50 seconds are gone, so 40 + 20 = 60 are left, which is more than the timer's own
    // duration.
    service.AddTime("offer", 20);
    float seconds = 0;
    EXPECT_TRUE(service.TryGetSecondsRemaining("offer", seconds));
    EXPECT_NEAR(seconds, 60, 1e-3);
    EXPECT_NEAR(second->Progress(), 0, 1e-6); // more left than the duration clamps to 0
    service.Remove("offer");
    EXPECT_FALSE(service.TryGetSecondsRemaining("offer", seconds));
}

TEST_F(Timers, CompletionHandlersMayStartTheSameKey) {
    auto timer = timers->Start("_sledpass_timer", 5);
    int restarts = 0;
    // The handler replaces its own timer while the manager is still in the pass that raised it, so
    // the pass has to withstand a change to the set of timers. The new timer counts from the
    // clock's present time, keeps its full 30 seconds and does not complete in the same pass.
    auto onCompleted = timer->OnCompleted.Add([&](float) {
        ++restarts;
        timers->Start("_sledpass_timer", 30);
    });
    clock.Advance(6);
    timers->Pass();
    EXPECT_EQ(restarts, 1);
    std::shared_ptr<Timer> next;
    ASSERT_TRUE(timers->TryGetTimer("_sledpass_timer", next));
    EXPECT_NE(next, timer);
    EXPECT_NEAR(next->SecondsRemaining(), 30, 1e-3);
}

TEST_F(Timers, PausedTimerKeepsItsTimeAndLoadClearsPause) {
    auto timer = timers->Start("perk", 100);
    timer->Pause(true);
    // The clock moves with a pass after each second, so the pause has to hold against the passing
    // time. After release the next pass must not catch up: 100 seconds are left, not 95.
    for (int i = 0; i < 5; ++i) {
        clock.Advance(1);
        timers->Pass();
    }
    timer->Pause(false);
    timers->Pass();
    EXPECT_NEAR(timer->SecondsRemaining(), 100, 1e-3);
    timer->Pause(true);
    Restart(0);
    std::shared_ptr<Timer> loaded;
    ASSERT_TRUE(timers->TryGetTimer("perk", loaded));
    EXPECT_FALSE(loaded->IsPaused());
}

TEST_F(Timers, DamagedFileFallsBackToThePreviousCopyThenToNoTimers) {
    timers->Start("a", 10);
    // This save holds only "a". The save inside Restart writes "a" and "b" and keeps this one as
    // the previous copy.
    timers->SaveNow();
    timers->Start("b", 20);
    Restart(0);
    {
        // Opening for both reading and writing keeps the content, so a single byte is overwritten
        // in place and the file's length does not change.
        std::fstream file(TimersManager::FilePath(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(12);
        file.put('\x7F');
    }
    Engine::Log::ResetOnce();
    Engine::LogCapture log;
    EXPECT_EQ(timers->Timers().size(), 1u); // only "a" was in the previous copy
    // Falling back does not repair the main file. The next use reads the disk again, and once the
    // previous copy is overwritten neither of the two can be read.
    timers.Drop();

    // A damaged pair is one line, not one from the file and another from the timers.
    std::ofstream(Engine::RecordFile::PreviousPath(TimersManager::FilePath()), std::ios::trunc) << "junk";
    log.Clear();
    EXPECT_TRUE(timers->Timers().empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning) + log.Count(Engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("previous copy are unreadable"));
}

TEST_F(Timers, DuplicateKeyKeepsTheTimersBeforeIt) {
    // The file is written directly because Start replaces a timer with the same key, so the
    // manager could not produce this list. Reading stops at the second "x" and keeps "x" and "y".
    std::vector<TimerRecord> records(3);
    records[0].key = "x";
    records[1].key = "y";
    records[2].key = "x";
    for (auto& r : records) r.startDateTime = r.targetDateTime = GameTime::Now();
    Engine::RecordFile::Write(TimersManager::FilePath(), TimersFile::Encode(records));
    Engine::LogCapture log;
    EXPECT_EQ(timers->Timers().size(), 2u);
    EXPECT_TRUE(log.Contains("[Timers Manager]: An item with the same key has already been added"));
}

TEST_F(Timers, SystemPassesEverySecondOfRealTimeAndSavesOnPause) {
    Engine::Runtime runtime;
    runtime.AddSystem<TimersSystem>(runtime, timers.Shared());
    auto timer = timers->Start("gift", 2);
    int updates = 0;
    auto onUpdated = timer->OnUpdated.Add([&](float) { ++updates; });
    runtime.GetTime().SetTimeScale(0); // game time stopped; timers still run on real time
    // Four frames of 0.3 add up to 1.2 seconds, which crosses one whole second and gives one
    // update. The fake clock stands still meanwhile, so it is the frames that drive the pass.
    for (int i = 0; i < 4; ++i) runtime.Frame(0.3);
    EXPECT_EQ(updates, 1);
    // Starting a timer and passing it write nothing; the file first appears after the pause.
    EXPECT_FALSE(std::filesystem::exists(TimersManager::FilePath()));
    runtime.SetPaused(true);
    runtime.Frame(0.3);
    EXPECT_TRUE(std::filesystem::exists(TimersManager::FilePath()));
}

// No clock moved back lengthens a countdown, restarts it or brings an expired one back; it goes
// on from where it was. The trusted clock under the timers holds the device's moves back; the
// timer's own rule covers whatever still reaches it (a lost mark, a debug offset).
TEST_F(Timers, AClockMovedBackNeverLengthensOrRevivesATimer) {
    const DateTime t0 = clock.Now();
    struct Case {
        const char* what;
        float duration;
        double ranFor;    // seconds on the clock before it moves back
        double movedBack; // seconds
        float expected;   // seconds left after the move
    };
    // The time left is the duration less the time run: 600 - 100 = 500, and 43200 - 43300 = -100
    // for the expired one. The size of the move back does not enter into it.
    const Case cases[] = {
        {"running, back a day", 600, 100, 86400, 500},
        {"running, back a little", 600, 100, 30, 500},
        {"expired, back two days", 43200, 43300, 2 * 86400.0, -100},
        {"just started, back an hour", 900, 0, 3600, 900},
    };
    for (const auto& c : cases) {
        Timer timer("case", c.duration);
        // The fake clock stays at t0 through the loop, so each timer starts there and the moves
        // reach it only through the times given to Update.
        timer.Update(t0.AddSeconds(c.ranFor));
        const DateTime back = t0.AddSeconds(c.ranFor - c.movedBack);
        timer.Update(back);
        EXPECT_NEAR(timer.SecondsRemaining(), c.expected, 1e-2) << c.what;
        // The moved-back time becomes the new base at once. Ten seconds later 500 has become 490,
        // without waiting for the clock to reach its old reading.
        timer.Update(back.AddSeconds(10));
        EXPECT_NEAR(timer.SecondsRemaining(), c.expected - 10, 1e-2) << c.what << ": counts on from there";
    }
    // Read back from a file: never more than the timer's length, nothing once it has run out.
    TimerRecord record{"read", t0, 600, t0.AddSeconds(600), false, false};
    Timer read(record);
    // Target less clock would give 600 + 86400 = 87000 seconds here, so the length has to cap it.
    read.Update(t0.AddSeconds(-86400));
    EXPECT_NEAR(read.SecondsRemaining(), 600, 1e-2);
    // The target still lies ahead of the moved-back clock, so the completed mark alone has to keep
    // this timer from running again.
    record.isCompleted = true;
    Timer done(record);
    done.Update(t0.AddSeconds(-86400));
    EXPECT_LE(done.SecondsRemaining(), 0);
    // Added time is not a clock moved back: a perk extended past its first length keeps it.
    Timer extended("extended", 600);
    clock.Advance(100);
    extended.Update(clock.Now());
    // 600 - 100 + 600 = 1100 seconds, and the update one second later leaves 1099. The cap at the
    // timer's length must not cut this down to 600.
    extended.AddTime(600);
    extended.Update(clock.Now().AddSeconds(1));
    EXPECT_NEAR(extended.SecondsRemaining(), 1099, 1e-2);

    // Through the game clock and a restart: the device moved back a day changes nothing.
    timers->Start("_sledpass_timer", 600);
    clock.Advance(100);
    // Lets the manager see the 100 seconds that have run before the clock goes back.
    timers->AdvanceRealTime(1.0);
    Restart(-86400 - 100);
    float left = 0;
    ASSERT_TRUE(TimerService(*timers).TryGetSecondsRemaining("_sledpass_timer", left));
    EXPECT_NEAR(left, 500, 1.0);
    // Counted from the start, the clock now stands at 100 - 86500 + 87000 = 600 seconds, which is
    // the whole length.
    Restart(86400 + 600);
    EXPECT_FALSE(TimerService(*timers).TryGetSecondsRemaining("_sledpass_timer", left)) << "ran out once the clock came back";
}

TEST(TimersFile, EncodingIsByteExactAndRejectsDamage) {
    TimerRecord t;
    t.key = "k";
    t.startDateTime = DateTime(1, DateTimeKind::Local);
    t.duration = 2.0f;
    // The two bytes of 0x0102 differ, so the expected bytes show that the low one is stored first.
    t.targetDateTime = DateTime(0x0102, DateTimeKind::Utc);
    t.isCompleted = true;
    const auto bytes = TimersFile::Encode({&t, 1});
    const std::vector<std::uint8_t> body = {'B', 'H', 'T', 'M', 1, 1,    0,    0,    0, 1, 'k', 1, 0, 0, 0, 0, 0, 0,
                                            0,   2,   0,   0,   0, 0x40, 0x02, 0x01, 0, 0, 0,   0, 0, 0, 1, 1, 0};
    // Four more bytes follow the body. Only their number is checked here, not their values.
    ASSERT_EQ(bytes.size(), body.size() + 4);
    EXPECT_TRUE(std::equal(body.begin(), body.end(), bytes.begin()));

    auto decoded = TimersFile::Decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)[0].key, "k");
    EXPECT_EQ((*decoded)[0].targetDateTime.Kind(), DateTimeKind::Utc);
    EXPECT_TRUE((*decoded)[0].isCompleted);

    // Tries each shorter length, from nothing at all to one byte short of the whole.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(TimersFile::Decode(std::span(bytes).first(cut))) << cut;
    auto flipped = bytes;
    // One bit changes and the length does not, so a check on the length alone would let this
    // through.
    flipped[20] ^= 0x10;
    EXPECT_FALSE(TimersFile::Decode(flipped));
}
