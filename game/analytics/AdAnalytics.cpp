/*
 * Reports rewarded videos: an offer becomes an analytics event with the player's state attached,
 * while showing one writes just a debug line. Results also keep a stored count of successful
 * views, which decides when an attribution event is sent.
 */
#include "game/analytics/AdAnalytics.h"

#include "game/analytics/AnalyticsUtils.h"
#include "game/shell/storage/LocalStorage.h"

#include <fmt/format.h>

namespace Frostmere::Analytics {

void AdAnalytics::RewardedOffer(const std::string& location, const std::string& type, const std::string& variant,
                                const std::string& timeLimited) {
    AnalyticsParams map{{"gameLocation", location}, {"rvType", type}, {"rvVariant", variant}, {"timeLimited", timeLimited}};
    AnalyticsUtils::AddCurrenciesInfo(_context, map);
    AnalyticsUtils::AddUpgradesInfo(_context, map);
    AnalyticsUtils::AddBestScoreInfo(map, _context.BestPercentage());
    // Without a current run the event still goes out, lacking the mission fields.
    if (const auto& run = _context.provider.ActualRunInfo()) AnalyticsUtils::AddMissionInfo(_context, *run, map);
    _context.provider.LogEvent("rvOffer", map);
}

void AdAnalytics::RewardedShow(const std::string& location) {
    _context.provider.LogDebug("REWARDED_VIDEO_SHOW", AnalyticsParams{{"location", location}});
}

void AdAnalytics::RewardedResult(const std::string& location, bool success) {
    _context.provider.LogDebug("Rewarded " + location + ": " + (success ? "Success" : "Fail"));
    if (!success || !LocalStorage::HasStore()) return;
    const std::int32_t watched = LocalStorage::GetInt(RV_WATCHED_KEY, 0) + 1;
    LocalStorage::SetInt(RV_WATCHED_KEY, watched);
    // The count is saved first, whether or not it is listed; a listed 3 sends "RV_watched_3".
    if (_attributionRewardedCountWhitelist.contains(watched)) _context.Attribution(fmt::format("{0}_{1}", "RV_watched", watched));
}

} // namespace Frostmere::Analytics
