/*
 * Input is stored when it arrives and applied later: OnMove keeps the stick and the scaled
 * steering, and FixedUpdate turns them into motion on the physics step. On the ground only the
 * direction of the velocity changes, while in the air steering becomes a force and the stick also
 * drives the spin. OnCrash switches FixedUpdate off until OnRestart switches it on again.
 */
#include "game/run/player/modules/PlayerControlsModule.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/RiderMath.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Player::Modules {

using Engine::Vector3;

float PlayerControlsModule::GetValue(float value, float threshold) {
    threshold = std::clamp(threshold, 0.0f, 1.0f);
    // A threshold of 1 would make the divisor below zero, so the whole axis counts as dead. With
    // threshold 0.5, an input of -0.75 gives -(0.25 / 0.5) = -0.5.
    if (threshold >= 1.0f) return 0.0f;
    const float sign = value > 0 ? 1.0f : (value < 0 ? -1.0f : 0.0f);
    return sign * Engine::Math::Clamp01(std::abs(value) - threshold) / (1.0f - threshold);
}

void PlayerControlsModule::OnInit() { _rigidbody = _playerController->Rigidbody(); }

void PlayerControlsModule::OnMove(Engine::Vector2 move, Vector3 relativeMove) {
    _input = move;
    _inputSteering = relativeMove.x * _settings.steeringSensetivity;
    EventBus<SteeredEvent>::Raise(SteeredEvent(move, _inputSteering));
}

void PlayerControlsModule::OnCrash() {
    _active = false;
    _input = {0, 0};
}

void PlayerControlsModule::FixedUpdate() {
    if (!_active || !_rigidbody || _rigidbody->IsKinematic()) return;
    const float dt = GetTime().FixedDeltaTime();
    const Vector3 velocity = _rigidbody->Velocity();
    const float squared = glm::dot(velocity, velocity);
    const bool grounded = _playerController->IsGrounded();
    if (grounded) {
        if (squared > VELOCITY_THRESHOLD) {
            // Steering turns the velocity and keeps the speed.
            const float steer = _inputSteering * _playerController->Speed() * _settings.steerSpeedFactor * dt;
            // The sideways push is along the world's right axis, not the sled's. Normalizing and
            // then scaling by the old speed keeps steering from adding energy.
            const Vector3 turned = RiderMath::SafeNormalize(velocity + Engine::Math::Right * steer);
            _rigidbody->SetVelocity(turned * std::sqrt(squared));
        }
    } else {
        _rigidbody->AddForce(Engine::Math::Right * (_inputSteering * _settings.steeringAirboneSensetivity * std::sqrt(squared)));
    }

    if (grounded || squared < 0.001f) return;
    const float pitch = GetValue(_input.y, PITCH_INPUT_THRESHOLD);
    const float roll = GetValue(_input.x, ROLL_INPUT_THRESHOLD);
    // Without stick input the spin is left as it is instead of being damped towards zero.
    if (RiderMath::Approximately(pitch, 0) && RiderMath::Approximately(roll, 0)) return;
    const Engine::Transform* camera = _playerController->Camera();
    const Vector3 cameraRight = RiderMath::SafeNormalize(camera ? camera->Right() : Engine::Math::Right);
    const Vector3 target = cameraRight * (pitch * _settings.pitchAirboneSensetivity) -
                           RiderMath::SafeNormalize(velocity) * (roll * _settings.rollAirboneSensetivity);
    // The member carries the damping state from one step to the next, so the spin eases towards
    // the target instead of jumping.
    _rigidbody->SetAngularVelocity(
        RiderMath::SmoothDamp(_rigidbody->AngularVelocity(), target, _smoothDampAngularVelocity, 0.5f, dt));
}

} // namespace Frostmere::Player::Modules
