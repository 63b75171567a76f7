/*
 * Adds one to the stored count of the overall level the player is on when the container starts it,
 * and reads the counts back for one level or a run of levels.
 */
#include "game/shell/counters/LevelSessionTracker.h"

#include "game/shell/storage/LocalStorage.h"

#include <string>

namespace Frostmere {
namespace {
std::string KeyOf(int levelNumber) { return LevelSessionTracker::KeyPrefix + std::to_string(levelNumber); }
} // namespace

void LevelSessionTracker::Start() {
    const int level = _levels.OverallLevelNumber();
    LocalStorage::SetInt(KeyOf(level), GetSessionsOnLevel(level) + 1);
}

int LevelSessionTracker::GetSessionsOnLevel(int levelNumber) const { return LocalStorage::GetInt(KeyOf(levelNumber), 0); }

int LevelSessionTracker::GetSessionsFromLevel(int fromLevel) const {
    int total = 0;
    // Both ends are counted, so a start above the current level gives 0.
    for (int level = fromLevel; level <= _levels.OverallLevelNumber(); ++level) total += GetSessionsOnLevel(level);
    return total;
}

} // namespace Frostmere
