#include "game/shell/types/LevelInfo.h"

namespace Frostmere {

// The fallback has four zero components, so it orders above a default Version, whose parts are all
// -1.
LevelInfo::LevelInfo(std::int32_t index, std::int32_t id, std::string sceneName, std::string_view versionText)
    : Index(index), ID(id), SceneName(std::move(sceneName)),
      AddedInVersion(Version::TryParse(versionText).value_or(Version(0, 0, 0, 0))) {}

} // namespace Frostmere
