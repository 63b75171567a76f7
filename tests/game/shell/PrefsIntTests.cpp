/*
 * Checks a stored integer through its hooks, its callbacks and the key-value store beneath it. A
 * recording subclass puts the overridden hooks and the subscribed callbacks into one list, so a
 * test can compare the order across both kinds. Values go through the static LocalStorage, so a
 * TempStorage is opened first in each test. Stored numbers are seeded and read back with
 * LocalStorage directly, which separates what is stored from what Value() reports.
 */
#include "game/shell/storage/PrefsInt.h"

#include "game/shell/storage/LocalStorage.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Frostmere::LocalStorage;
using Frostmere::PrefsInt;

namespace {

// Records the hooks and callbacks in the order they happen.
class RecordingInt : public PrefsInt {
public:
    using PrefsInt::PrefsInt;
    std::vector<std::string> calls;
    // The callbacks capture this, so the object must stay where it is once it listens.
    void Listen() {
        listening.push_back(OnUpdated.Add([this](int v, bool i) { calls.push_back(Name("OnUpdated", v, i)); }));
        listening.push_back(OnIncreased.Add([this](int v, bool i) { calls.push_back(Name("OnIncreased", v, i)); }));
        listening.push_back(OnDecreased.Add([this](int v, bool i) { calls.push_back(Name("OnDecreased", v, i)); }));
    }
    std::vector<Engine::Connection> listening;

protected:
    void OnIncrease(int v, bool i) override { calls.push_back(Name("OnIncrease", v, i)); }
    void OnDecrease(int v, bool i) override { calls.push_back(Name("OnDecrease", v, i)); }
    void OnValueChanged(bool silent) override { calls.push_back(std::string("OnValueChanged ") + (silent ? "1" : "0")); }

private:
    static std::string Name(const char* what, int v, bool i) {
        return std::string(what) + " " + std::to_string(v) + " " + (i ? "1" : "0");
    }
};

} // namespace

TEST(PrefsInt, SilentGrantThenUpdateCountsFromTheShownValue) {
    ShellTest::TempStorage storage;
    LocalStorage::SetInt("_coins", 10);
    RecordingInt coins("_coins");
    coins.Listen();
    EXPECT_EQ(coins.Value(), 10);

    // A silent change moves Value() from 10 to 15 but leaves ShownValue() at 10, and runs just the
    // OnValueChanged hook.
    coins.AddValue(5, true);
    EXPECT_EQ(coins.Value(), 15);
    EXPECT_EQ(coins.ShownValue(), 10);
    EXPECT_EQ(coins.calls, (std::vector<std::string>{"OnValueChanged 1"}));
    coins.calls.clear();

    // The direction comes from the shown value: 15 against 10 is an increase. The OnUpdated
    // callback runs before the OnIncrease hook, and OnIncreased comes last.
    coins.Update();
    EXPECT_EQ(coins.calls, (std::vector<std::string>{"OnUpdated 15 0", "OnIncrease 15 0", "OnIncreased 15 0"}));
    EXPECT_EQ(coins.ShownValue(), 15);
    EXPECT_EQ(LocalStorage::GetInt("_coins", 0), 15);

    coins.calls.clear();
    // Setting the value it already has runs nothing, not even OnValueChanged.
    coins.SetValue(15, false, false);
    EXPECT_TRUE(coins.calls.empty());

    // The last argument reaches the callbacks and hooks as their trailing 1.
    coins.SetValue(3, false, true);
    EXPECT_EQ(coins.calls, (std::vector<std::string>{"OnValueChanged 0", "OnUpdated 3 1", "OnDecrease 3 1", "OnDecreased 3 1"}));
}

TEST(PrefsInt, NegativeValuesAreHeldAsTheLargestInt) {
    ShellTest::TempStorage storage;
    LocalStorage::SetInt("level", -1);
    {
        PrefsInt level("level");
        EXPECT_EQ(level.Value(), 2147483647);
        level.SetValue(-3, false, false);
        // The store keeps the raw -3; the replacement by the largest int shows up in Value().
        EXPECT_EQ(LocalStorage::GetInt("level", 0), -3);
        EXPECT_EQ(level.Value(), 2147483647);
    }
    storage.Reopen();
    PrefsInt again("level");
    EXPECT_EQ(again.Value(), 2147483647);
}

TEST(PrefsInt, FirstReadOfAnAbsentKeyIsTheDefaultAndWritesNothing) {
    ShellTest::TempStorage storage;
    PrefsInt gems("_diamonds", 25);
    EXPECT_EQ(static_cast<int>(gems), 25);
    EXPECT_FALSE(LocalStorage::HasKey("_diamonds"));
    int remote = 40;
    PrefsInt tickets("_sledpass");
    tickets.SetDefault([&] { return remote; });
    EXPECT_EQ(tickets.Default(), 40);
}

TEST(PrefsInt, CallbacksAddedTwiceRunTwiceAndRemoveOneAtATime) {
    ShellTest::TempStorage storage;
    PrefsInt value("v");
    int calls = 0;
    auto first = value.OnUpdated.Add([&](int, bool) { ++calls; });
    auto onUpdated = value.OnUpdated.Add([&](int, bool) { ++calls; });
    value.Update();
    EXPECT_EQ(calls, 2);
    // Releasing one connection leaves the other: 2 calls, then 1 more, makes 3.
    first.Release();
    value.Update();
    EXPECT_EQ(calls, 3);
}

TEST(PrefsInt, WrapsAroundOnOverflowAndResetsOnClear) {
    ShellTest::TempStorage storage;
    LocalStorage::SetInt("big", 2147483647);
    PrefsInt big("big", 5);
    big.AddValue(1, false);
    // 2147483647 + 1 wraps to the smallest int, written as a subtraction because 2147483648 does
    // not fit an int literal.
    EXPECT_EQ(LocalStorage::GetInt("big", 0), -2147483647 - 1);
    std::vector<int> updates;
    auto onUpdated = big.OnUpdated.Add([&](int v, bool i) {
        EXPECT_TRUE(i);
        updates.push_back(v);
    });
    LocalStorage::RaiseCleared();
    EXPECT_EQ(big.Value(), 5);
    EXPECT_EQ(big.ShownValue(), 5);
    EXPECT_EQ(updates, std::vector<int>{5});
    // Once sessions have ended, a second clear no longer reaches the value, so the count stays at
    // 1.
    PrefsInt::EndAllSessions();
    LocalStorage::RaiseCleared();
    EXPECT_EQ(updates.size(), 1u);
}
