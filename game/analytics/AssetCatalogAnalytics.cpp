/*
 * Reports level downloads by turning each stage into a status on one shared event, keyed by an
 * interaction name built from the scene: "Forest" becomes "Forest_download".
 */
#include "game/analytics/AssetCatalogAnalytics.h"

namespace Frostmere::Analytics {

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
    // The "error" key is present only when there is an error object; an empty message still adds
    // the key, with an empty value.
    if (error) map.Add("error", *error);
    _provider.LogEvent("asset_catalog_interaction", map);
}

} // namespace Frostmere::Analytics
