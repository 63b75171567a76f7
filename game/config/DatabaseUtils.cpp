/*
 * Decides whether a player sees shipped data from the registry's data set and the remote value of
 * its feature.
 */
#include "game/config/DatabaseUtils.h"

#include "engine/remoteconfig/IRemoteConfig.h"
#include "game/config/DatabaseController.h"

namespace Frostmere::Runtime::Utils::Database {

bool DatabaseUtils::IsControlGroup(std::string_view dataSetId) {
    using Runtime::Database::DatabaseController;
    const auto* dataSet = DatabaseController::TryGetDataSet(dataSetId);
    if (!dataSet) return true;
    // Tested before the feature name, so an overridden data set without a remote feature still
    // gives false.
    if (dataSet->IsCheatOverride()) return false;
    if (dataSet->RemoteFeatureName().empty()) return true;
    const Engine::IRemoteConfig* remoteConfig = DatabaseController::RemoteConfig();
    return !remoteConfig || remoteConfig->GetValue("fileConfig_" + dataSet->RemoteFeatureName()).empty();
}

} // namespace Frostmere::Runtime::Utils::Database
