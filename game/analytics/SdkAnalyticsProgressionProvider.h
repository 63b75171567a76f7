/*
 * Adapts the analytics progression interface to the SDK sink and holds nothing but a reference to
 * it.
 */
#pragma once
// Forwards progression to the publisher's game-progression calls.
#include "game/analytics/IAnalyticsProgressionProvider.h"

namespace Engine {
// A forward declaration is enough for a reference member; the source file that makes the calls
// includes the full type.
class IAnalyticsSink;
}

namespace Frostmere::Analytics {

class SdkAnalyticsProgressionProvider final : public IAnalyticsProgressionProvider {
public:
    explicit SdkAnalyticsProgressionProvider(Engine::IAnalyticsSink& sdk) : _sdk(sdk) {}

    void MissionStarted(std::int32_t missionID, const AnalyticsParams& additionalParams) override;
    void MissionComplete(const AnalyticsParams& additionalParams) override;
    void MissionFailed(const AnalyticsParams& additionalParams) override;
    void MiniLevelStarted(std::int32_t miniLevelID, std::shared_ptr<const AnalyticsParams> additionalParams) override;
    void MiniLevelFailed() override;
    void MiniLevelCompleted() override;

private:
    // Not owned; the sink must outlive this object.
    Engine::IAnalyticsSink& _sdk;
};

} // namespace Frostmere::Analytics
