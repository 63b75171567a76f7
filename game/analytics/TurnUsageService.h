#pragma once
// Marks the mini levels of the running run in which the player steered.
#include "game/analytics/AnalyticsSources.h"
#include "game/analytics/IAnalyticsProgressionProvider.h"
#include "game/shell/events/RiderEvents.h"

#include "engine/core/Connection.h"

#include <map>
#include <vector>

namespace Frostmere::Analytics {

class TurnUsageService {
public:
    explicit TurnUsageService(IRunAnalyticsSource* gameManager);
    ~TurnUsageService();
    TurnUsageService(const TurnUsageService&) = delete;
    TurnUsageService& operator=(const TurnUsageService&) = delete;

    // "turn_controls_used": 1 when the player steered in that mini level, else 0.
    void AddDataTo(AnalyticsParams& map, std::int32_t miniLevelID) const;
    void Reset() { _usageData.clear(); }
    void Dispose();

private:
    void OnSteered(const SteeredEvent& e);

    std::map<std::int32_t, std::int32_t> _usageData;
    IRunAnalyticsSource* _gameManager;
    bool _registered = false;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::Analytics
