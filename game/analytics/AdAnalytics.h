/*
 * Declares the writer of rewarded-video events, which works through its own copy of the analytics
 * context.
 */
#pragma once
// Rewarded-video offers and results, with the attribution milestones of watched videos.
#include "game/analytics/AnalyticsContext.h"

#include <set>
#include <string>

namespace Frostmere::Analytics {

class AdAnalytics {
public:
    static constexpr const char* RV_WATCHED_KEY = "RV_watched";

    explicit AdAnalytics(AnalyticsContext context) : _context(context) {}

    void RewardedOffer(const std::string& location, const std::string& type, const std::string& variant,
                       const std::string& timeLimited);
    void RewardedShow(const std::string& location);
    void RewardedResult(const std::string& location, bool success);

private:
    AnalyticsContext _context;
    // Holds exact counts, not thresholds: 10 is a member while 11 is not, so a lookup must use the
    // precise number of watched videos.
    const std::set<std::int32_t> _attributionRewardedCountWhitelist{10, 20, 30, 50};
};

} // namespace Frostmere::Analytics
