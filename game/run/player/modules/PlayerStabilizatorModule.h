#pragma once
// Keeps the sled facing its direction of travel on the ground, and turns it towards the
// predicted landing surface in the air.
#include "game/run/player/PlayerControllerModule.h"

namespace Frostmere::Player::Modules {

class PlayerStabilizatorModule final : public PlayerControllerModule {
public:
    struct Settings {
        float velocityToRotationSpeedFactor = 2.5e-4f;
        float predictionTime = 2.0f;
        bool debug = false;
    };
    void Configure(const Settings& settings) { _settings = settings; }

    bool IsAirborneActive() const { return _isAirborneActive; }
    float RotationProgress() const { return _rotationProgress; }

    void OnRestart() override { _active = true; }
    void OnCrash() override { _active = false; }
    void OnStop() override { _active = false; }
    void FixedUpdate() override;

private:
    void Forward(float dt);
    void Airborne(float dt);

    Settings _settings;
    float _rotationProgress = 0;
    bool _isAirborneActive = false;
    bool _active = true;
};

} // namespace Frostmere::Player::Modules
