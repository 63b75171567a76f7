/*
 * Contacts pass a layer filter, get a knock-back direction, and are then judged by how well that
 * direction agrees with the rider's up axis: a low value crashes, a middle one only sounds, and a
 * high one is ignored as a normal landing. Trigger overlaps skip the angle test and crash
 * directly. Both paths meet in the private Crash, which lets one crash through until OnRestart
 * clears the flag.
 */
#include "game/run/player/modules/PlayerCrashDetectionModule.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/di/Container.h"
#include "game/run/RunInterfaces.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/RiderMath.h"

#include <algorithm>

namespace Frostmere::Player::Modules {

void PlayerCrashDetectionModule::Inject(Engine::Container& container) { SetFeedback(&container.Resolve<IRunFeedback>()); }

using Engine::Vector3;

// The upper bound is clamped against the already clamped lower one, so max cannot end up below
// min: 30 and 5 within 0 to 500 become 30 and 30. The limits themselves must be in order, as
// std::clamp requires it.
PlayerCrashDetectionModule::RangeLimited::RangeLimited(float minimum, float maximum, float limitMin, float limitMax) {
    min = std::clamp(minimum, limitMin, limitMax);
    max = std::clamp(maximum, min, limitMax);
}

void PlayerCrashDetectionModule::OnInit() {
    _rigidbody = _playerController->Rigidbody();
    _isImprovedDetectionEnabled = _playerController->IsImprovedDetectionEnabled();
}

// Tries the sources from best to worst: the contact impulse, the relative velocity, the surface
// ahead of the rider, and last the line from the obstacle's position to the rider.
Vector3 PlayerCrashDetectionModule::KnockBackDirection(const Engine::Collision& collision) const {
    if (glm::dot(collision.impulse, collision.impulse) > 0.001f && collision.ContactCount() > 0) {
        Vector3 impulse = collision.impulse;
        // The impulse may point either way, so the first contact normal decides its sign.
        if (glm::dot(impulse, collision.GetContact(0).normal) < 0) impulse = -impulse;
        return RiderMath::SafeNormalize(impulse);
    }
    // The engine gives the other side's velocity minus ours: that already points away from the
    // obstacle, as the impulse does.
    if (glm::dot(collision.relativeVelocity, collision.relativeVelocity) > 0.001f)
        return RiderMath::SafeNormalize(collision.relativeVelocity);
    const Vector3 origin = GetTransform().Position();
    if (auto* world = GetRuntime().GetSystem<Engine::PhysicsWorld>(); world && _rigidbody) {
        Engine::RaycastHit hit;
        if (world->Raycast(origin, _rigidbody->Velocity(), hit)) return hit.normal;
    }
    const Vector3 other = collision.gameObject ? collision.gameObject->GetTransform().Position() : origin;
    return RiderMath::SafeNormalize(origin - other);
}

void PlayerCrashDetectionModule::OnCollisionEnter(const Engine::Collision& collision) {
    if (!collision.gameObject) return;
    // A report with neither contacts nor a rigidbody on the other side gives too little to judge.
    if (collision.ContactCount() == 0 && !collision.rigidbody) return;
    const std::uint32_t layer = Engine::Layers::Mask(collision.gameObject->Layer());
    if (layer & _settings.triggerIgnoreLayers) return;
    // Touching the terrain while grounded is a ghost contact of the ride itself.
    if ((layer & _settings.terrainLayer) && collision.ContactCount() > 0 && _playerController->IsGrounded()) return;

    const Vector3 up = _rigidbody ? _rigidbody->GetTransform().Up() : GetTransform().Up();
    const Vector3 d = KnockBackDirection(collision);
    // With the defaults, an ordinary obstacle crashes below -0.5 and a prop below -0.5 + 1.5 *
    // 0.75 = 0.625. A head-on hit from the side gives a dot product near 0, so it crashes on a
    // prop but only sounds on other things. The props mask is tested first and wins over the
    // special layer.
    float threshold = _settings.toNormalThreshold.min;
    if (layer & _settings.propsMask)
        threshold = threshold + (1.0f - threshold) * Engine::Math::Clamp01(_settings.propThresholdLerp);
    else if (collision.gameObject->Layer() == SPECIAL_LAYER) threshold = -0.25f;
    const float a = glm::dot(up, d);
    if (a < threshold) {
        Crash(d);
        PlayHitSound(collision, d);
    } else if (a < _settings.toNormalThreshold.max) {
        PlayHitSound(collision, d);
    }
}

void PlayerCrashDetectionModule::OnTriggerEnter(Engine::Collider& other) {
    if (other.IsTrigger()) return;
    if (Engine::Layers::Mask(other.GetGameObject().Layer()) & _settings.triggerIgnoreLayers) return;
    const Vector3 v = _rigidbody ? _rigidbody->Velocity() : Vector3(0);
    // The push goes back along the path of travel; a body that hardly moves has no useful
    // direction and is pushed up.
    Crash(glm::dot(v, v) > 0.1f ? -RiderMath::SafeNormalize(v) : Engine::Math::Up);
}

void PlayerCrashDetectionModule::Crash() { Crash(Engine::Math::Up); }

void PlayerCrashDetectionModule::Crash(const Vector3& push) {
    if (_crashed) return;
    // Set before the controller is told, so that a crash reported again from inside that call
    // stops at the check above.
    _crashed = true;
    if (_isImprovedDetectionEnabled && glm::dot(push, push) > 0 && _rigidbody)
        _rigidbody->GetTransform().Translate(push * _settings.depenetrationOffset);
    _playerController->Crash();
}

void PlayerCrashDetectionModule::PlayHitSound(const Engine::Collision& collision, const Vector3& d) {
    // The direction points away from the obstacle, so a positive result is the closing speed, and
    // a separating contact counts as 0.
    const float impact = std::max(glm::dot(collision.relativeVelocity, d), 0.0f);
    const auto& range = _settings.soundVolume;
    // The volume range is read as impact speeds: with 0.25 to 1, an impact of 0.625 plays at 0.5.
    // An empty range gives 0 instead of dividing by zero. The volume is stored even when there is
    // no feedback to play it.
    _lastHitVolume = range.min == range.max ? 0.0f : Engine::Math::Clamp01((impact - range.min) / (range.max - range.min));
    if (!_feedback) return;
    const Vector3 at = _playerController ? _playerController->GetPosition() : GetGameObject().GetTransform().Position();
    _feedback->PlaySoundAt(_settings.sound, at, _lastHitVolume, _settings.soundDistance.min, _settings.soundDistance.max);
}

} // namespace Frostmere::Player::Modules
