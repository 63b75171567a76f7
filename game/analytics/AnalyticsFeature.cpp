#include "game/analytics/AnalyticsFeature.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/services/AnalyticsSink.h"
#include "game/analytics/AnalyticsApplicationEvents.h"
#include "engine/core/Log.h"
#include "engine/di/ContainerBuilder.h"
#include "game/analytics/AnalyticsInstaller.h"
#include "game/analytics/GameAnalyticsService.h"
#include "game/analytics/LevelAnalytics.h"
#include "game/run/RunInterfaces.h"
#include "game/analytics/AppLoadingAnalytics.h"
#include "game/analytics/AssetCatalogAnalytics.h"
#include "game/analytics/SdkAnalyticsProvider.h"
#include "game/shell/composition/GameLauncher.h"

#include <exception>

namespace Frostmere::Analytics {
namespace {

// The run's level events go to the facade; analytics never stop a run.
class FacadeRunAnalytics final : public IRunAnalytics {
public:
    void LevelStart(const RunInfo& info) override { Send([&] { GameAnalyticsService::Level().LevelStart(info); }); }
    void LevelCompleted(const RunInfo& info) override { Send([&] { GameAnalyticsService::Level().LevelCompleted(info); }); }
    void LevelFail(const RunInfo& info) override { Send([&] { GameAnalyticsService::Level().LevelFail(info); }); }

private:
    template <typename F>
    static void Send(F&& f) {
        if (!GameAnalyticsService::IsReady()) return;
        try {
            f();
        } catch (const std::exception& e) {
            Engine::Log::WarningOnce("run.analytics", "[Run] Run analytics failed: {}", e.what());
        }
    }
};

} // namespace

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
    builder.Scope().AddSceneComponent([](Engine::ContainerBuilder& b) {
        b.Register<FacadeRunAnalytics>(Engine::Lifetime::Single).As<IRunAnalytics>();
    });
}

} // namespace Frostmere::Analytics
