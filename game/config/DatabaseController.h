#pragma once
// The registry of data sets. It builds every data set once, when the remote configuration is
// ready (or after a time-out, on the shipped data), then answers typed lookups by data set id,
// item id and property name. Lookups are process-wide and never fail: missing data reads as 0,
// false, none or an empty list.
#include "engine/core/Connection.h"
#include "engine/core/ISystem.h"
#include "game/config/DataCSV.h"
#include "game/config/DataSetConfig.h"
#include "game/config/DatabaseDataSets.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class IRemoteConfig;
}

namespace Frostmere::Runtime::Database {

struct DatabaseSettings {
    // How long start-up waits for the remote configuration before it goes on with shipped data.
    double readyTimeoutSeconds = 3.0;
};

class DatabaseController final : public Engine::ISystem {
public:
    // Subscribes to the remote configuration's ready signal at once (and notices one that is
    // already ready). A second registry while one exists stays inactive and builds nothing.
    DatabaseController(DatabaseDataSets dataSets, Engine::IRemoteConfig& remoteConfig, DatabaseSettings settings = {});
    ~DatabaseController() override;
    DatabaseController(const DatabaseController&) = delete;
    DatabaseController& operator=(const DatabaseController&) = delete;

    bool IsActive() const;
    void OnRemoteConfigReady(const std::string& config);

    // Polled once per frame: builds when the configuration is ready or the time-out has passed.
    void Tick(double realSeconds);
    void Update() override;

    // Before initialisation only: puts `replacement` in place of the first data set with its id.
    void ReplaceDataSet(std::shared_ptr<DataSetConfig> replacement);

    static bool IsInitialized();
    // Raised once, right after IsInitialized becomes true; late subscribers are not called.
    [[nodiscard]] static Engine::Connection SubscribeInitialized(std::function<void()> callback);

    // The registry's data sets in list order (empty slots left out); empty without a registry.
    static const std::vector<std::shared_ptr<DataSetConfig>>& DataSets();
    // Null when not initialised, the id is empty or unknown.
    static const DataSetConfig* TryGetDataSet(std::string_view id);
    template <typename T>
    static const T* TryGetData(std::string_view id) {
        const DataSetConfig* dataSet = TryGetDataSet(id);
        return dataSet ? dynamic_cast<const T*>(dataSet->GetData()) : nullptr;
    }
    template <typename T>
    static const T* GetData(std::string_view id) {
        return TryGetData<T>(id);
    }

    static int GetInt(std::string_view dataSetId, std::string_view itemId, std::string_view propertyId);
    static float GetFloat(std::string_view dataSetId, std::string_view itemId, std::string_view propertyId);
    static std::optional<std::string> GetString(std::string_view dataSetId, std::string_view itemId, std::string_view propertyId);
    static bool GetBool(std::string_view dataSetId, std::string_view itemId, std::string_view propertyId);
    static std::vector<std::string> GetAllKeys(std::string_view dataSetId);

    // The remote configuration the registry reads; null without a registry.
    static const Engine::IRemoteConfig* RemoteConfig();

private:
    using RemoteFilePaths = StringMap<std::string>;

    void BuildRuntimeDataSets();
    RemoteFilePaths FetchRemoteFilePaths() const;
    void InitializeDatabase();

    DatabaseDataSets _dataSets;
    std::vector<std::shared_ptr<DataSetConfig>> _runtimeDataSets;
    bool _runtimeBuilt = false;
    StringMap<std::shared_ptr<DataSetConfig>> _dataSetsById;
    Engine::IRemoteConfig& _remoteConfig;
    DatabaseSettings _settings;
    Engine::Connection _readySubscription;
    bool _isRemoteConfigReady = false;
    bool _initialized = false;
    std::optional<double> _waitStarted;
};

} // namespace Frostmere::Runtime::Database
