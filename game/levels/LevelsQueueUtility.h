#pragma once
// The rules of the level queue: parsing the saved queue, the default queue, and where levels
// added by an application update go.
#include "game/shell/types/LevelInfo.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere::Runtime::Features::Levels {

using LevelsList = std::vector<LevelInfo>;
using LevelsQueue = std::deque<std::string>;

class LevelsQueueUtility {
public:
    static LevelsQueue ParseSavedQueue(std::string_view text, const LevelsList& levels);
    static LevelsQueue BuildDefaultQueue(const LevelsList& levels);
    // First loop: new levels go to the end of the queue.
    static void PushBack(LevelsQueue& queue, const Version& saved, const Version& running, const LevelsList& levels);
    // Later loops: new levels come right after the current one, without repeats.
    static void InjectNewLevels(LevelsQueue& queue, const Version& saved, const Version& running, const LevelsList& levels);
    static bool HasLevel(std::string_view sceneName, const LevelsList& levels);
    static std::string Serialize(const LevelsQueue& queue);
};

} // namespace Frostmere::Runtime::Features::Levels
