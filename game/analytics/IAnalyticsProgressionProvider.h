#pragma once
// The sink of mission and mini-level progression.
#include "engine/services/AnalyticsParams.h"

#include <cstdint>
#include <memory>

namespace Frostmere::Analytics {

using AnalyticsParams = Engine::AnalyticsParams;
using AnalyticsValue = Engine::AnalyticsValue;

class IAnalyticsProgressionProvider {
public:
    virtual ~IAnalyticsProgressionProvider() = default;
    virtual void MissionStarted(std::int32_t missionID, const AnalyticsParams& additionalParams) = 0;
    virtual void MissionComplete(const AnalyticsParams& additionalParams) = 0;
    virtual void MissionFailed(const AnalyticsParams& additionalParams) = 0;
    // The map is held until the mini level ends; keys added to it meanwhile are reported then.
    virtual void MiniLevelStarted(std::int32_t miniLevelID, std::shared_ptr<const AnalyticsParams> additionalParams) = 0;
    virtual void MiniLevelFailed() = 0;
    virtual void MiniLevelCompleted() = 0;
};

} // namespace Frostmere::Analytics
