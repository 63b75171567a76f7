#pragma once
// The one way out for every analytics event of the game.
#include "game/analytics/IAnalyticsProgressionProvider.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/types/RunInfo.h"

#include <optional>
#include <string>
#include <string_view>

namespace Frostmere::Analytics {

class IAnalyticsProvider {
public:
    virtual ~IAnalyticsProvider() = default;

    // "" when none is known.
    virtual std::string UserId() = 0;
    // None until the facade first sets it.
    virtual const std::optional<RunInfo>& ActualRunInfo() const = 0;
    // May be null: progression calls are then skipped.
    virtual IAnalyticsProgressionProvider* ProgressionProvider() = 0;
    virtual Engine::Connection SubscribeUserIdChanged(std::function<void()> callback) = 0;

    virtual void LogEvent(std::string_view eventName, const AnalyticsParams& eventParams, bool timed = false) = 0;
    // Writes an event-like line to the log only.
    // No parameters at all gives the name alone; a map, even an empty one, ends the line with a break.
    virtual void LogDebug(std::string_view eventName, std::optional<AnalyticsParams> eventParams = std::nullopt) = 0;
    virtual void SetRunInfo(const RunInfo& runInfo) = 0;
    virtual void SetSoftCurrency(std::string_view currency) = 0;
    virtual void SetHardCurrency(std::string_view currency) = 0;
    virtual void SetCustomSegment(std::string_view segment) = 0;
};

} // namespace Frostmere::Analytics
