/*
 * Keeps a count per mini level, raised by booster events and read when an event's parameters are
 * filled. Counting starts in the constructor; Dispose stops it but leaves the counts readable.
 */
#include "game/analytics/BoosterUsageService.h"

#include "game/shell/events/EventBus.h"

namespace Frostmere::Analytics {

BoosterUsageService::BoosterUsageService(IRunAnalyticsSource* gameManager) : _gameManager(gameManager) {
    _subscriptions.push_back(EventBus<BoosterStateChangedEvent>::Register(this, &BoosterUsageService::OnBoosterStateChanged));
    _registered = true;
}

BoosterUsageService::~BoosterUsageService() { Dispose(); }

void BoosterUsageService::Dispose() {
    if (!_registered) return;
    _subscriptions.clear();
    _registered = false;
}

void BoosterUsageService::OnBoosterStateChanged(const BoosterStateChangedEvent& e) {
    if (e.state != BoosterState::Active) return;
    // The mini level is asked for at each activation, so counts follow the run as it advances.
    // Without a game manager they all go to mini level 1.
    const std::int32_t miniLevel = _gameManager ? _gameManager->GetRunInfo(0).MiniLevelID : 1;
    ++_boosterUsageData[miniLevel];
}

void BoosterUsageService::AddDataTo(AnalyticsParams& map) const {
    // With counts of 2 for level 1 and 3 for level 2, this reports 5.
    std::int32_t sum = 0;
    for (const auto& [id, count] : _boosterUsageData) sum += count;
    map.Add("rocket_booster_used", sum);
}

void BoosterUsageService::AddDataTo(AnalyticsParams& map, std::int32_t miniLevelID) const {
    // Uses find because the subscript operator would insert an entry and isn't allowed in a const
    // method.
    const auto it = _boosterUsageData.find(miniLevelID);
    map.Add("rocket_booster_used", it == _boosterUsageData.end() ? 0 : it->second);
}

} // namespace Frostmere::Analytics
