#pragma once
// Counts rocket booster activations per mini level of the running run.
#include "game/analytics/AnalyticsSources.h"
#include "game/analytics/IAnalyticsProgressionProvider.h"
#include "game/shell/events/RiderEvents.h"

#include "engine/core/Connection.h"

#include <map>
#include <vector>

namespace Frostmere::Analytics {

class BoosterUsageService {
public:
    explicit BoosterUsageService(IRunAnalyticsSource* gameManager);
    ~BoosterUsageService();
    BoosterUsageService(const BoosterUsageService&) = delete;
    BoosterUsageService& operator=(const BoosterUsageService&) = delete;

    // "rocket_booster_used": every count of the run.
    void AddDataTo(AnalyticsParams& map) const;
    // "rocket_booster_used": that mini level's count, 0 when none.
    void AddDataTo(AnalyticsParams& map, std::int32_t miniLevelID) const;
    void Reset() { _boosterUsageData.clear(); }
    void Dispose();

private:
    void OnBoosterStateChanged(const BoosterStateChangedEvent& e);

    std::map<std::int32_t, std::int32_t> _boosterUsageData;
    IRunAnalyticsSource* _gameManager;
    bool _registered = false;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::Analytics
