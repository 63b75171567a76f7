/*
 * Measures each flight as distance, duration and coin reward. Every physics step the module feeds
 * the meter the grounded flag, a z position and the game time; the meter opens a flight at the
 * first airborne step, closes it at the first grounded one, and reports over the event bus.
 */
#include "game/run/player/modules/PlayerAirTimeModule.h"

#include "engine/core/Time.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/PlayerPhysicsBody.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Player::Modules {

int AirTimeMeter::RewardFor(float forwardDistance) const {
    const float rewarded = std::max(0.0f, forwardDistance - _meterThreshold);
    // The default rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(_rewardPerMeter * rewarded));
}

void AirTimeMeter::Step(bool grounded, float bodyZ, double now) {
    if (!grounded) {
        if (!_begin) {
            _begin = true;
            _startZ = bodyZ;
            _beginTime = now;
        }
        // Only metres past the threshold count: at the default 50, taking off at z 100 and
        // reaching z 180 gives 30.
        _distance = std::max(0.0f, bodyZ - _startZ - _meterThreshold);
        _reward = static_cast<int>(std::nearbyint(_rewardPerMeter * _distance));
        _duration = static_cast<float>(now - _beginTime);
        EventBus<AirTimeUpdatedEvent>::Raise(AirTimeUpdatedEvent(_distance, _duration, _reward));
        return;
    }
    if (!_begin) return;
    _begin = false;
    // The landing step measures nothing itself: the event carries the last airborne step's values,
    // so it goes out before they are cleared.
    EventBus<AirTimeEndedEvent>::Raise(AirTimeEndedEvent(_distance, _duration, _reward));
    _distance = 0;
    _duration = 0;
    _reward = 0;
}

void AirTimeMeter::Reset() {
    _begin = false;
    _reward = 0;
    _distance = 0;
    _duration = 0;
}

void PlayerAirTimeModule::FixedUpdate() {
    if (!_playerController) return;
    PlayerPhysicsBody* body = _playerController->ActualPhysicsBody();
    const float z = body ? body->Position().z : _playerController->GetPosition().z;
    _meter.Step(IsGrounded(), z, GetTime().GameSeconds());
}

} // namespace Frostmere::Player::Modules
