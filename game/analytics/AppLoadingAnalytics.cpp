/*
 * Measures the loading time as the difference of two clock readings, which the start call has to
 * open.
 */
#include "game/analytics/AppLoadingAnalytics.h"

#include <cmath>

namespace Frostmere::Analytics {

void AppLoadingAnalytics::TrackLoadingStarted() {
    // An empty clock reads as 0 in both calls, which gives a duration of 0 seconds.
    _startTime = _clock ? _clock() : 0.0f;
    _provider.LogEvent("loading_started", AnalyticsParams{});
}

void AppLoadingAnalytics::TrackLoadingCompleted() {
    const float now = _clock ? _clock() : 0.0f;
    const float seconds = now - _startTime;
    // Half to even: 2.5 s reports 2, 3.5 s reports 4.
    _provider.LogEvent("loading_completed", AnalyticsParams{{"seconds", static_cast<std::int32_t>(std::nearbyint(seconds))}});
}

} // namespace Frostmere::Analytics
