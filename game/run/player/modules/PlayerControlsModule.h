#pragma once
// Turns the stick into steering on the ground and into sideways force, pitch and roll in the air.
#include "game/run/player/PlayerControllerModule.h"

namespace Engine {
class Rigidbody;
}

namespace Frostmere::Player::Modules {

class PlayerControlsModule final : public PlayerControllerModule {
public:
    static constexpr float VELOCITY_THRESHOLD = 0.01f;
    static constexpr float PITCH_INPUT_THRESHOLD = 0.5f;
    static constexpr float ROLL_INPUT_THRESHOLD = 0.5f;

    struct Settings {
        float steeringSensetivity = 4.0f;
        float steeringAirboneSensetivity = 0.15f;
        float steerSpeedFactor = 0.1f;
        float pitchAirboneSensetivity = 4.0f;
        float rollAirboneSensetivity = 4.0f;
    };
    void Configure(const Settings& settings) { _settings = settings; }

    // The dead zone: the inner part of an axis gives 0, the rest maps linearly onto 0..1.
    static float GetValue(float value, float threshold);

    float InputSteering() const { return _inputSteering; }
    Engine::Vector2 Input() const { return _input; }
    bool Active() const { return _active; }

    void OnInit() override;
    void OnRestart() override { _active = true; }
    void OnMove(Engine::Vector2 move, Engine::Vector3 relativeMove) override;
    void OnCrash() override;
    void OnStop() override { OnCrash(); }
    void FixedUpdate() override;

private:
    Settings _settings;
    Engine::Rigidbody* _rigidbody = nullptr;
    float _inputSteering = 0;
    Engine::Vector3 _smoothDampAngularVelocity{0, 0, 0};
    Engine::Vector2 _input{0, 0};
    bool _active = true;
};

} // namespace Frostmere::Player::Modules
