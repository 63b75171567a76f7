#pragma once
// The parameter blocks shared by many events. The currency, upgrade and mission blocks add
// their keys (a key already present is an error); the score blocks set theirs.
#include "game/analytics/AnalyticsContext.h"

namespace Frostmere::Analytics {

class AnalyticsUtils {
public:
    // "balance", "sc_balance", "hc_balance", "sled_ticket_balance".
    static void AddCurrenciesInfo(const AnalyticsContext& context, AnalyticsParams& map);
    // "slingshot_level", "sled_level", "income_level", "rocket_level".
    static void AddUpgradesInfo(const AnalyticsContext& context, AnalyticsParams& map);
    static void AddBestScoreInfo(AnalyticsParams& map, std::int32_t bestScore);
    static void AddScoreInfo(AnalyticsParams& map, std::int32_t currentScore, std::int32_t bestScore);
    // "missionID", "miniMissionID".
    static void AddMissionInfo(const AnalyticsContext& context, const RunInfo& runInfo, AnalyticsParams& map);
};

// The mission parameters of a run: "run_id", "run_number", "missionType", "missionStartedType",
// "missionName".
class LevelInfoMapping {
public:
    static AnalyticsParams ToAnalyticsParams(const AnalyticsContext& context, const RunInfo& data);
};

} // namespace Frostmere::Analytics
