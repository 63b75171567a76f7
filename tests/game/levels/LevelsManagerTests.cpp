/*
 * Checks how the levels manager builds, advances and saves the queue of levels still to play. Most
 * tests fill the shared LevelsConfig, some put an earlier save into LocalStorage, and only then
 * make a manager, because it reads both when it is created. They then compare the queue, whose
 * front is the current level, with the counters and with what was written back. Creating a manager
 * writes nothing unless it migrates the old numbered save; moving to a listed level does.
 */
#include "game/levels/LevelsManager.h"

#include "engine/core/Log.h"

#include "LevelsTestSupport.h"

#include <gtest/gtest.h>

using namespace LevelsTest;

namespace {

// Picks scenes by list position in the order given, for queues that are not one unbroken run.
LevelsQueue Names(const LevelsList& list, std::initializer_list<int> indices) {
    LevelsQueue queue;
    for (int i : indices) queue.push_back(list[static_cast<std::size_t>(i)].SceneName);
    return queue;
}

// Both ends are included, so Range(list, 3, 4) gives two names.
LevelsQueue Range(const LevelsList& list, int from, int to) {
    LevelsQueue queue;
    for (int i = from; i <= to; ++i) queue.push_back(list[static_cast<std::size_t>(i)].SceneName);
    return queue;
}

class LevelsManagerTest : public ::testing::Test {
protected:
    LevelsFixture fixture;
    Engine::LogCapture log;
    // The configuration is static and would otherwise carry this test's list into the next one.
    void TearDown() override { LevelsConfig::Reset(); }
};

} // namespace

// With no save the queue is the full list and all counters are 0. The missing key shows that a
// start alone does not count as progress.
TEST_F(LevelsManagerTest, FirstStartQueuesTheWholeListAndSavesNothing) {
    const auto list = NumberedLevels(20);
    LevelsConfig::SetLevels(list);
    auto manager = fixture.MakeManager();
    EXPECT_EQ(manager->Queue(), Range(list, 0, 19));
    EXPECT_EQ(manager->OverallLevelIndex(), 0);
    EXPECT_EQ(manager->LevelLoopIndex(), 0);
    EXPECT_EQ(manager->LevelIndex(), 0);
    EXPECT_EQ(log.Count("[LevelsManager] Queue is empty! Rebuilding default queue."), 1);
    EXPECT_FALSE(LocalStorage::HasKey("level_name"));
}

// The one stored name is not in the list, so the queue empties and is rebuilt from the start. The
// counters are kept as stored: index 7 stays 7 even though the list has only five levels.
TEST_F(LevelsManagerTest, StoredQueueOfUnknownScenesFallsBackToTheListKeepingTheCounters) {
    const auto list = NumberedLevels(5);
    LevelsConfig::SetLevels(list);
    LocalStorage::SetString("level_name", "gone");
    LocalStorage::SetInt("level_index", 7);
    LocalStorage::SetInt("level_loop", 1);
    auto manager = fixture.MakeManager();
    EXPECT_EQ(manager->Queue(), Range(list, 0, 4));
    EXPECT_EQ(manager->OverallLevelIndex(), 7);
    EXPECT_EQ(manager->LevelLoopIndex(), 1);
    EXPECT_EQ(log.Count("not found in current config"), 1);
    EXPECT_EQ(log.Count("Queue is empty"), 1);
}

TEST_F(LevelsManagerTest, SetNextLevelAtTheEndOfALoopStartsTheNextLoop) {
    const auto list = NumberedLevels(5);
    LevelsConfig::SetLevels(list);
    // The queue holds just the last of five levels, so one step empties it. The overall index goes
    // on from 4 to 5, while the loop goes from 0 to 1 and the queue is refilled with the whole
    // list.
    LocalStorage::SetString("level_name", list.back().SceneName);
    LocalStorage::SetInt("level_index", 4);
    auto manager = fixture.MakeManager();
    manager->SetNextLevel();
    EXPECT_EQ(manager->Queue(), Range(list, 0, 4));
    EXPECT_EQ(manager->OverallLevelIndex(), 5);
    EXPECT_EQ(manager->LevelLoopIndex(), 1);
    // A step saves version, index, loop and queue together, so that the next start can tell which
    // levels are newer than the save.
    EXPECT_EQ(LocalStorage::GetString("level_version"), "1.0.0");
    EXPECT_EQ(LocalStorage::GetInt("level_index", -1), 5);
    EXPECT_EQ(LocalStorage::GetInt("level_loop", -1), 1);
    EXPECT_EQ(LocalStorage::GetString("level_name"), LevelsQueueUtility::Serialize(Range(list, 0, 4)));
}

// Only "e" has version 1.1.0, the version the game runs as here. It joins the saved queue "c,d"
// when the save is older than that; an equal or newer saved version leaves the queue alone.
TEST_F(LevelsManagerTest, AnUpdateAddsNewLevelsByLoop) {
    LevelsList list;
    for (auto [name, version] : {std::pair{"a", "1.0.0"}, {"b", "1.0.0"}, {"c", "1.0.0"}, {"d", "1.0.0"}, {"e", "1.1.0"}})
        list.emplace_back(static_cast<int>(list.size()), static_cast<int>(list.size()) + 1, name, version);
    LevelsConfig::SetLevels(list);
    const struct {
        int loop;
        const char* saved;
        LevelsQueue expected;
    } cases[] = {
        {0, "1.0.0", {"c", "d", "e"}}, // first loop: at the end
        {2, "1.0.0", {"c", "e", "d"}}, // later loop: right after the current level
        {2, "1.1.0", {"c", "d"}},      // not an update
        {2, "1.2.0", {"c", "d"}},      // a downgrade
    };
    for (const auto& c : cases) {
        // Made before the save is written, and the manager after it, so the manager starts from
        // this case's values.
        LevelsFixture f("1.1.0");
        LocalStorage::SetString("level_version", c.saved);
        LocalStorage::SetString("level_name", "c,d");
        LocalStorage::SetInt("level_loop", c.loop);
        auto manager = f.MakeManager();
        EXPECT_EQ(manager->Queue(), c.expected) << "loop " << c.loop << " saved " << c.saved;
        // Nothing is saved until the position changes.
        EXPECT_EQ(LocalStorage::GetString("level_version"), c.saved);
    }
}

TEST_F(LevelsManagerTest, TheOldNumberedSaveMigratesOnce) {
    LevelsList list;
    // The first 17 levels are the old ones and the last 8, at positions 17 to 24, came with 1.9.3.
    for (int i = 0; i < 25; ++i) list.emplace_back(i, i + 1, "level_" + std::to_string(i + 1), i < 17 ? "0.0.0" : "1.9.3");
    LevelsConfig::SetLevels(list);
    // Stored level 20 is past the 17 old levels: 20 = 17 + 3, so the player is in loop 1 at
    // position 3. The new levels follow right after the current one, then the old positions 4 to
    // 16, giving 22 entries.
    LevelsQueue twenty = Names(list, {3});
    for (int i = 17; i <= 24; ++i) twenty.push_back(list[static_cast<std::size_t>(i)].SceneName);
    for (int i = 4; i <= 16; ++i) twenty.push_back(list[static_cast<std::size_t>(i)].SceneName);
    const struct {
        int stored;
        int loop;
        LevelsQueue queue;
    } cases[] = {
        {20, 1, twenty},
        {5, 0, Range(list, 5, 24)},
        {0, 0, Range(list, 0, 24)},
    };
    for (const auto& c : cases) {
        LevelsFixture f("2.0.0");
        LocalStorage::SetInt("level", c.stored);
        auto manager = f.MakeManager();
        EXPECT_EQ(manager->OverallLevelIndex(), c.stored);
        EXPECT_EQ(manager->LevelLoopIndex(), c.loop);
        EXPECT_EQ(manager->Queue(), c.queue) << "level " << c.stored;
        // The old key is removed and the new keys are written at once, so a second start reads the
        // new save and does not migrate again.
        EXPECT_FALSE(LocalStorage::HasKey("level"));
        EXPECT_EQ(LocalStorage::GetString("level_version"), "2.0.0");
        EXPECT_EQ(LocalStorage::GetInt("level_index", -1), c.stored);
        EXPECT_EQ(LocalStorage::GetString("level_name"), LevelsQueueUtility::Serialize(c.queue));
    }
}

TEST_F(LevelsManagerTest, SteppingBackFromTheFirstLevelWraps) {
    const auto list = NumberedLevels(5);
    LevelsConfig::SetLevels(list);
    auto manager = fixture.MakeManager();
    // From position 0 the step wraps to position 4 without lowering the loop below 0. Only the
    // last level is left in the queue, since nothing follows it in this loop.
    manager->SetPreviousLevel();
    EXPECT_EQ(manager->LevelLoopIndex(), 0);
    EXPECT_EQ(manager->Queue(), Names(list, {4}));
    EXPECT_EQ(manager->OverallLevelIndex(), 4);
    EXPECT_EQ(LocalStorage::GetInt("level_index", -1), 4);

    manager->SetPreviousLevel(); // from the last level: back to the one before it, and on to the end
    EXPECT_EQ(manager->Queue(), Range(list, 3, 4));
}

TEST_F(LevelsManagerTest, UnknownSceneLoadsAsAOneOffLevelThatCannotStepBack) {
    const auto list = NumberedLevels(5);
    LevelsConfig::SetLevels(list);
    auto manager = fixture.MakeManager();
    manager->LoadLevel("debug_slope");
    EXPECT_TRUE(log.Contains("[LevelsManager] Couldn't find 'debug_slope' in LevelsConfig"));
    // The made-up entry has -1 for its positions, which is also what LevelIndex reports while it
    // is current.
    EXPECT_EQ(manager->CurrentLevelInfo(), LevelInfo(-1, -1, "debug_slope", "0.0.0.0"));
    EXPECT_EQ(manager->LevelIndex(), -1);
    // A one-off level is not saved, so trying one out leaves the player's stored progress as it
    // was.
    EXPECT_FALSE(LocalStorage::HasKey("level_name"));

    // There is no list entry before a one-off level: stepping back leaves everything alone.
    manager->SetPreviousLevel();
    EXPECT_EQ(manager->Queue(), LevelsQueue{"debug_slope"});
    EXPECT_EQ(manager->OverallLevelIndex(), 0);
    EXPECT_FALSE(LocalStorage::HasKey("level_index"));

    // A listed name jumps there and starts the list from it.
    manager->LoadLevel("level_3");
    // "level_3" is at position 2, and the overall index follows it there and is saved.
    EXPECT_EQ(manager->CurrentLevelInfo(), list[2]);
    EXPECT_EQ(manager->Queue(), Range(list, 2, 4));
    EXPECT_EQ(manager->OverallLevelIndex(), 2);
    EXPECT_EQ(LocalStorage::GetInt("level_index", -1), 2);
}

TEST_F(LevelsManagerTest, UpcomingScenesContinueIntoTheNextLoop) {
    const auto list = NumberedLevels(3);
    LevelsConfig::SetLevels(list);
    LocalStorage::SetString("level_name", "level_3");
    auto manager = fixture.MakeManager();
    // The current level is left out of the answer, so from the last level the first upcoming name
    // is already in the next loop.
    EXPECT_EQ(manager->GetUpcomingSceneNames(1), std::vector<std::string>{"level_1"});
    // Four names from a list of three pass the end twice: levels 1 to 3, then level 1 again.
    EXPECT_EQ(manager->GetUpcomingSceneNames(4), (std::vector<std::string>{"level_1", "level_2", "level_3", "level_1"}));
    EXPECT_TRUE(manager->GetUpcomingSceneNames(0).empty());
}

// With no levels at all, stepping either way and loading must return without touching a list
// entry. The load reports the problem in the log.
TEST_F(LevelsManagerTest, AnEmptyListLoadsNothing) {
    LevelsConfig::SetLevels({});
    auto manager = fixture.MakeManager();
    manager->SetNextLevel();
    manager->SetPreviousLevel();
    manager->LoadLevel();
    EXPECT_TRUE(manager->GetUpcomingSceneNames(3).empty());
    EXPECT_TRUE(log.Contains("There is no level to load"));
}
