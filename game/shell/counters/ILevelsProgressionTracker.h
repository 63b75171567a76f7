#pragma once
// The read-only view of the player's level progress.
#include "game/shell/types/LevelInfo.h"
#include "game/shell/storage/CallbackList.h"

namespace Frostmere {

class ILevelsProgressionTracker {
public:
    virtual ~ILevelsProgressionTracker() = default;
    virtual int OverallLevelIndex() const = 0;
    int OverallLevelNumber() const { return OverallLevelIndex() + 1; }
    virtual const LevelInfo& CurrentLevelInfo() const = 0;
    // (overallIndex, levelIndex)
    virtual CallbackList<int, int>& OnLevelChanged() = 0;
};

} // namespace Frostmere
