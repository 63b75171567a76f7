#pragma once
// The start-up steps the game provides. Which of them the launch scene holds, and their order
// and phase, is decided where the launch scene is built.
#include "engine/core/Connection.h"
#include "engine/async/Task.h"
#include "game/shell/startup/PreloadModule.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Frostmere {

struct LevelLoadingEndEvent;

// The data registry: ready once every data set is built.
class VMDatabasePreloadModule final : public PreloadModule {
public:
    static constexpr const char* SCENE_NAME = "VMDatabase";
    // Brings up the data registry (our "data scene"); runs when the step is created.
    std::function<void()> LoadDataScene;
    // Polled once per frame.
    std::function<bool()> IsInitialized;
    const char* ModuleName() const override { return "VMDatabasePreloadModule"; }
    void Start() override;
    void Update() override;
};

// Haptics come up in PreloadExplicit and the step is ready at once.
class HapticsPreloadModule final : public PreloadModule {
public:
    std::function<void()> Init;
    const char* ModuleName() const override { return "HapticsPreloadModule"; }
    void PreloadExplicit() override;
};

// Ready at the first LevelLoadingEndEvent; belongs in the postload phase, since the first level
// only loads once the game scene exists.
class LevelPreloadModule final : public PreloadModule {
public:
    const char* ModuleName() const override { return "LevelPreloadModule"; }
    void Awake() override;
    void OnDestroy() override;

private:
    void OnLevelLoaded();
    Engine::Connection _levelLoaded;
};

class DebugConsolePreloadModule final : public PreloadModule {
public:
    const char* ModuleName() const override { return "DebugConsolePreloadModule"; }
    void PreloadExplicit() override { IsReady = true; }
};

// Starts the early server-time request and is ready at once.
class ServerTimePreloadModule final : public PreloadModule {
public:
    std::function<void()> Bootstrap;
    const char* ModuleName() const override { return "ServerTimePreloadModule"; }
    void PreloadExplicit() override;
};

// One asset-loader operation, polled once per frame.
struct AssetOperation {
    bool done = false;
    bool succeeded = false;
    std::string status;                // shown in the log lines
    std::string error;                 // the failure's message, may be empty
    std::vector<std::string> catalogs; // for a catalog check: the catalogs to update
};

// The asset loader's catalog side.
class IAssetCatalogLoader {
public:
    virtual ~IAssetCatalogLoader() = default;
    virtual std::shared_ptr<const AssetOperation> Initialize() = 0;
    virtual std::shared_ptr<const AssetOperation> CheckForCatalogUpdates() = 0;
    virtual std::shared_ptr<const AssetOperation> UpdateCatalogs(const std::vector<std::string>& catalogs) = 0;
};

class IAssetCatalogAnalytics {
public:
    virtual ~IAssetCatalogAnalytics() = default;
    virtual void TrackCatalogUpdateInitiated() = 0;
    virtual void TrackCatalogUpdateCompleted() = 0;
    virtual void TrackCatalogUpdateFailed(const std::string& reason) = 0;
};

class AssetCatalogPreloadModule final : public PreloadModule {
public:
    // The whole step's budget (initialisation, check and update together), of the machine's
    // clock like every start-up time-out; the launcher gives it the services' start-up bound.
    float _timeoutSeconds = 3.0f;
    IAssetCatalogLoader* Loader = nullptr;
    IAssetCatalogAnalytics* CatalogAnalytics = nullptr;
    // Makes sure the level-download popup exists before any level can need it.
    std::function<void()> EnsureDownloadPopup;

    const char* ModuleName() const override { return "AssetCatalogPreloadModule"; }
    void PreloadExplicit() override;

private:
    Engine::Task<> InitialiseRoutine();
    Engine::Task<> CatalogUpdateRoutine();
    Engine::Task<bool> WaitWithTimeout(std::shared_ptr<const AssetOperation> operation);
    double _deadline = 0;
};

} // namespace Frostmere
