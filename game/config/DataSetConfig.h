#pragma once
// One data set: its id, the remote file that can replace it, and the remote feature whose
// "fileConfig_" value lists downloaded files.
#include "game/config/Data.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace Engine {
class IRemoteConfig;
}

namespace Frostmere::Runtime::Database {

class DataSetConfig {
public:
    static constexpr std::string_view CheatOverrideSuffix = " Override";

    DataSetConfig(std::string id, std::string remoteFileName, std::string remoteFeatureName)
        : _id(std::move(id)), _remoteFileName(std::move(remoteFileName)), _remoteFeatureName(std::move(remoteFeatureName)) {}
    virtual ~DataSetConfig() = default;
    DataSetConfig(const DataSetConfig&) = default;
    DataSetConfig& operator=(const DataSetConfig&) = default;

    const std::string& ID() const { return _id; }
    const std::string& RemoteFileName() const { return _remoteFileName; }
    const std::string& RemoteFeatureName() const { return _remoteFeatureName; }
    // Name used in log lines (the asset name of the designers' tools).
    const std::string& Name() const { return _name.empty() ? _id : _name; }
    void SetName(std::string name) { _name = std::move(name); }

    bool IsCheatOverride() const;
    void MarkAsCheatOverride();
    void CopyIdentityFrom(const DataSetConfig& source);

    // Builds the content. Remote per-field values are read from `remoteConfig` when there is one
    // (a build outside a running game passes none).
    virtual void InitData(const Engine::IRemoteConfig* remoteConfig) = 0;
    // The built content; null before InitData.
    virtual const Data* GetData() const = 0;
    // Remembers the remote file so that the next InitData uses it instead of the shipped data.
    virtual void OverrideFromRemoteFile(const std::string& path) = 0;
    // A JSON data set's records in their JSON form, how numeric members are found by name: the
    // shipped one, and the built one (null before the build). Other kinds have none.
    virtual const nlohmann::json* ShippedJson() const { return nullptr; }
    virtual const nlohmann::json* ParsedDataBoxed() const { return nullptr; }

private:
    std::string _id;
    std::string _remoteFileName;
    std::string _remoteFeatureName;
    std::string _name;
};

} // namespace Frostmere::Runtime::Database
