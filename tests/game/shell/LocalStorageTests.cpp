/*
 * Exercises the key-value storage layer, the start-up that opens its database, and the codec that
 * turns records into JSON. Values are written through the static storage class, which needs a
 * store set beforehand, and are read back after a reopen or under awkward conditions. Reading is
 * tolerant throughout: absent or malformed data yields a default instead of an error, while use
 * without a store throws. Timers run on a fake clock and a captured scheduler, so no test waits.
 */
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/RecordCodec.h"

#include "engine/core/ApplicationPaths.h"
#include "engine/core/Log.h"
#include "game/shell/storage/Persistence.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using Frostmere::DateTime;
using Frostmere::LocalStorage;

TEST(LocalStorage, EveryValueKindRoundTripsAcrossARestart) {
    ShellTest::TempStorage storage;
    LocalStorage::SetInt("int", -123456);
    LocalStorage::SetBool("bool", true);
    LocalStorage::SetFloat("float", 3.25f);
    LocalStorage::SetString("text", "snow \"drift\" 'ramp'");
    LocalStorage::SetLong("long", -9'000'000'000'123LL);
    LocalStorage::SetVector3("vec", {1.5f, -2.0f, 1e-3f});
    // Adds 1,234,567 ticks of 100 ns, or 0.1234567 s, so that losing even the last digit would
    // show.
    const DateTime moment = DateTime::FromParts(2024, 3, 10, 8, 0, 0, 0) + Frostmere::TimeSpan{1234567};
    LocalStorage::SetDateTime("date", moment);
    // Everything below is read from the reopened store, not from the one that took the writes.
    storage.Reopen();

    EXPECT_EQ(LocalStorage::GetInt("int", 0), -123456);
    EXPECT_TRUE(LocalStorage::GetBool("bool", false));
    EXPECT_EQ(LocalStorage::GetFloat("float", 0), 3.25f);
    EXPECT_EQ(LocalStorage::GetString("text"), "snow \"drift\" 'ramp'");
    EXPECT_EQ(LocalStorage::GetLong("long", 0), -9'000'000'000'123LL);
    // 1e-3 has no exact binary form, so the equality holds only if the stored value gives back the
    // very same float.
    EXPECT_EQ(LocalStorage::GetVector3("vec"), Engine::Vector3(1.5f, -2.0f, 1e-3f));
    DateTime read;
    ASSERT_TRUE(LocalStorage::TryGetDateTime("date", read));
    EXPECT_EQ(read.Ticks(), moment.Ticks());
    // A date is kept as readable text: long date, a bar, then the time with seven decimals.
    // Changing this format would make existing saves unreadable.
    EXPECT_EQ(LocalStorage::GetString("date"), "Sunday, 10 March 2024|08:00:00.1234567");
}

TEST(LocalStorage, AbsentAndMismatchedValuesGiveDefaults) {
    ShellTest::TempStorage storage;
    EXPECT_EQ(LocalStorage::GetInt("none", 7), 7);
    EXPECT_TRUE(LocalStorage::GetBool("none", true));
    EXPECT_EQ(LocalStorage::GetFloat("none", 1.5f), 1.5f);
    EXPECT_EQ(LocalStorage::GetString("none", "d"), "d");
    EXPECT_EQ(LocalStorage::GetString("none"), "");
    EXPECT_EQ(LocalStorage::GetVector3("none"), Engine::Vector3(0, 0, 0));
    EXPECT_FALSE(LocalStorage::HasKey("none"));

    // Booleans share their form with integers, so true reads as 1.
    LocalStorage::SetBool("b", true);
    EXPECT_EQ(LocalStorage::GetInt("b", 0), 1);
    LocalStorage::SetInt("two", 2);
    // A present value that is not a valid boolean reads as false, and the default of true is not
    // used.
    EXPECT_FALSE(LocalStorage::GetBool("two", true));

    // The whole text must be one decimal integer within range. "12x" is not cut down to 12, and
    // the twenty nines overflow, so both give the default.
    for (const char* text : {"12x", "", "+-5", "99999999999999999999", "1.5", "0x10"}) {
        LocalStorage::SetString("long", text);
        EXPECT_EQ(LocalStorage::GetLong("long", 42), 42) << text;
    }
    EXPECT_EQ(LocalStorage::GetLong("absent", 42), 42);
    // Surrounding spaces and a single plus sign are accepted.
    LocalStorage::SetString("long", " +5 ");
    EXPECT_EQ(LocalStorage::GetLong("long", 42), 5);
    LocalStorage::DeleteKey("two");
    EXPECT_FALSE(LocalStorage::HasKey("two"));
}

TEST(LocalStorage, UnreadableDateTextsReadAsAbsent) {
    ShellTest::TempStorage storage;
    // The warning is logged once per process, so an earlier test could have used it up; the reset
    // comes before the capture starts.
    Engine::Log::ResetOnce();
    Engine::LogCapture log;
    // Several of these look almost right: 10 March 2024 was a Sunday, so "Monday" is refused, as
    // are a misspelt month and a time without seconds.
    const char* texts[] = {"",
                           "no bar here",
                           "10/03/2024|08:00:00",
                           "Monday, 10 March 2024|08:00:00",
                           "Sunday, 10 Mars 2024|08:00:00",
                           "Sunday, 10 March 2024|8:00",
                           "|"};
    for (const char* text : texts) {
        LocalStorage::SetString("date", text);
        // Starts from a real date to show that a failed read sets the output to zero ticks and
        // does not leave it as it was.
        DateTime value = DateTime::FromParts(2000, 1, 1);
        EXPECT_FALSE(LocalStorage::TryGetDateTime("date", value)) << text;
        EXPECT_EQ(value.Ticks(), 0) << text;
    }
    // Seven bad texts, one warning.
    EXPECT_EQ(log.Count("does not parse"), 1);
}

TEST(LocalStorage, CountdownsEndOnTheDeviceClock) {
    ShellTest::TempStorage storage;
    ShellTest::FakeClock clock(DateTime::FromParts(2024, 3, 10, 12, 0, 0));
    std::vector<std::pair<float, std::function<void()>>> scheduled;
    // Keeps the delayed calls in a list, so the test decides when one fires.
    LocalStorage::SetDelayedCaller([&](float s, std::function<void()> f) { scheduled.emplace_back(s, std::move(f)); });

    int calls = 0;
    LocalStorage::SetTimer("chest", 60, [&] { ++calls; });
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_TRUE(LocalStorage::HasKey("chest_timer"));

    clock.Advance(20);
    float left = 0;
    EXPECT_TRUE(LocalStorage::TryGetTimer("chest", left));
    EXPECT_NEAR(left, 40, 1e-3);
    EXPECT_EQ(scheduled.size(), 1u); // no callback given, nothing scheduled

    // Asking with a callback schedules a new call for the remaining 60 - 20 = 40 s, as a restarted
    // game has to.
    EXPECT_TRUE(LocalStorage::TryGetTimer("chest", left, [&] { ++calls; }));
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_NEAR(scheduled[1].first, 40, 1e-3);
    // Firing the call runs the callback and removes the stored timer.
    scheduled[1].second();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(LocalStorage::HasKey("chest_timer"));

    LocalStorage::SetTimer("gift", 5);
    clock.Advance(6);
    // The timer ran out a second ago. The first query still finds it, runs the callback at once
    // and deletes the key, so the query after it reports no timer and 0 left.
    EXPECT_TRUE(LocalStorage::TryGetTimer("gift", left, [&] { ++calls; }));
    EXPECT_LE(left, 0);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(LocalStorage::HasKey("gift_timer"));
    EXPECT_FALSE(LocalStorage::TryGetTimer("gift", left));
    EXPECT_EQ(left, 0);
    // The caller refers to a list local to this test, so it is taken out before that list goes
    // away.
    LocalStorage::SetDelayedCaller({});
}

TEST(LocalStorage, UseWithoutAStoreIsAnError) {
    LocalStorage::SetStore(nullptr);
    EXPECT_THROW(LocalStorage::GetInt("x", 0), std::logic_error);
}

TEST(LocalStorage, DamagedDatabaseIsSetAsideAndANewOneStarts) {
    TestSupport::TempDir dir;
    Engine::ApplicationPaths paths;
    paths.data = dir.Path();
    // The temporary stream closes at the end of the statement, so the junk is in the file before
    // Start opens it.
    std::ofstream(dir.Path() / Frostmere::Persistence::DatabaseName) << std::string(4096, 'z');
    Engine::LogCapture log;
    Frostmere::Persistence::Start(paths);
    EXPECT_EQ(log.Count("is damaged"), 1);
    // The damaged file is renamed, not deleted, so its contents can still be looked at.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "preferences.db.damaged"));
    LocalStorage::SetInt("fresh", 1);
    EXPECT_EQ(LocalStorage::GetInt("fresh", 0), 1);
    // Start also points the binary saves at their folder, not just the database.
    EXPECT_EQ(Frostmere::Binary::DefaultPath(), paths.Saves());
    LocalStorage::SetStore(nullptr);
}

// The record codec's own rules: bounds and defaults per field, declaration order, and versions.
TEST(RecordCodec, FieldsReadDefensivelyAndVersionsAreKept) {
    struct Sample {
        std::int32_t count = 0;
        bool on = false;
        std::vector<std::int32_t> picks;
    };
    // Builds a codec for a given version. Count has the range 1 to 9 with 5 as its default; Picks
    // takes indices below 4 and at most 3 of them.
    const auto codec = [](int version) {
        return std::move(Frostmere::RecordCodec<Sample>(version)
                             .Int("Count", &Sample::count, 1, 9, 5)
                             .Flag("On", &Sample::on)
                             .Indices("Picks", &Sample::picks, 4, 3));
    };
    const struct {
        const char* text;
        std::int32_t count;
        bool on;
        std::vector<std::int32_t> picks;
    } cases[] = {
        {"{}", 5, false, {}},
        {R"({"Count":40,"On":true,"Picks":[3,3,1,7,-1,0,2]})", 9, true, {3, 1, 0}},
        {R"({"Count":"7","On":"yes","Picks":"1"})", 5, false, {}},
        {R"({"Count":-4})", 1, false, {}},
    };
    for (const auto& c : cases) {
        const auto read = codec(1).Read(c.text);
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read->count, c.count) << c.text;
        EXPECT_EQ(read->on, c.on) << c.text;
        EXPECT_EQ(read->picks, c.picks) << c.text;
    }
    std::string error;
    EXPECT_FALSE(codec(1).Read("[1]", &error));
    EXPECT_EQ(error, "not a JSON object");
    // Version 1 is written without a version field, and a record lacking one is later read as
    // version 1. Fields come out in the order in which they were declared.
    EXPECT_EQ(codec(1).Write({3, true, {2}}), R"({"Count":3,"On":true,"Picks":[2]})");
    EXPECT_EQ(codec(2).Write({3, true, {2}}), R"({"Version":2,"Count":3,"On":true,"Picks":[2]})");
    EXPECT_TRUE(codec(2).Read(R"({"Count":3})")) << "a first version's record reads";
    EXPECT_FALSE(codec(2).Read(R"({"Version":3,"Count":3})", &error)) << "a newer one is not half read";
    EXPECT_EQ(error, "written by a newer version of the game");
}
