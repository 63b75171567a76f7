/*
 * Marks a cheat override by suffixing the remote file name once, however often it is asked to.
 */
#include "game/config/DataSetConfig.h"

namespace Frostmere::Runtime::Database {

bool DataSetConfig::IsCheatOverride() const { return !_remoteFileName.empty() && _remoteFileName.ends_with(CheatOverrideSuffix); }

void DataSetConfig::MarkAsCheatOverride() {
    if (!IsCheatOverride()) _remoteFileName += CheatOverrideSuffix;
}

// _name is not copied, so a display name set earlier survives.
void DataSetConfig::CopyIdentityFrom(const DataSetConfig& source) {
    _id = source._id;
    _remoteFileName = source._remoteFileName;
    _remoteFeatureName = source._remoteFeatureName;
}

} // namespace Frostmere::Runtime::Database
