/*
 * Checks how a saved comma-separated queue of level names is read back against the current level
 * list, and how levels from a newer version enter a queue saved by an older one. The tests share
 * one five-level list in which only e carries 1.1.0, so going from 1.0.0 to 1.1.0 makes e the
 * single new level.
 */
#include "game/levels/LevelsQueueUtility.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::Levels;

namespace {

LevelsList MakeList(std::initializer_list<std::pair<const char*, const char*>> entries) {
    LevelsList list;
    int i = 0;
    for (auto [name, version] : entries) {
        // The first two values come from the position: the third entry gets 2 and 102.
        list.emplace_back(i, 100 + i, name, version);
        ++i;
    }
    return list;
}

const LevelsList AtoE = MakeList({{"a", "1.0.0"}, {"b", "1.0.0"}, {"c", "1.0.0"}, {"d", "1.0.0"}, {"e", "1.1.0"}});

TEST(LevelsQueueUtilityTest, ParseDropsUnknownNamesWithAWarning) {
    Engine::LogCapture log;
    EXPECT_EQ(LevelsQueueUtility::ParseSavedQueue("zz,b", AtoE), (LevelsQueue{"b"}));
    EXPECT_EQ(log.Count("[LevelsQueueUtility] Level zz not found in current config."), 1);
    EXPECT_TRUE(LevelsQueueUtility::ParseSavedQueue("", AtoE).empty());
    // An empty piece is a name that no level has.
    EXPECT_EQ(LevelsQueueUtility::ParseSavedQueue("a,,c", AtoE), (LevelsQueue{"a", "c"}));
}

TEST(LevelsQueueUtilityTest, UpdatesPlaceNewLevels) {
    const Version saved(1, 0, 0), running(1, 1, 0);
    LevelsQueue first{"c", "d"};
    LevelsQueueUtility::PushBack(first, saved, running, AtoE);
    EXPECT_EQ(first, (LevelsQueue{"c", "d", "e"}));

    LevelsQueue later{"c", "d"};
    LevelsQueueUtility::InjectNewLevels(later, saved, running, AtoE);
    EXPECT_EQ(later, (LevelsQueue{"c", "e", "d"}));

    LevelsList dNew = AtoE;
    // Now d and e both count as new. The queue already holds d, so it is refused with one log
    // line, and e ends up behind it.
    dNew[3].AddedInVersion = Version(1, 1, 0);
    Engine::LogCapture log;
    LevelsQueue dup{"c", "d"};
    LevelsQueueUtility::InjectNewLevels(dup, saved, running, dNew);
    EXPECT_EQ(dup, (LevelsQueue{"c", "d", "e"}));
    EXPECT_EQ(log.Count("Prevented duplicate level 'd' in queue."), 1);

    // Covers an equal and an older running version.
    for (const Version& notNewer : {Version(1, 0, 0), Version(0, 9)}) {
        LevelsQueue same{"c", "d"};
        LevelsQueueUtility::PushBack(same, saved, notNewer, AtoE);
        LevelsQueueUtility::InjectNewLevels(same, saved, notNewer, AtoE);
        EXPECT_EQ(same, (LevelsQueue{"c", "d"}));
    }
}

} // namespace
