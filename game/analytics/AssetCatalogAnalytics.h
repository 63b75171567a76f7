/*
 * Declares a reporter in which each public method is a thin call to one private Track, so catalog
 * updates and level downloads share an event and its keys. The catalog methods come from the
 * start-up interface, while the download methods belong to this class alone and need the concrete
 * type.
 */
#pragma once
// "asset_catalog_interaction": the asset-catalog update at start-up and level content downloads.
#include "game/analytics/IAnalyticsProvider.h"
#include "game/shell/startup/PreloadModules.h"

#include <cstdint>
#include <string>

namespace Frostmere::Analytics {

class AssetCatalogAnalytics final : public IAssetCatalogAnalytics {
public:
    explicit AssetCatalogAnalytics(IAnalyticsProvider& provider) : _provider(provider) {}

    // Catalog updates report a size of 0, which keeps "download_size_bytes" present in each of
    // these events.
    void TrackCatalogUpdateInitiated() override { Track("catalog_update", "initiated", 0, nullptr); }
    void TrackCatalogUpdateCompleted() override { Track("catalog_update", "completed", 0, nullptr); }
    // The pointer refers to the caller's string and is used only during the call.
    void TrackCatalogUpdateFailed(const std::string& error) override { Track("catalog_update", "failed", 0, &error); }
    void TrackLevelDownloadInitiated(const std::string& sceneName, std::int64_t sizeBytes);
    void TrackLevelDownloadCompleted(const std::string& sceneName, std::int64_t sizeBytes);
    // error may be null: the failure had no error object.
    void TrackLevelDownloadFailed(const std::string& sceneName, std::int64_t sizeBytes, const std::string* error);

private:
    void Track(const std::string& interaction, const char* status, std::int64_t sizeBytes, const std::string* error);

    IAnalyticsProvider& _provider;
};

} // namespace Frostmere::Analytics
