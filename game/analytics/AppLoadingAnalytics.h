#pragma once
// Start-up time: "loading_started" when the start-up manager begins, "loading_completed" with
// the whole seconds it took once the loading window is hidden.
#include "game/analytics/IAnalyticsProvider.h"

#include <functional>

namespace Frostmere::Analytics {

class AppLoadingAnalytics {
public:
    // Seconds of real time since the process started.
    using RealtimeClock = std::function<float()>;

    AppLoadingAnalytics(IAnalyticsProvider& provider, RealtimeClock realtimeSinceStartup)
        : _provider(provider), _clock(std::move(realtimeSinceStartup)) {}

    void TrackLoadingStarted();
    void TrackLoadingCompleted();

private:
    IAnalyticsProvider& _provider;
    RealtimeClock _clock;
    float _startTime = 0;
};

class AssetCatalogAnalytics {
public:
    explicit AssetCatalogAnalytics(IAnalyticsProvider& provider) : _provider(provider) {}

    void TrackCatalogUpdateInitiated() { Track("catalog_update", "initiated", 0, nullptr); }
    void TrackCatalogUpdateCompleted() { Track("catalog_update", "completed", 0, nullptr); }
    void TrackCatalogUpdateFailed(const std::string& error) { Track("catalog_update", "failed", 0, &error); }
    void TrackLevelDownloadInitiated(const std::string& sceneName, std::int64_t sizeBytes);
    void TrackLevelDownloadCompleted(const std::string& sceneName, std::int64_t sizeBytes);
    // error may be null: the failure had no error object.
    void TrackLevelDownloadFailed(const std::string& sceneName, std::int64_t sizeBytes, const std::string* error);

private:
    void Track(const std::string& interaction, const char* status, std::int64_t sizeBytes, const std::string* error);

    IAnalyticsProvider& _provider;
};

} // namespace Frostmere::Analytics
