#pragma once
// What the counters need to know about a level: its index in the level list. The levels
// subsystem owns the full record.
#include <string>

namespace Frostmere {

struct LevelInfo {
    int Index = 0;
    std::string Id;
    std::string SceneName;
    std::string Version = "0.0.0.0";
};

} // namespace Frostmere
