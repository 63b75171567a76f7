#pragma once
// Analytics in the game: the sink and the start-up analytics for the whole process, the
// analytics installer in its slot, and the application events that it reports.
#include "game/shell/composition/GameFeature.h"

#include <memory>

namespace Engine {
class AnalyticsSink;
}

namespace Frostmere::Analytics {

class AppLoadingAnalytics;
class AssetCatalogAnalytics;
class SdkAnalyticsProvider;
struct LiveAnalytics;

class AnalyticsFeature final : public GameFeature {
public:
    AnalyticsFeature();
    ~AnalyticsFeature() override;
    FeatureInstaller Slot() const override { return FeatureInstaller::Analytics; }
    void Prepare(Engine::Runtime& runtime, LaunchContext& context) override;
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

private:
    std::unique_ptr<Engine::AnalyticsSink> _sink;
    std::unique_ptr<SdkAnalyticsProvider> _startupProvider;
    std::unique_ptr<AppLoadingAnalytics> _appLoading;
    std::unique_ptr<AssetCatalogAnalytics> _catalog;
    // The game scene's facade while it lives: the currencies' refills wait on it (and may ask
    // after the feature is gone).
    std::shared_ptr<LiveAnalytics> _live;
};

} // namespace Frostmere::Analytics
