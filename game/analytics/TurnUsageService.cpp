/*
 * Records, per mini level, whether a steering event with real input arrived, and writes that as a
 * 0 or 1 parameter. The marks stay until Reset; Dispose only stops the listening.
 */
#include "game/analytics/TurnUsageService.h"

#include "game/shell/events/EventBus.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Frostmere::Analytics {
namespace {

// The engine's approximate equality with 0.
bool ApproximatelyZero(float value) {
    // For any value but the very smallest the first bound is a millionth of the value itself and
    // cannot exceed it, so only zero and a few denormals next to it pass.
    return std::fabs(value) < std::max(1e-6f * std::fabs(value), std::numeric_limits<float>::denorm_min() * 8.0f);
}

} // namespace

TurnUsageService::TurnUsageService(IRunAnalyticsSource* gameManager) : _gameManager(gameManager) {
    _subscriptions.push_back(EventBus<SteeredEvent>::Register(this, &TurnUsageService::OnSteered));
    _registered = true;
}

TurnUsageService::~TurnUsageService() { Dispose(); }

void TurnUsageService::Dispose() {
    if (!_registered) return;
    _subscriptions.clear();
    _registered = false;
}

void TurnUsageService::OnSteered(const SteeredEvent& e) {
    if (ApproximatelyZero(e.inputSteering)) return;
    // Without a run source all steering is booked under mini level 1.
    const std::int32_t miniLevel = _gameManager ? _gameManager->GetRunInfo(0).MiniLevelID : 1;
    _usageData[miniLevel] = 1;
}

void TurnUsageService::AddDataTo(AnalyticsParams& map, std::int32_t miniLevelID) const {
    const auto it = _usageData.find(miniLevelID);
    map.Add("turn_controls_used", it == _usageData.end() ? 0 : it->second);
}

} // namespace Frostmere::Analytics
