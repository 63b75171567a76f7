/*
 * Maps the set platform name to a content folder and takes the release from the application
 * version. The name starts as "Linux", so asking for the folder throws until a supported name is
 * set.
 */
#include "game/shell/settings/AssetCatalogConfig.h"

#include "engine/services/DeviceInfo.h"

#include <stdexcept>

namespace Frostmere {

std::string AssetCatalogConfig::FolderFor(std::string_view platformName) {
    if (platformName == "Android") return "Android";
    if (platformName == "iOS") return "iOS";
    throw std::runtime_error(std::string(platformName) + " is not supported.");
}

std::string AssetCatalogConfig::RuntimePlatformFolder() { return FolderFor(_platform); }

std::string AssetCatalogConfig::Release() { return Engine::DeviceInfo::ApplicationVersion(); }

} // namespace Frostmere
