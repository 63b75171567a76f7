#pragma once
// One level of the level list, copied by value wherever it is carried.
#include "game/shell/types/Version.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Frostmere {

struct LevelInfo {
    // The index and id of a one-off scene (an event level, or a scene not in the list).
    static constexpr std::int32_t EVENT_LEVEL_INDEX = -1;

    std::int32_t Index = 0; // position in the level list, from 0
    std::int32_t ID = 0;    // the level's "id" in the data set
    std::string SceneName;  // the data set's item key and the level scene's address
    Version AddedInVersion; // the version in which the level was added

    LevelInfo() = default;
    // A version text that does not parse (also an empty one) reads as 0.0.0.0.
    LevelInfo(std::int32_t index, std::int32_t id, std::string sceneName, std::string_view versionText);

    bool operator==(const LevelInfo& other) const = default;
};

} // namespace Frostmere
