#pragma once
// The first installer of the game scene: the analytics provider over the SDK, the facade, the
// custom segment, the popup and booster listeners and the transaction batcher, in that order.
// The facade reads its neighbours (IRunAnalyticsSource, ILevelScoreSource, Currencies,
// IEconomyAnalyticsSource, IEventPassAnalyticsSource, IDailyCoreRunsProvider) when the scope
// builds; one that is not registered gives zeros in its parameters.
#include "game/analytics/SdkAnalyticsProvider.h"

#include "engine/di/IInstaller.h"

namespace Engine {
class IAnalyticsSink;
}

namespace Frostmere::Analytics {

class AnalyticsInstaller final : public Engine::IInstaller {
public:
    AnalyticsInstaller(Engine::IAnalyticsSink& sdk, SdkAnalyticsProvider::Options options = {})
        : _sdk(sdk), _options(options) {}
    void Install(Engine::ContainerBuilder& builder) override;

private:
    Engine::IAnalyticsSink& _sdk;
    SdkAnalyticsProvider::Options _options;
};

} // namespace Frostmere::Analytics
