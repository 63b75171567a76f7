/*
 * Sets up analytics in two steps: Prepare creates the sink and the start-up reporters that write
 * through it, and AddToGameScene hands the same sink to the scene's installer. Prepare has to run
 * first, because AddToGameScene dereferences the sink. A shared LiveAnalytics joins the two, since
 * the installer gets a pointer to it and the currencies' gate asks it for readiness. Level events
 * of a run pass through a small adapter to the scene's facade.
 */
#include "game/analytics/AnalyticsFeature.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/services/AnalyticsSink.h"
#include "game/analytics/AnalyticsApplicationEvents.h"
#include "engine/core/Log.h"
#include "engine/di/ContainerBuilder.h"
#include "game/analytics/AnalyticsInstaller.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/LevelAnalytics.h"
#include "game/run/RunInterfaces.h"
#include "game/analytics/AppLoadingAnalytics.h"
#include "game/analytics/AssetCatalogAnalytics.h"
#include "game/analytics/SdkAnalyticsProvider.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/composition/GameLauncher.h"

#include <exception>

namespace Frostmere::Analytics {
namespace {

// The run's level events go to the facade; analytics never stop a run.
class FacadeRunAnalytics final : public IRunAnalytics {
public:
    explicit FacadeRunAnalytics(IGameAnalytics& analytics) : _analytics(analytics) {}
    void LevelStart(const RunInfo& info) override {
        Send([&] { _analytics.Level().LevelStart(info); });
    }
    void LevelCompleted(const RunInfo& info) override {
        Send([&] { _analytics.Level().LevelCompleted(info); });
    }
    void LevelFail(const RunInfo& info) override {
        Send([&] { _analytics.Level().LevelFail(info); });
    }

private:
    template <typename F>
    void Send(F&& f) {
        // Events that arrive before the facade is ready are dropped, not queued for later.
        if (!_analytics.IsReady()) return;
        // The guard covers the facade lookup as well as the event, since both happen inside the
        // callable.
        try {
            f();
        } catch (const std::exception& e) {
            Engine::Log::WarningOnce("run.analytics", "[Run] Run analytics failed: {}", e.what());
        }
    }

    IGameAnalytics& _analytics;
};

} // namespace

AnalyticsFeature::AnalyticsFeature() : _live(std::make_shared<LiveAnalytics>()) {}
// Defined here because the header only forward-declares the owned types, and unique_ptr needs them
// complete to delete them.
AnalyticsFeature::~AnalyticsFeature() = default;

void AnalyticsFeature::Prepare(Engine::Runtime& runtime, LaunchContext& context) {
    // Creation follows the references: the provider refers to the sink and both reporters refer to
    // the provider. The members are declared in the same order, so destruction runs from the
    // reporters back to the sink.
    _sink = std::make_unique<Engine::AnalyticsSink>(context.paths.logs, context.paths.data / "analytics_installation_id");
    _sink->SetKeepRecords(false);
    _startupProvider = std::make_unique<SdkAnalyticsProvider>(*_sink);
    _appLoading = std::make_unique<AppLoadingAnalytics>(
        *_startupProvider, [&runtime] { return static_cast<float>(runtime.GetTime().RealSeconds()); });
    _catalog = std::make_unique<AssetCatalogAnalytics>(*_startupProvider);
    // The context borrows these two pointers; the feature keeps ownership and must outlive their
    // use.
    context.appLoadingAnalytics = _appLoading.get();
    context.catalogAnalytics = _catalog.get();
    // A runtime without flows (a tool, a bare test) has nothing to wait with: refills go out at once.
    if (auto* scheduler = runtime.GetSystem<Engine::TaskScheduler>(); scheduler && context.currencies)
        context.currencies->SetAnalyticsGate(*scheduler, [live = _live] { return live->IsReady(); });
}

void AnalyticsFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    SdkAnalyticsProvider::Options options;
    options.batchMode = context.headless;
    // The installer takes the sink by reference and the live holder as a plain pointer, so neither
    // extends a lifetime.
    builder.SetInstaller(std::make_unique<AnalyticsInstaller>(*_sink, options, _live.get()));
    builder.CreateRoot("ApplicationAnalytics").AddComponent<AnalyticsApplicationEvents>();
    builder.Scope().AddSceneComponent([](Engine::ContainerBuilder& b) {
        // clang-format off
        b.Register<FacadeRunAnalytics>(Engine::Lifetime::Single,
                                       [](Engine::Container& c) { return std::make_unique<FacadeRunAnalytics>(c.Resolve<IGameAnalytics>()); })
            .As<IRunAnalytics>();
        // clang-format on
    });
}

} // namespace Frostmere::Analytics
