#include "game/analytics/AnalyticsFeature.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/services/AnalyticsSink.h"
#include "game/analytics/AnalyticsApplicationEvents.h"
#include "game/analytics/AnalyticsInstaller.h"
#include "game/analytics/AppLoadingAnalytics.h"
#include "game/analytics/AssetCatalogAnalytics.h"
#include "game/analytics/SdkAnalyticsProvider.h"
#include "game/shell/composition/GameLauncher.h"

namespace Frostmere::Analytics {

AnalyticsFeature::AnalyticsFeature() = default;
AnalyticsFeature::~AnalyticsFeature() = default;

void AnalyticsFeature::Prepare(Engine::Runtime& runtime, LaunchContext& context) {
    _sink = std::make_unique<Engine::AnalyticsSink>(context.paths.logs, context.paths.data / "analytics_installation_id");
    _sink->SetKeepRecords(false);
    _startupProvider = std::make_unique<SdkAnalyticsProvider>(*_sink);
    _appLoading = std::make_unique<AppLoadingAnalytics>(
        *_startupProvider, [&runtime] { return static_cast<float>(runtime.GetTime().RealSeconds()); });
    _catalog = std::make_unique<AssetCatalogAnalytics>(*_startupProvider);
    context.appLoadingAnalytics = _appLoading.get();
    context.catalogAnalytics = _catalog.get();
}

void AnalyticsFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    SdkAnalyticsProvider::Options options;
    options.batchMode = context.headless;
    builder.SetInstaller(std::make_unique<AnalyticsInstaller>(*_sink, options));
    builder.CreateRoot("ApplicationAnalytics").AddComponent<AnalyticsApplicationEvents>();
}

} // namespace Frostmere::Analytics
