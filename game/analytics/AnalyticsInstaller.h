#pragma once
// The first installer of the game scene: the analytics provider over the SDK, the facade (the
// features' IGameAnalytics), the custom segment, the popup and booster listeners and the
// transaction batcher, in that order.
// The facade reads its neighbours (IRunAnalyticsSource, ILevelScoreSource, Currencies,
// IEconomyAnalyticsSource, IEventPassAnalyticsSource, IDailyCoreRunsProvider) when the scope
// builds; one that is not registered gives zeros in its parameters.
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/SdkAnalyticsProvider.h"

#include "engine/di/IInstaller.h"

namespace Engine {
class IAnalyticsSink;
}

namespace Frostmere::Analytics {

class AnalyticsInstaller final : public Engine::IInstaller {
public:
    // The facade sits in `live` while it lives, for what waits on it from outside the scene.
    AnalyticsInstaller(Engine::IAnalyticsSink& sdk, SdkAnalyticsProvider::Options options = {}, LiveAnalytics* live = nullptr)
        : _sdk(sdk), _options(options), _live(live) {}
    void Install(Engine::ContainerBuilder& builder) override;

private:
    Engine::IAnalyticsSink& _sdk;
    SdkAnalyticsProvider::Options _options;
    LiveAnalytics* _live;
};

} // namespace Frostmere::Analytics
