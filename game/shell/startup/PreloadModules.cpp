/*
 * Gives each start-up step its work and sets IsReady when that work is over. Some steps are ready
 * as soon as their hook has run, one polls every frame, one waits for a level event, and the
 * catalog step runs as a coroutine. That coroutine initialises the loader, checks for updates and
 * applies them, each wait counting against one shared deadline. A failed or late catalog operation
 * is logged and still leads to IsReady, so start-up goes on with the catalog it has.
 */
#include "game/shell/startup/PreloadModules.h"

#include "engine/async/CancellationToken.h"
#include "engine/async/TaskScheduler.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"

namespace Frostmere {

void VMDatabasePreloadModule::Start() {
    if (LoadDataScene) LoadDataScene();
}

void VMDatabasePreloadModule::Update() {
    // IsReady is tested first, so the hook is no longer polled once it has answered true.
    if (!IsReady && IsInitialized && IsInitialized()) IsReady = true;
}

void HapticsPreloadModule::PreloadExplicit() {
    if (Init) Init();
    IsReady = true;
}

void LevelPreloadModule::Awake() {
    // Registered in Awake rather than in PreloadExplicit, so a level that ends loading before this
    // step's turn still counts.
    _levelLoaded = EventBus<LevelLoadingEndEvent>::Register(this, &LevelPreloadModule::OnLevelLoaded);
}

void LevelPreloadModule::OnDestroy() { _levelLoaded.Release(); }

void LevelPreloadModule::OnLevelLoaded() {
    // Later levels raise the same event; letting go here makes the first one the only one handled.
    _levelLoaded.Release();
    IsReady = true;
}

void ServerTimePreloadModule::PreloadExplicit() {
    if (Bootstrap) Bootstrap();
    IsReady = true;
}

void AssetCatalogPreloadModule::PreloadExplicit() { InitialiseRoutine().Forget(); }

// Returns whether the operation finished, not whether it succeeded. The pointer is taken by value
// so that the operation outlives the waits between frames.
Engine::Task<bool> AssetCatalogPreloadModule::WaitWithTimeout(std::shared_ptr<const AssetOperation> operation) {
    auto& scheduler = *GetRuntime().GetSystem<Engine::TaskScheduler>();
    const auto token = Engine::CancellationToken::ForOwner(Engine::Ref<Engine::Object>(this));
    while (!operation->done && Engine::Time::WallSeconds() < _deadline) co_await scheduler.NextFrame(token);
    co_return operation->done;
}

Engine::Task<> AssetCatalogPreloadModule::InitialiseRoutine() {
    if (!Loader) {
        // Everything ships with the build: there is no catalog to look at.
        Engine::Log::Info("{}: no remote content configured, using the shipped catalog.", ModuleName());
        if (EnsureDownloadPopup) EnsureDownloadPopup();
        IsReady = true;
        co_return;
    }
    // Set once for all three waits: with 3 seconds, an initialisation that takes 2 leaves 1 for
    // the check and the update together.
    _deadline = Engine::Time::WallSeconds() + _timeoutSeconds;
    auto init = Loader->Initialize();
    if (!co_await WaitWithTimeout(init)) {
        Engine::Log::Warning("{}: asset loader initialisation timed out.", ModuleName());
        IsReady = true;
        co_return;
    }
    Engine::Log::Info("{}: asset loader initialised ({}).", ModuleName(), init->status);
    if (EnsureDownloadPopup) EnsureDownloadPopup();
    co_await CatalogUpdateRoutine();
    IsReady = true;
}

Engine::Task<> AssetCatalogPreloadModule::CatalogUpdateRoutine() {
    // Past this point each outcome below reports either completed or failed, once; an empty
    // catalog list counts as completed.
    if (CatalogAnalytics) CatalogAnalytics->TrackCatalogUpdateInitiated();
    auto check = Loader->CheckForCatalogUpdates();
    if (!co_await WaitWithTimeout(check)) {
        Engine::Log::Warning("{}: Catalog update check timed out, using cached catalog.", ModuleName());
        if (CatalogAnalytics) CatalogAnalytics->TrackCatalogUpdateFailed("timeout");
        co_return;
    }
    if (!check->succeeded) {
        Engine::Log::Warning("{}: Catalog update check failed, using cached catalog. {}", ModuleName(), check->error);
        if (CatalogAnalytics) CatalogAnalytics->TrackCatalogUpdateFailed(check->error);
        co_return;
    }
    if (check->catalogs.empty()) {
        Engine::Log::Info("{}: Catalogs are up to date.", ModuleName());
        if (CatalogAnalytics) CatalogAnalytics->TrackCatalogUpdateCompleted();
        co_return;
    }
    const std::vector<std::string> catalogs = check->catalogs;
    auto update = Loader->UpdateCatalogs(catalogs);
    if (!co_await WaitWithTimeout(update)) {
        Engine::Log::Warning("{}: Catalog update timed out.", ModuleName());
        if (CatalogAnalytics) CatalogAnalytics->TrackCatalogUpdateFailed("timeout");
        co_return;
    }
    Engine::Log::Info("{}: Updated {} catalog(s) ({}).", ModuleName(), catalogs.size(), update->status);
    if (CatalogAnalytics) {
        if (update->succeeded) CatalogAnalytics->TrackCatalogUpdateCompleted();
        else CatalogAnalytics->TrackCatalogUpdateFailed(update->error);
    }
}

} // namespace Frostmere
