/*
 * Keeps the one active registry of data sets, builds it once and answers lookups from it. Update
 * waits for the remote configuration or a timeout, then InitializeDatabase collects the remote
 * file paths, hands data sets their files, builds them and stores them by id. Listeners run after
 * the last data set is stored. The static lookups go through the shared instance and give null,
 * zero or empty results until then, so ReplaceDataSet has to be called earlier and readers later.
 */
#include "game/config/DatabaseController.h"

#include "engine/core/ListenerList.h"
#include "engine/core/Log.h"
#include "engine/remoteconfig/IRemoteConfig.h"
#include "game/config/DownloadedFilePath.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <unordered_set>

namespace Frostmere::Runtime::Database {
namespace {

// Belongs to the first registry built; one made while it is set leaves it alone, and only its
// owner clears it.
DatabaseController* _instance = nullptr;

// A static inside the function is built on first use, so listeners can subscribe before a registry
// exists.
Engine::ListenerList<>& OnInitialized() {
    static Engine::ListenerList<> callbacks;
    return callbacks;
}

const DataCSV* CsvData(std::string_view dataSetId) { return DatabaseController::GetData<DataCSV>(dataSetId); }

// The steady clock does not jump when the system time is changed, which would cut short or stretch
// the wait.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

DatabaseController::DatabaseController(DatabaseDataSets dataSets, Engine::IRemoteConfig& remoteConfig, DatabaseSettings settings)
    : _dataSets(std::move(dataSets)), _remoteConfig(remoteConfig), _settings(settings) {
    if (_instance) {
        Engine::Log::Warning("[DatabaseController] A registry already exists; this one is ignored.");
        // A registry turned away here has no subscription, and Tick ignores it because IsActive is
        // false.
        return;
    }
    _instance = this;
    _readySubscription = _remoteConfig.SubscribeReady([this](const std::string& config) { OnRemoteConfigReady(config); });
    // Asked after subscribing, so a configuration that was ready beforehand is noticed too.
    if (_remoteConfig.IsReady()) _isRemoteConfigReady = true;
}

DatabaseController::~DatabaseController() {
    if (_instance != this) return;
    // The callback captures this, so it is released before the object goes.
    _readySubscription.Release();
    _instance = nullptr;
    // Listeners do not carry over to the next registry and have to subscribe again.
    OnInitialized().Clear();
}

bool DatabaseController::IsActive() const { return _instance == this; }

void DatabaseController::OnRemoteConfigReady(const std::string& /*config*/) { _isRemoteConfigReady = true; }

void DatabaseController::Update() { Tick(SteadySeconds()); }

void DatabaseController::Tick(double realSeconds) {
    if (!IsActive() || _initialized) return;
    // The wait starts at the first tick, not at construction. With a timeout of 5, a first tick at
    // 100.0 and no configuration, ticks up to 104.9 return and the one at 105.0 builds.
    if (!_waitStarted) _waitStarted = realSeconds;
    if (_remoteConfig.IsReady()) _isRemoteConfigReady = true;
    if (!_isRemoteConfigReady) {
        if (realSeconds - *_waitStarted < _settings.readyTimeoutSeconds) return;
        Engine::Log::Warning("[DatabaseController] Remote configuration not ready after {:.1f}s; building from the "
                             "shipped data.",
                             _settings.readyTimeoutSeconds);
    }
    InitializeDatabase();
}

// Fills the list once, so a swap made by ReplaceDataSet is not undone when InitializeDatabase
// calls this again. Null entries are dropped here, which is why the later loops do not test for
// them.
void DatabaseController::BuildRuntimeDataSets() {
    if (_runtimeBuilt) return;
    _runtimeBuilt = true;
    for (const auto& dataSet : _dataSets.DataSets())
        if (dataSet) _runtimeDataSets.push_back(dataSet);
}

DatabaseController::RemoteFilePaths DatabaseController::FetchRemoteFilePaths() const {
    RemoteFilePaths paths;
    std::unordered_set<std::string> features;
    for (const auto& dataSet : _runtimeDataSets) {
        const std::string& feature = dataSet->RemoteFeatureName();
        // Data sets can share a feature; its value is read and parsed once.
        if (feature.empty() || !features.insert(feature).second) continue;
        const std::string value = _remoteConfig.GetValue("fileConfig_" + feature);
        if (value.empty()) continue;
        nlohmann::json json;
        std::string problem;
        try {
            // A value such as {"prices.csv":"v2/prices.csv"} maps a remote file name to its
            // downloaded path. A problem in one feature is logged and that feature skipped, while
            // the others still count.
            json = nlohmann::json::parse(value);
            if (!json.is_object() && !json.is_null()) problem = fmt::format("expected an object, got {}", json.type_name());
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        }
        if (!problem.empty()) {
            Engine::Log::Error("[DatabaseController] Failed to parse remote value 'fileConfig_{}': {}", feature, problem);
            continue;
        }
        if (json.is_null()) continue;
        for (const auto& [fileName, path] : json.items()) {
            if (!path.is_string()) {
                Engine::Log::Warning("[DatabaseController] Ignored remote file '{}' of 'fileConfig_{}': its path is "
                                     "not text.",
                                     fileName, feature);
                continue;
            }
            // If two features list the same file name, the later one wins.
            paths.insert_or_assign(fileName, path.get<std::string>());
        }
    }
    return paths;
}

void DatabaseController::InitializeDatabase() {
    BuildRuntimeDataSets();
    const RemoteFilePaths paths = FetchRemoteFilePaths();
    // After a timeout the data sets get null and so skip the single-cell remote values.
    const Engine::IRemoteConfig* remoteValues = _isRemoteConfigReady ? &_remoteConfig : nullptr;
    for (const auto& dataSet : _runtimeDataSets) {
        if (dataSet->ID().empty()) {
            Engine::Log::Error("[DatabaseController] Dataset '{}' has no id and was ignored.", dataSet->Name());
            continue;
        }
        // The first data set with an id wins, in registration order.
        if (_dataSetsById.contains(dataSet->ID())) {
            Engine::Log::Error("[DatabaseController] Duplicate dataset id '{}' ({}) ignored.", dataSet->ID(), dataSet->Name());
            continue;
        }
        if (!dataSet->RemoteFileName().empty()) {
            if (const auto listed = paths.find(dataSet->RemoteFileName()); listed != paths.end()) {
                bool outside = false;
                const auto file = DownloadedFilePath::Resolve(_remoteConfig.DownloadFolder(), listed->second, outside);
                if (file) {
                    // Has to precede InitData, which uses the remembered file for its build and
                    // then forgets it.
                    dataSet->OverrideFromRemoteFile(file->string());
                } else if (outside) {
                    Engine::Log::Warning("[DatabaseController] Ignored remote file '{}' of '{}': '{}' is outside the "
                                         "download folder.",
                                         dataSet->RemoteFileName(), dataSet->ID(), listed->second);
                }
            }
        }
        // One bad data set must not keep the others, or start-up, waiting.
        try {
            dataSet->InitData(remoteValues);
        } catch (const std::exception& e) {
            Engine::Log::Error("[DatabaseController] Building '{}' failed: {}", dataSet->ID(), e.what());
        }
        // Also reached after a failed build, so the id stays taken and a later duplicate cannot
        // step in.
        _dataSetsById.emplace(dataSet->ID(), dataSet);
    }
    // Set before the listeners run, because their lookups would otherwise still find nothing.
    _initialized = true;
    OnInitialized()();
}

void DatabaseController::ReplaceDataSet(std::shared_ptr<DataSetConfig> replacement) {
    if (!replacement) return;
    if (_initialized) {
        Engine::Log::Error("[DatabaseController] Cannot replace '{}' after the database is initialized.", replacement->ID());
        return;
    }
    BuildRuntimeDataSets();
    for (auto& dataSet : _runtimeDataSets) {
        if (dataSet->ID() == replacement->ID()) {
            dataSet = std::move(replacement);
            return;
        }
    }
    Engine::Log::Error("[DatabaseController] No registered dataset with id '{}' to replace.", replacement->ID());
}

bool DatabaseController::IsInitialized() { return _instance && _instance->_initialized; }

Engine::Connection DatabaseController::SubscribeInitialized(std::function<void()> callback) {
    return OnInitialized().Add(std::move(callback));
}

const std::vector<std::shared_ptr<DataSetConfig>>& DatabaseController::DataSets() {
    static const std::vector<std::shared_ptr<DataSetConfig>> none;
    return _instance ? _instance->_runtimeDataSets : none;
}

const DataSetConfig* DatabaseController::TryGetDataSet(std::string_view id) {
    // A data set that looks up another inside its own InitData gets null, since _initialized is
    // set only after the whole build loop.
    if (!IsInitialized() || id.empty()) return nullptr;
    const auto it = _instance->_dataSetsById.find(id);
    return it == _instance->_dataSetsById.end() ? nullptr : it->second.get();
}

// A missing data set gives the same 0 as a cell holding 0; GetString returns none for it, so use
// that to tell them apart.
int DatabaseController::GetInt(std::string_view dataSetId, std::string_view itemId, std::string_view propertyId) {
    const DataCSV* data = CsvData(dataSetId);
    return data ? data->GetInt(itemId, propertyId) : 0;
}

float DatabaseController::GetFloat(std::string_view dataSetId, std::string_view itemId, std::string_view propertyId) {
    const DataCSV* data = CsvData(dataSetId);
    return data ? data->GetFloat(itemId, propertyId) : 0.0f;
}

std::optional<std::string> DatabaseController::GetString(std::string_view dataSetId, std::string_view itemId,
                                                         std::string_view propertyId) {
    const DataCSV* data = CsvData(dataSetId);
    return data ? data->GetString(itemId, propertyId) : std::nullopt;
}

bool DatabaseController::GetBool(std::string_view dataSetId, std::string_view itemId, std::string_view propertyId) {
    const DataCSV* data = CsvData(dataSetId);
    return data && data->GetBool(itemId, propertyId);
}

std::vector<std::string> DatabaseController::GetAllKeys(std::string_view dataSetId) {
    const DataCSV* data = CsvData(dataSetId);
    return data ? data->GetAllKeys() : std::vector<std::string>{};
}

const Engine::IRemoteConfig* DatabaseController::RemoteConfig() { return _instance ? &_instance->_remoteConfig : nullptr; }

} // namespace Frostmere::Runtime::Database
