#pragma once
// The game's analytics facade before its initialise step, for a controller tested on its own:
// nothing is ready and nothing goes out, as before the game scene has set analytics up.
#include "engine/services/AnalyticsSink.h"
#include "game/analytics/GameAnalyticsService.h"
#include "game/analytics/SdkAnalyticsProvider.h"

namespace AnalyticsTest {

struct QuietAnalytics {
    Engine::AnalyticsSink sink;
    Frostmere::Analytics::SdkAnalyticsProvider provider{sink};
    Frostmere::Analytics::GameAnalyticsService facade{Frostmere::Analytics::AnalyticsContext{provider, &sink}};
};

} // namespace AnalyticsTest
