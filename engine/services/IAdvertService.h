#pragma once
// Rewarded videos and interstitials as the publisher SDK offers them: ask whether a video is
// ready, show one for a placement and hear once how it ended.
#include "engine/core/Connection.h"

#include <functional>
#include <string>

namespace Engine {

class IAdvertService {
public:
    virtual ~IAdvertService() = default;
    virtual bool IsRewardedReady() const = 0;
    // False when none started; then onEnd is never called. Otherwise onEnd(watched to the end) once.
    virtual bool ShowRewarded(const std::string& location, std::function<void(bool watched)> onEnd) = 0;
    // False when none was shown; otherwise onClosed once.
    virtual bool ShowInterstitial(const std::string& location, std::function<void()> onClosed) = 0;
    virtual Connection OnRewardedReadyChanged(std::function<void(bool ready)> listener) = 0;
};

} // namespace Engine
