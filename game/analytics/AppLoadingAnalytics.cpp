#include "game/analytics/AppLoadingAnalytics.h"

#include <cmath>

namespace Frostmere::Analytics {

void AppLoadingAnalytics::TrackLoadingStarted() {
    _startTime = _clock ? _clock() : 0.0f;
    _provider.LogEvent("loading_started", AnalyticsParams{});
}

void AppLoadingAnalytics::TrackLoadingCompleted() {
    const float now = _clock ? _clock() : 0.0f;
    const float seconds = now - _startTime;
    // Half to even: 2.5 s reports 2, 3.5 s reports 4.
    _provider.LogEvent("loading_completed",
                       AnalyticsParams{{"seconds", static_cast<std::int32_t>(std::nearbyint(seconds))}});
}

void AssetCatalogAnalytics::TrackLevelDownloadInitiated(const std::string& sceneName, std::int64_t sizeBytes) {
    Track(sceneName + "_download", "initiated", sizeBytes, nullptr);
}

void AssetCatalogAnalytics::TrackLevelDownloadCompleted(const std::string& sceneName, std::int64_t sizeBytes) {
    Track(sceneName + "_download", "completed", sizeBytes, nullptr);
}

void AssetCatalogAnalytics::TrackLevelDownloadFailed(const std::string& sceneName, std::int64_t sizeBytes,
                                                     const std::string* error) {
    Track(sceneName + "_download", "failed", sizeBytes, error);
}

void AssetCatalogAnalytics::Track(const std::string& interaction, const char* status, std::int64_t sizeBytes,
                                  const std::string* error) {
    AnalyticsParams map{{"interaction", interaction}, {"status", std::string(status)}, {"download_size_bytes", sizeBytes}};
    if (error) map.Add("error", *error);
    _provider.LogEvent("asset_catalog_interaction", map);
}

} // namespace Frostmere::Analytics
