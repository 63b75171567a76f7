// A writer killed at random moments must leave every record as it was or as it was being
// written: never garbage, never lost.
#include "engine/core/Log.h"
#include "engine/storage/BinaryWriter.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/storage/Binary.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/PrefsInt.h"
#include "game/shell/timers/Timer.h"
#include "game/shell/timers/TimersManager.h"

#include "ShellTestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Frostmere;

namespace {

// A record whose text must match its number, so a mixed or torn file cannot pass as valid.
struct CounterRecord : IBinarySerializable {
    // Zero doubles as "nothing saved yet"; the writers start at 10000 or above, so it cannot be
    // mistaken for a written value.
    std::int64_t value = 0;
    void Serialize(Engine::BinaryWriter& w) const override {
        w.WriteByte(1);
        w.WriteInt64(value);
        // The padding changes the file's length from save to save: 10000 adds 1000 letters, 10001
        // adds 1001, and 12000 adds none. A leftover tail or a short write then shows up as a
        // mismatch.
        w.WriteString(fmt::format("value-{}-{}", value, std::string(static_cast<std::size_t>(value % 3000), 'x')));
    }
    void Deserialize(Engine::BinaryReader& r) override {
        if (r.ReadByte() != 1) throw Engine::BinaryReadError("version");
        value = r.ReadInt64();
        // The text is rebuilt from the number just read, so the fields must come back in the order
        // they were written.
        if (r.ReadString() != fmt::format("value-{}-{}", value, std::string(static_cast<std::size_t>(value % 3000), 'x')))
            throw Engine::BinaryReadError("text does not match the number");
    }
};

// What one look at the stores found after a kill. Zero means that the value was absent.
struct Observed {
    std::int64_t record = 0, timerA = 0, timerB = 0, kvInt = 0, kvText = 0;
};

// Child and parent both go through here, so the writer and the later check use the same database
// and save folder.
void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
    Binary::SetDefaultPath(folder / "saves");
}

// Body of the forked child. It writes the same number to five places and then reports it through
// the pipe, until it is killed.
[[noreturn]] void WriterLoop(const std::filesystem::path& folder, std::int64_t first, int ackFd) {
    OpenStore(folder);
    GameTime::Reload();
    TimersManager timers;
    const char ready = 'r';
    // Sent once the stores are open, so the parent's random delay falls on the writing and not on
    // start-up. _exit leaves without running the exit handlers copied from the test process.
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = first;; ++n) {
        CounterRecord record;
        record.value = n;
        Binary::Save(record, "kill_record");
        // The number travels as a float duration, which is exact up to 16,777,216. The default 220
        // rounds start their last writer at 2,200,000, far below that.
        timers.Start("kill_a", static_cast<float>(n));
        timers.Start("kill_b", static_cast<float>(n));
        timers.SaveNow();
        LocalStorage::SetInt("kill_int", static_cast<std::int32_t>(n));
        LocalStorage::SetString("kill_text", fmt::format("value-{}", n));
        // The report comes last, so a number seen by the parent means that all five writes of that
        // step had returned. Moving it earlier would break the parent's bounds.
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

// Reads everything back as a freshly started game would, then lets go of the store so that the
// next fork does not inherit an open one.
Observed Observe(const std::filesystem::path& folder) {
    OpenStore(folder);
    Observed seen;
    auto record = Binary::Load<CounterRecord>("kill_record"); // throws on garbage
    seen.record = record ? record->value : 0;
    std::shared_ptr<Timer> timer;
    {
        // The block ends the manager before the store is taken away below.
        const TimersManager timers;
        seen.timerA = timers.TryGetTimer("kill_a", timer) ? static_cast<std::int64_t>(timer->Duration()) : 0;
        seen.timerB = timers.TryGetTimer("kill_b", timer) ? static_cast<std::int64_t>(timer->Duration()) : 0;
    }
    seen.kvInt = LocalStorage::GetInt("kill_int", 0);
    const std::string text = LocalStorage::GetString("kill_text", "value-0");
    // Skips the six characters of "value-". stoll stops at the first non-digit, so the comparison
    // below is what catches trailing garbage.
    seen.kvText = std::stoll(text.substr(6));
    EXPECT_EQ(text, fmt::format("value-{}", seen.kvText));
    LocalStorage::SetStore(nullptr);
    return seen;
}

} // namespace

TEST(KillTest, EveryStoreLoadsTheOldOrTheNewValue) {
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    // Text that is not a number gives 0 from atoi and so runs one round.
    const int rounds = env ? std::max(1, std::atoi(env)) : 220;
    std::mt19937 random(12345);
    Observed previous;
    int killedMidWrite = 0;
    for (int round = 1; round <= rounds; ++round) {
        // Rounds are 10000 apart, so a value tells which round wrote it: round 3 counts from
        // 30000.
        const std::int64_t first = static_cast<std::int64_t>(round) * 10000;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriterLoop(dir.Path(), first, fds[1]);
        }
        // The parent's copy of the write end must be closed, or the reading loop below would wait
        // forever for the end of the pipe.
        close(fds[1]);
        char ready = 0;
        // Waits for the ready byte. A child that dies during start-up closes the pipe, so this
        // reads 0 bytes and fails.
        ASSERT_EQ(read(fds[0], &ready, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the stores are opened, so that nothing is still writing
        // while they are checked.
        waitpid(child, &status, 0);
        // A child that left through _exit, or crashed out of its loop normally, would not have
        // been tested by the kill at all.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself in round " << round;

        // Reports pile up in the pipe and are read after the death; the last complete one counts.
        std::int64_t lastAck = 0, n = 0;
        while (read(fds[0], &n, sizeof n) == sizeof n) lastAck = n;
        close(fds[0]);

        Observed seen;
        ASSERT_NO_THROW(seen = Observe(dir.Path())) << "round " << round;
        // With no report, a value is either the one from the previous round or this round's first.
        // After a last report of 30004, each store must hold 30004, or 30005 if the kill came
        // after its write in the next step. Anything older is a lost write.
        auto check = [&](const char* what, std::int64_t value, std::int64_t before) {
            if (lastAck == 0) {
                EXPECT_TRUE(value == before || value == first) << what << " round " << round << ": " << value;
            } else {
                EXPECT_TRUE(value == lastAck || value == lastAck + 1) << what << " round " << round << ": " << value;
            }
        };
        check("record", seen.record, previous.record);
        check("timer a", seen.timerA, previous.timerA);
        check("timer b", seen.timerB, previous.timerB);
        check("kv int", seen.kvInt, previous.kvInt);
        check("kv text", seen.kvText, previous.kvText);
        // The record is written first and the text last, so a difference between them means that
        // the kill fell inside a step.
        if (seen.record != seen.kvText) ++killedMidWrite;
        previous = seen;
        if (::testing::Test::HasFailure()) break;
    }
    // Some kills must land between the writes of one step, or the test shows nothing.
    EXPECT_GT(killedMidWrite, 0);
}

namespace {

// A level finish as the game writes it: the run's end (its coins and a run counted), then the
// finish (the level and its queue advanced, the coins reset and the gems granted), each one
// transaction, on the same storage and persisted values the game uses.
constexpr int RunCoins = 10, FinishGems = 5;

// Repeats run and finish until killed. The counters are picked up from the store at the start, so
// each new child continues where the last one stopped.
[[noreturn]] void FinishLoop(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    PrefsInt coins("finish_coins"), gems("finish_gems"), runs("finish_runs"), level("finish_level");
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (;;) {
        LocalStorage::RunInTransaction([&] {
            coins.AddValue(RunCoins, true);
            runs.AddValue(1, true);
            // Uses the count raised just above, so the text and the number agree only if the
            // transaction is kept whole.
            LocalStorage::SetString("finish_last_run", fmt::format("run-{}", runs.Value()));
        });
        LocalStorage::RunInTransaction([&] {
            level.AddValue(1, true);
            // The queue names the two levels after the new one: reaching level 3 writes
            // "level_4|level_5".
            LocalStorage::SetString("finish_queue", fmt::format("level_{}|level_{}", level.Value() + 1, level.Value() + 2));
            coins.SetValue(0, true, false);
            gems.AddValue(FinishGems, true);
            // Remembers how many runs the finish covered, which lets the parent work out how many
            // runs came after it.
            LocalStorage::SetInt("finish_runs_at_finish", runs.Value());
        });
    }
}

} // namespace

// Coins and gems are from before a finish or after it, never a mix, and the reward never twice.
TEST(KillTest, ALevelFinishIsAllOrNothing) {
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 300;
    std::mt19937 random(777);
    int previousLevel = 0, betweenRunAndFinish = 0;
    for (int round = 1; round <= rounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            FinishLoop(dir.Path(), fds[1]);
        }
        close(fds[1]);
        char ready = 0;
        ASSERT_EQ(read(fds[0], &ready, 1), 1);
        // The child writes nothing after its ready byte, so the pipe is no longer needed.
        close(fds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        OpenStore(dir.Path());
        const int coins = LocalStorage::GetInt("finish_coins", 0), gems = LocalStorage::GetInt("finish_gems", 0);
        const int runs = LocalStorage::GetInt("finish_runs", 0), level = LocalStorage::GetInt("finish_level", 0);
        const int runsAtFinish = LocalStorage::GetInt("finish_runs_at_finish", 0);
        // The defaults describe a game before its first finish and fit the same formulas, so a
        // kill before any commit needs no special case.
        const std::string queue = LocalStorage::GetString("finish_queue", "level_1|level_2");
        const std::string lastRun = LocalStorage::GetString("finish_last_run", "run-0");
        LocalStorage::SetStore(nullptr);

        SCOPED_TRACE(fmt::format("round {}: coins {} gems {} runs {} level {}", round, coins, gems, runs, level));
        // A kill between a run and its finish leaves that run's coins; the next child plays on.
        EXPECT_EQ(gems, FinishGems * level);
        EXPECT_GE(runs, runsAtFinish);
        // Coins belong to runs since the last finish. Two kills in a row between run and finish
        // leave two open runs and 20 coins; a finish sets both back to zero.
        EXPECT_EQ(coins, RunCoins * (runs - runsAtFinish));
        EXPECT_EQ(queue, fmt::format("level_{}|level_{}", level + 1, level + 2));
        EXPECT_EQ(lastRun, fmt::format("run-{}", runs));
        // A committed finish must survive later kills, so the level cannot fall from one round to
        // the next.
        EXPECT_GE(level, previousLevel);
        if (runs > runsAtFinish) ++betweenRunAndFinish;
        previousLevel = level;
        if (::testing::Test::HasFailure()) break;
    }
    // Kills must land on both sides of a finish, or the test shows nothing.
    EXPECT_GT(betweenRunAndFinish, 0);
    EXPECT_LT(betweenRunAndFinish, rounds);
}
