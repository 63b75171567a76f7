/*
 * An abstract interface for finding out how much a scene still has to download, waiting for its
 * content, or queueing it in the background. Progress and failure are polled through State, and a
 * failed blocking download goes on again after RequestRetry.
 */
#pragma once
// Download sizes, blocking downloads with player retry, and prefetch of the next levels.
#include "engine/async/Task.h"
#include "game/levels/LevelDownloadState.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere::Runtime::Features::Levels::Downloading {

class ILevelDownloadService {
public:
    virtual ~ILevelDownloadService() = default;
    virtual int LookaheadCount() const = 0;
    virtual LevelDownloadState State() const = 0;
    virtual Engine::Task<std::int64_t> GetDownloadSizeAsync(std::string sceneName) = 0;
    // Answers at once from sizes already looked up, without starting a lookup.
    virtual bool TryGetCachedDownloadSize(std::string_view sceneName, std::int64_t& size) const = 0;
    virtual Engine::Task<> DownloadAsync(std::string sceneName) = 0;
    virtual void RequestPrefetch(const std::vector<std::string>& sceneNames) = 0;
    virtual void RequestDownload(std::string sceneName) = 0;
    virtual void RequestRetry() = 0;
};

} // namespace Frostmere::Runtime::Features::Levels::Downloading
