/*
 * Carries plain values and derives one figure from them, the fraction downloaded, with 0 standing
 * in while the total is zero or negative.
 */
#pragma once
// A snapshot of the level download for the popup and the developer page.
#include <cstdint>
#include <string>

namespace Frostmere::Runtime::Features::Levels::Downloading {

struct LevelDownloadState {
    std::string SceneName; // empty when idle
    bool IsDownloading = false;
    bool HasFailed = false;
    bool IsOutOfSpace = false;
    std::int64_t DownloadedBytes = 0;
    std::int64_t TotalBytes = 0;

    LevelDownloadState() = default;
    LevelDownloadState(std::string sceneName, bool isDownloading, bool hasFailed, bool isOutOfSpace, std::int64_t downloadedBytes,
                       std::int64_t totalBytes)
        : SceneName(std::move(sceneName)), IsDownloading(isDownloading), HasFailed(hasFailed), IsOutOfSpace(isOutOfSpace),
          DownloadedBytes(downloadedBytes), TotalBytes(totalBytes) {}

    float Progress() const {
        // The division runs in double because a float counts whole bytes exactly only up to
        // 16,777,216. With 52,428,800 of 209,715,200 bytes the result is 0.25.
        return TotalBytes <= 0 ? 0.0f
                               : static_cast<float>(static_cast<double>(DownloadedBytes) / static_cast<double>(TotalBytes));
    }
};

} // namespace Frostmere::Runtime::Features::Levels::Downloading
