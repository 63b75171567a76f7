#pragma once
// Start-up time: "loading_started" when the start-up manager begins, "loading_completed" with
// the whole seconds it took once the loading window is hidden.
#include "game/analytics/IAnalyticsProvider.h"
#include "game/shell/startup/PreloadManager.h"

#include <functional>

namespace Frostmere::Analytics {

class AppLoadingAnalytics final : public IAppLoadingAnalytics {
public:
    // Seconds of real time since the process started.
    using RealtimeClock = std::function<float()>;

    AppLoadingAnalytics(IAnalyticsProvider& provider, RealtimeClock realtimeSinceStartup)
        : _provider(provider), _clock(std::move(realtimeSinceStartup)) {}

    void TrackLoadingStarted() override;
    void TrackLoadingCompleted() override;

private:
    IAnalyticsProvider& _provider;
    RealtimeClock _clock;
    float _startTime = 0;
};

} // namespace Frostmere::Analytics
