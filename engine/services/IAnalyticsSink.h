#pragma once
// The publisher's analytics back end as the game sees it: events, user properties, game
// progression (missions and mini levels), attribution events and the installation id.
#include "engine/services/AnalyticsParams.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class IAnalyticsSink {
public:
    using InstallationIdListener = std::function<void(const std::string&)>;

    virtual ~IAnalyticsSink() = default;

    virtual void LogEvent(std::string_view name, const AnalyticsParams& params) = 0;
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
    virtual void Attribution(std::string_view name, const AnalyticsParams& params) = 0;

    virtual void MissionStarted(std::int32_t missionId, const AnalyticsParams& params) = 0;
    virtual void MissionComplete(const AnalyticsParams& params) = 0;
    virtual void MissionFailed(const AnalyticsParams& params) = 0;
    // The sink keeps the map given at the start and reports its content as it is at the end,
    // so the caller may add keys in between.
    virtual void MiniLevelStarted(std::int32_t miniLevelId, std::shared_ptr<const AnalyticsParams> params) = 0;
    virtual void MiniLevelCompleted() = 0;
    virtual void MiniLevelFailed() = 0;

    // The id the back end gave this installation, delivered once it is known (at once when it
    // already is). Remove the listener before its owner goes.
    virtual int AddInstallationIdListener(InstallationIdListener listener) = 0;
    virtual void RemoveInstallationIdListener(int id) = 0;
};

} // namespace Engine
