#pragma once
// One entry of the level list, copied by value into events and run descriptors.
#include "game/shell/utility/Version.h"

#include <string>

namespace Frostmere {

struct LevelInfo {
    static constexpr int EVENT_LEVEL_INDEX = -1;

    int Index = EVENT_LEVEL_INDEX;
    int ID = -1;
    std::string SceneName;
    Version AddedInVersion;

    LevelInfo() = default;
    LevelInfo(int index, int id, std::string sceneName, std::string_view versionText)
        : Index(index), ID(id), SceneName(std::move(sceneName)), AddedInVersion(Version::ParseOrZero(versionText)) {}
    bool operator==(const LevelInfo&) const = default;
};

} // namespace Frostmere
