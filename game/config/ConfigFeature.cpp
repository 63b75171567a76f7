#include "game/config/ConfigFeature.h"
#include "game/config/ConditionComponents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/net/HttpClient.h"
#include "engine/remoteconfig/RemoteConfigService.h"
#include "game/config/DatabaseController.h"
#include "game/config/DatabaseManifest.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/startup/PreloadModules.h"

namespace Frostmere::Runtime::Database {
namespace {

// Keeps the remote configuration alive beside the registry that reads it; systems added later
// go away first, so the registry never outlives it.
struct RemoteConfigHolder final : Engine::ISystem {
    std::unique_ptr<Engine::RemoteConfigService> service;
};

Engine::HttpClient& Http(Engine::Runtime& runtime) {
    if (auto* http = runtime.GetSystem<Engine::HttpClient>()) return *http;
    return runtime.AddSystem<Engine::HttpClient>();
}

// The data registry and the remote configuration it waits for.
void LoadDataScene(Engine::Runtime& runtime, const LaunchContext& context) {
    if (runtime.GetSystem<DatabaseController>()) return;
    Engine::RemoteConfigSettings remote;
    remote.filePath = context.services.remoteConfigFile;
    remote.url = context.services.remoteConfigUrl;
    remote.downloadFolder = context.paths.cache / "remote";
    auto& holder = runtime.AddSystem<RemoteConfigHolder>();
    holder.service = std::make_unique<Engine::RemoteConfigService>(remote, &Http(runtime));
    auto& remoteConfig = *holder.service;
    DatabaseSettings settings;
    settings.readyTimeoutSeconds = context.services.startupTimeoutSeconds;
    runtime.AddSystem<DatabaseController>(DatabaseManifest::Load(context.paths.content / "data"), remoteConfig, settings);
    remoteConfig.Start();
}

} // namespace

void ConfigFeature::Prepare(Engine::Runtime& runtime, LaunchContext& context) {
    Runtime::Utils::Database::RegisterConditionComponents(runtime.Components());
    // Ticket tuning reads the "Economy" data set on every use, so a remote override applies at once.
    if (context.currencies)
        context.currencies->SetEconomySource(
            [](const char* item) { return DatabaseController::GetInt("Economy", item, "value"); });
}

void ConfigFeature::AddStartupSteps(Engine::GameObject& startup, LaunchContext& context) {
    Engine::Runtime& runtime = startup.GetScene().GetRuntime();
    for (const auto& child : startup.Children())
        if (auto* step = child->GetComponent<VMDatabasePreloadModule>()) {
            step->LoadDataScene = [&runtime, &context] { LoadDataScene(runtime, context); };
            step->IsInitialized = [] { return DatabaseController::IsInitialized(); };
        }
}

} // namespace Frostmere::Runtime::Database
