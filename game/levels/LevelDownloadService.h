#pragma once
// Learns the download size of every level scene, downloads a level's content when its load
// needs it (waiting for the player's retry after a failure), and prefetches the next levels.
#include "engine/async/CancellationToken.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/EntryPoints.h"
#include "game/analytics/AppLoadingAnalytics.h"
#include "game/analytics/AssetCatalogAnalytics.h"
#include "game/levels/ILevelDownloadService.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace Engine {
class AssetLoader;
class TaskScheduler;
} // namespace Engine

namespace Frostmere::Runtime::Features::Levels::Downloading {

class LevelDownloadPopup;

struct LevelDownloadConfig {
    int _lookaheadCount = 1;
    bool _prefetchEnabled = true;
};

class LevelDownloadService final : public ILevelDownloadService, public Engine::IInitializable {
public:
    // Without an analytics provider the downloads are not reported. `popup` is the one the load
    // flow shows this service in.
    LevelDownloadService(LevelDownloadConfig config, Analytics::IAnalyticsProvider* analytics, Engine::AssetLoader& assets,
                         Engine::TaskScheduler& scheduler, LevelDownloadPopup& popup);
    ~LevelDownloadService() override;

    int LookaheadCount() const override { return _config._prefetchEnabled ? _config._lookaheadCount : 0; }
    LevelDownloadState State() const override;
    Engine::Task<std::int64_t> GetDownloadSizeAsync(std::string sceneName) override;
    bool TryGetCachedDownloadSize(std::string_view sceneName, std::int64_t& size) const override;
    Engine::Task<> DownloadAsync(std::string sceneName) override;
    void RequestPrefetch(const std::vector<std::string>& sceneNames) override;
    void RequestDownload(std::string sceneName) override;
    void RequestRetry() override { _retryRequested = true; }

    void Initialize() override;

    static bool IsOutOfSpace(const std::string& error);
    const std::deque<std::string>& PrefetchQueue() const { return _queue; }
    bool IsPumping() const { return _isPumping; }

private:
    Engine::Task<> CacheAllSizes();
    std::int64_t ResolveSize(const std::string& sceneName);
    Engine::Task<bool> Attempt(std::string sceneName, bool blocking);
    void Enqueue(const std::string& sceneName);
    Engine::Task<> Pump();

    LevelDownloadConfig _config;
    std::optional<Analytics::AssetCatalogAnalytics> _analytics;
    Engine::AssetLoader& _assets;
    Engine::Ref<Engine::Component> _popup; // a LevelDownloadPopup
    Engine::TaskScheduler& _scheduler;
    std::map<std::string, std::int64_t, std::less<>> _sizes;
    std::deque<std::string> _queue;
    std::string _currentSceneName;
    bool _isDownloading = false;
    bool _hasFailed = false;
    bool _isOutOfSpace = false;
    bool _retryRequested = false;
    bool _isPumping = false;
    int _blockingDownloads = 0;
    std::int64_t _downloadedBytes = 0;
    std::int64_t _totalBytes = 0;
    // Running flows stop at their next wait once the service is gone.
    Engine::CancellationSource _lifetime;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Frostmere::Runtime::Features::Levels::Downloading
