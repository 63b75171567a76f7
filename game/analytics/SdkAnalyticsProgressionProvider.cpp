/*
 * Passes each progression call straight to the SDK sink with its arguments unchanged; it keeps no
 * state of its own and does not check the order of the calls.
 */
#include "game/analytics/SdkAnalyticsProgressionProvider.h"

#include "engine/services/IAnalyticsSink.h"

namespace Frostmere::Analytics {

void SdkAnalyticsProgressionProvider::MissionStarted(std::int32_t missionID, const AnalyticsParams& additionalParams) {
    _sdk.MissionStarted(missionID, additionalParams);
}
void SdkAnalyticsProgressionProvider::MissionComplete(const AnalyticsParams& additionalParams) {
    _sdk.MissionComplete(additionalParams);
}
void SdkAnalyticsProgressionProvider::MissionFailed(const AnalyticsParams& additionalParams) {
    _sdk.MissionFailed(additionalParams);
}
void SdkAnalyticsProgressionProvider::MiniLevelStarted(std::int32_t miniLevelID,
                                                       std::shared_ptr<const AnalyticsParams> additionalParams) {
    // Moved because this function has no further use for its own share of the parameters.
    _sdk.MiniLevelStarted(miniLevelID, std::move(additionalParams));
}
void SdkAnalyticsProgressionProvider::MiniLevelFailed() { _sdk.MiniLevelFailed(); }
void SdkAnalyticsProgressionProvider::MiniLevelCompleted() { _sdk.MiniLevelCompleted(); }

} // namespace Frostmere::Analytics
