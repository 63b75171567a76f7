/*
 * Looks up download sizes, runs blocking downloads that repeat until they succeed, and works
 * through a queue of prefetches. Both kinds of download go through Attempt, which starts the asset
 * operation, polls it once per frame and reports to analytics. They share one set of progress
 * fields, exposed through State, and blocking downloads take precedence over prefetches in writing
 * them. The coroutines can outlive the service, so they wait on its lifetime token and check a
 * shared alive flag before cleaning up its members.
 */
#include "game/levels/LevelDownloadService.h"

#include "engine/assets/AssetLoader.h"
#include "engine/async/TaskScheduler.h"
#include "engine/core/Log.h"
#include "game/levels/LevelDownloadPopup.h"
#include "game/levels/LevelsConfig.h"

#include <algorithm>
#include <cctype>

namespace Frostmere::Runtime::Features::Levels::Downloading {
namespace {

bool ContainsIgnoringCase(const std::string& text, std::string_view word) {
    auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        // The casts matter because std::tolower is undefined for negative char values, which
        // non-ASCII text can produce.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

} // namespace

LevelDownloadService::LevelDownloadService(LevelDownloadConfig config, Analytics::IAnalyticsProvider* analytics,
                                           Engine::AssetLoader& assets, Engine::TaskScheduler& scheduler,
                                           LevelDownloadPopup& popup)
    : _config(config), _assets(assets), _popup(&popup), _scheduler(scheduler) {
    // Without a provider the optional stays empty and each tracking call is skipped.
    if (analytics) _analytics.emplace(*analytics);
}

LevelDownloadService::~LevelDownloadService() {
    // The popup outlives the game scene; it must not keep reading a service that is gone.
    if (auto* popup = static_cast<LevelDownloadPopup*>(_popup.Get()); popup && popup->Shows(*this)) popup->Hide();
    // Coroutine frames may unwind after this destructor; once the flag below is false, their
    // guards no longer touch the counters.
    _lifetime.Cancel();
    *_alive = false;
}

LevelDownloadState LevelDownloadService::State() const {
    return LevelDownloadState(_currentSceneName, _isDownloading, _hasFailed, _isOutOfSpace, _downloadedBytes, _totalBytes);
}

// The asset operation reports errors as text, so a full disk is recognised by phrases in it. An
// error that matches none of them counts as an ordinary failure.
bool LevelDownloadService::IsOutOfSpace(const std::string& error) {
    for (std::string_view word : {"No space left", "not enough space", "disk full", "insufficient storage"})
        if (ContainsIgnoringCase(error, word)) return true;
    return false;
}

void LevelDownloadService::Initialize() { CacheAllSizes().Forget(); }

Engine::Task<> LevelDownloadService::CacheAllSizes() {
    for (const auto& level : LevelsConfig::Levels()) {
        // Skips sizes already known, including the 0 stored after a finished download.
        if (_sizes.contains(level.SceneName)) continue;
        _sizes[level.SceneName] = ResolveSize(level.SceneName);
        co_await _scheduler.NextFrame(_lifetime.Token()); // one level at a time
    }
}

std::int64_t LevelDownloadService::ResolveSize(const std::string& sceneName) {
    // A scene without asset locations has nothing to fetch and counts as size 0, which Pump skips.
    if (_assets.ResourceLocations(sceneName).empty()) return 0;
    return _assets.GetDownloadSize(sceneName);
}

Engine::Task<std::int64_t> LevelDownloadService::GetDownloadSizeAsync(std::string sceneName) {
    if (auto it = _sizes.find(sceneName); it != _sizes.end()) co_return it->second;
    const std::int64_t size = ResolveSize(sceneName);
    _sizes[sceneName] = size;
    co_return size;
}

// On a miss, size keeps the caller's value; Attempt relies on this for its default of 0.
bool LevelDownloadService::TryGetCachedDownloadSize(std::string_view sceneName, std::int64_t& size) const {
    auto it = _sizes.find(sceneName);
    if (it == _sizes.end()) return false;
    size = it->second;
    return true;
}

Engine::Task<bool> LevelDownloadService::Attempt(std::string sceneName, bool blocking) {
    // While the player waits on a download, the state (and so the popup) follows that one; a
    // prefetch of the same scene shares its download anyway.
    auto owns = [this, blocking] { return blocking || _blockingDownloads == 0; };
    // Ownership is tested again at each use, because a blocking download can start while a
    // prefetch is waiting for a frame. From then on the prefetch stops writing the shared fields.
    if (owns()) {
        _currentSceneName = sceneName;
        _downloadedBytes = 0;
        _totalBytes = 0;
        _isDownloading = true;
    }
    std::int64_t size = 0;
    // The size is used for analytics only and is 0 if it was never looked up; the progress total
    // comes from the operation.
    TryGetCachedDownloadSize(sceneName, size);
    if (_analytics) _analytics->TrackLevelDownloadInitiated(sceneName, size);
    auto operation = _assets.DownloadDependencies(sceneName);
    auto copyStatus = [&] {
        if (!owns()) return;
        _downloadedBytes = operation->DownloadedBytes();
        _totalBytes = operation->TotalBytes();
    };
    const auto token = _lifetime.Token();
    while (!operation->IsDone()) {
        copyStatus();
        co_await _scheduler.NextFrame(token);
    }
    // The loop ends without copying the final numbers, so they are taken once more here.
    copyStatus();
    const bool succeeded = operation->Succeeded();
    if (succeeded) {
        // The content is now local, so a later prefetch of this scene finds size 0 and is skipped.
        _sizes[sceneName] = 0;
        if (_analytics) _analytics->TrackLevelDownloadCompleted(sceneName, size);
    } else {
        if (owns()) _isOutOfSpace = IsOutOfSpace(operation->Error());
        // A failure without an error text is reported without one.
        const std::string& error = operation->Error();
        if (_analytics) _analytics->TrackLevelDownloadFailed(sceneName, size, error.empty() ? nullptr : &error);
        Engine::Log::Warning("[LevelDownloadService] Download failed for '{}': {}", sceneName, operation->Error());
    }
    if (owns()) {
        _currentSceneName.clear();
        _isDownloading = false;
    }
    co_return succeeded;
}

Engine::Task<> LevelDownloadService::DownloadAsync(std::string sceneName) {
    // Counted before the first attempt, so that a running prefetch gives up the state fields
    // straight away.
    ++_blockingDownloads;
    // Lowers the count on every way out, including an exception from a cancelled wait. The shared
    // flag is checked first because the count belongs to the service, which may be gone by then.
    struct Leave {
        std::shared_ptr<bool> alive;
        int& count;
        ~Leave() {
            if (*alive) --count;
        }
    } leave{_alive, _blockingDownloads};
    const auto token = _lifetime.Token();
    while (!co_await Attempt(sceneName, true)) {
        _hasFailed = true;
        // Cleared before waiting, so only a retry asked for after this failure starts the next
        // attempt.
        _retryRequested = false;
        co_await _scheduler.Until([this] { return _retryRequested; }, token);
        _hasFailed = false;
        _isOutOfSpace = false;
    }
}

// Drops a scene that is shown as downloading or is already queued, so repeated prefetch requests
// do not pile up.
void LevelDownloadService::Enqueue(const std::string& sceneName) {
    if (sceneName == _currentSceneName) return;
    if (std::find(_queue.begin(), _queue.end(), sceneName) != _queue.end()) return;
    _queue.push_back(sceneName);
}

void LevelDownloadService::RequestPrefetch(const std::vector<std::string>& sceneNames) {
    for (const auto& name : sceneNames) Enqueue(name);
    Pump().Forget();
}

void LevelDownloadService::RequestDownload(std::string sceneName) {
    Enqueue(sceneName);
    Pump().Forget();
}

Engine::Task<> LevelDownloadService::Pump() {
    // One pump runs at a time. A call made meanwhile returns here, and the running loop picks up
    // the names just queued.
    if (_isPumping) co_return;
    _isPumping = true;
    struct Clear {
        std::shared_ptr<bool> alive;
        bool& flag;
        ~Clear() {
            if (*alive) flag = false;
        }
    } clear{_alive, _isPumping};
    const auto token = _lifetime.Token();
    while (!_queue.empty()) {
        // Copied out before pop_front, which destroys the queue's own string.
        std::string name = _queue.front();
        _queue.pop_front();
        const std::int64_t size = co_await GetDownloadSizeAsync(name);
        // The result is ignored: a failed prefetch is not retried, and the loop moves on to the
        // next name.
        if (size > 0) (void)co_await Attempt(name, false);
        // The token is local to the coroutine, so it can be checked before the loop touches the
        // service's queue again.
        token.ThrowIfCancellationRequested();
    }
}

} // namespace Frostmere::Runtime::Features::Levels::Downloading
