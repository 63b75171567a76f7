#pragma once
// Measures every flight of the sled: the forward distance flown beyond a threshold, the time in
// the air and a coin reward for that distance. Publishes the running values every airborne
// physics step and the final ones at landing.
#include "game/run/player/PlayerControllerModule.h"

namespace Frostmere::Player::Modules {

// The measuring itself, apart from the rider, so a flight can be replayed step by step.
class AirTimeMeter {
public:
    struct Values {
        float distance = 0;
        float duration = 0;
        int reward = 0;
    };

    float _meterThreshold = 50.0f;
    float _rewardPerMeter = 1.0f;

    // One physics step. Raises AirTimeUpdatedEvent while airborne and AirTimeEndedEvent at the
    // first grounded step of a flight.
    void Step(bool grounded, float bodyZ, double now);
    // Forgets the flight without an ended event.
    void Reset();

    bool IsMeasuring() const { return _begin; }
    Values Current() const { return {_distance, _duration, _reward}; }
    // The reward of a flight that went this far beyond its take-off.
    int RewardFor(float forwardDistance) const;

private:
    float _startZ = 0;
    bool _begin = false;
    int _reward = 0;
    double _beginTime = 0;
    float _distance = 0;
    float _duration = 0;
};

class PlayerAirTimeModule final : public PlayerControllerModule {
public:
    AirTimeMeter& Meter() { return _meter; }

    void OnRestart() override { _meter.Reset(); }
    void FixedUpdate() override;
    const char* TypeName() const override { return "PlayerAirTimeModule"; }

private:
    AirTimeMeter _meter;
};

} // namespace Frostmere::Player::Modules
