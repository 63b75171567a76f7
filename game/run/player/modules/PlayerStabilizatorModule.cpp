/*
 * Each step takes one of two paths: on the ground the body turns towards its velocity, and in the
 * air towards the slope it is predicted to hit. The airborne turn builds up through a progress
 * value, which touching the ground or losing the prediction resets.
 */
#include "game/run/player/modules/PlayerStabilizatorModule.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/run/PhysicsUtility.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/RiderMath.h"

#include <cmath>
#include <limits>

namespace Frostmere::Player::Modules {

using Engine::Vector3;

void PlayerStabilizatorModule::FixedUpdate() {
    if (!_playerController || _playerController->IsStopped() || !_active) return;
    Engine::Rigidbody* body = _playerController->Rigidbody();
    if (!body || body->IsKinematic()) return;
    const float dt = GetTime().FixedDeltaTime();
    if (_playerController->IsGrounded()) {
        _rotationProgress = 0;
        _isAirborneActive = false;
        Forward(dt);
    } else {
        Airborne(dt);
    }
}

void PlayerStabilizatorModule::Forward(float dt) {
    Engine::Rigidbody& body = *_playerController->Rigidbody();
    const Vector3 v = body.Velocity();
    // At very low speed the velocity gives no reliable heading, so the rotation is left alone.
    if (glm::length(v) < 0.1f) return;
    const Engine::Quaternion target = Engine::Math::LookRotation(RiderMath::SafeNormalize(v),
                                                                 _playerController->GetTransform().Up());
    // The allowed turn per step grows with speed, so a fast sled lines up sooner.
    body.MoveRotation(RiderMath::RotateTowards(body.Rotation(), target, dt * _playerController->Speed()));
}

void PlayerStabilizatorModule::Airborne(float dt) {
    Engine::Rigidbody& body = *_playerController->Rigidbody();
    PhysicsUtility::PredictRaycastHitInfo info;
    // Turns the look-ahead time into physics steps: 2 s at 0.02 s each makes 100.
    const int steps = static_cast<int>(std::ceil(_settings.predictionTime / dt));
    if (!PhysicsUtility::PredictRaycastHit(body, steps, 20, 1u, _settings.debug ? 1.0f : -1.0f, info)) {
        _rotationProgress = 0;
        _isAirborneActive = false;
        return;
    }
    const Vector3 n = info.Hit.normal;
    const Vector3 v = body.Velocity();
    Vector3 direction = RiderMath::SafeNormalize(v);
    // Removes the part of the heading that points into the surface: (0, -0.6, 0.8) on flat ground
    // becomes (0, 0, 0.8).
    if (glm::length(n) >= std::numeric_limits<float>::epsilon())
        direction = direction - n * (glm::dot(direction, n) / glm::dot(n, n));
    // Falling straight onto the surface leaves almost nothing to normalize, so world forward
    // stands in.
    if (glm::length(direction) < 0.1f) direction = Engine::Math::Forward;
    const Engine::Quaternion target = Engine::Math::LookRotation(glm::normalize(direction), n);
    _rotationProgress = Engine::Math::Clamp01(_rotationProgress + glm::length(v) * _settings.velocityToRotationSpeedFactor * dt);
    // The sine makes the share rise quickly at first and level off: progress 0.5 gives about 0.71.
    // That share is taken of the turn still remaining from the current rotation.
    const float eased = std::sin(_rotationProgress * Engine::Math::Pi / 2.0f);
    // Existing spin fades by 10 percent per 0.02 s step, so that it does not work against the
    // rotation set below.
    body.SetAngularVelocity(glm::mix(body.AngularVelocity(), Vector3(0), Engine::Math::Clamp01(5.0f * dt)));
    body.MoveRotation(glm::slerp(body.Rotation(), target, eased));
    _isAirborneActive = true;
}

} // namespace Frostmere::Player::Modules
