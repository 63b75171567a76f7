#pragma once
// The current run as analytics describe it. A plain value: the game manager makes a new one
// for every request.
#include "game/shell/types/LevelInfo.h"
#include "game/shell/types/LevelStartType.h"

#include <cstdint>

namespace Frostmere {

struct RunInfo {
    std::int32_t OverallLevelIndex = 0;
    ::Frostmere::LevelInfo LevelInfo;
    LevelStartType StartedType = LevelStartType::New;
    float Progress = 0.0f; // percent
    std::int32_t MiniLevelID = 0;
};

} // namespace Frostmere
