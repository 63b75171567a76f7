/*
 * Pushes bodies that enter a trigger and keeps a list of those pushed recently. OnTriggerEnter
 * leads to Push, which ignores listed bodies, lists the new one, starts a timer that calls Forget,
 * then plays a sound and applies the impulse. Subclasses react through OnApplyForce and
 * OnBodyLeft, as the ramp does by raising its event.
 */
#include "game/world/Boosters.h"

#include "game/shell/audio/AudioExtension.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {

namespace {
constexpr float PadSoundDistance = 25.0f;
}

Engine::Vector3 Booster::PushDirection() const {
    // The w of 0 keeps the pad's position out of the direction.
    const Engine::Vector3 d = Engine::Vector3(GetTransform().LocalToWorld() * Engine::Vector4(_forceDirection, 0));
    const float length = glm::length(d);
    return length > 1e-5f && std::isfinite(length) ? d / length : Engine::Vector3(0);
}

float Booster::ImpulseAt(float speed) const {
    const float divisor = _forceReductionDivisor > 0 ? _forceReductionDivisor : 1.0f;
    const float k = std::max(speed, 1.0f) / divisor;
    // With force 100 and divisor 32, speed 16 gives the full 100, and speed 64 gives k = 2 and so
    // 50.
    return _force / std::max(k, 1.0f);
}

bool Booster::IsBoosted(const Engine::Rigidbody& body) const {
    return std::any_of(_boostedRigidbodies.begin(), _boostedRigidbodies.end(),
                       [&](const Engine::Ref<Engine::Rigidbody>& r) { return r.Get() == &body; });
}

void Booster::Forget(const Engine::Rigidbody* body) {
    // Entries whose body has been destroyed are dropped along the way.
    std::erase_if(_boostedRigidbodies, [&](const Engine::Ref<Engine::Rigidbody>& r) { return !r || r.Get() == body; });
}

void Booster::OnEnable() { _boostedRigidbodies.clear(); }

void Booster::OnTriggerEnter(Engine::Collider& other) {
    if (auto* body = other.AttachedRigidbody()) Push(*body);
}

void Booster::OnTriggerExit(Engine::Collider& other) {
    auto* body = other.AttachedRigidbody();
    // A body that stays inside longer than _wait is already forgotten, so its exit is not
    // reported.
    if (body && IsBoosted(*body)) OnBodyLeft(*body);
}

void Booster::Push(Engine::Rigidbody& body) {
    if (IsBoosted(body)) return;
    _boostedRigidbodies.emplace_back(&body);
    Engine::Ref<Booster> self(this);
    Engine::Ref<Engine::Rigidbody> pushed(&body);
    // Only compared as an address, never dereferenced, because the body may be gone when the timer
    // fires.
    const Engine::Rigidbody* key = &body;
    if (auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>())
        tweens->DelayedCall(_wait, [self, pushed, key] {
            if (auto* pad = self.Get()) pad->Forget(pushed ? pushed.Get() : key);
        });

    // Read before the force is added, so sound and falloff follow the approach speed.
    const Engine::Vector3 v = body.Velocity();
    const Engine::Vector3 d = PushDirection();
    PlaySound(v, d);
    const float m = ImpulseAt(glm::length(v));
    body.AddForce(d * m, Engine::ForceMode::Impulse);
    OnApplyForce(body, d * m, m);
}

void Booster::PlaySound(const Engine::Vector3& velocity, const Engine::Vector3& direction) {
    // Only speed along the push counts: crossing at a right angle gives 0 however fast the body
    // is.
    const bool fast = glm::dot(velocity, direction) > _fastThreshold;
    // A reference, so the asset made below is kept in the member for the next push.
    SoundAsset& sound = fast ? _soundFast : _sound;
    const std::string& clip = fast ? _soundFastClip : _soundClip;
    if (!sound && !clip.empty()) sound = MakeSoundAsset(GetRuntime(), clip, PadSoundDistance);
    if (!sound) return;
    if (soundPlayer) soundPlayer->PlayAt(*sound, GetTransform().Position(), -1);
    else AudioExtension::Play(sound.get(), GetTransform().Position(), PadSoundDistance);
}

void Booster::OnApplyForce(Engine::Rigidbody&, const Engine::Vector3&, float) {}
void Booster::OnBodyLeft(Engine::Rigidbody&) {}

void RampBooster::OnApplyForce(Engine::Rigidbody&, const Engine::Vector3&, float) { EventBus<RampJumpedEvent>::Raise(); }
void RampBooster::OnBodyLeft(Engine::Rigidbody&) {}

} // namespace Frostmere
