#pragma once
// The progression view the counters read. It is declared with the counters; until they are part
// of the build this header declares the same interface.
#if __has_include("game/shell/counters/ILevelsProgressionTracker.h")
#include "game/shell/counters/ILevelsProgressionTracker.h"
#else
#include "game/shell/storage/CallbackList.h"
#include "game/shell/types/LevelInfo.h"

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
#endif
