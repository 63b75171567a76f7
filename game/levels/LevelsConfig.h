#pragma once
// The level list: every item of the "Levels" data set in file order, built once on first use.
#include "game/levels/LevelsQueueUtility.h"

#include <functional>
#include <string_view>

namespace Frostmere::Runtime::Features::Levels {

class LevelsConfig {
public:
    static constexpr const char* DATA_SET_ID = "Levels";

    static const LevelsList& Levels();
    // First entry with that scene name (ordinal), -1 when none.
    static int GetLevelIndexBySceneName(std::string_view sceneName);
    static int FindLevelIndex(const std::function<bool(const LevelInfo&)>& predicate);

    // The list as the data registry gives it now.
    static LevelsList BuildFromDatabase();
    // Tests and tools put their own list in place of the data set's.
    static void SetLevels(LevelsList levels);
    // Forgets the list; the next use builds it from the data set again.
    static void Reset();
};

} // namespace Frostmere::Runtime::Features::Levels
