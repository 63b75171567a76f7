#include "game/world/AdaptiveSnowParticles.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {

void AdaptiveSnowParticles::Awake() { _particleSystem = GetGameObject().GetComponent<Engine::ParticleSystem>(); }

void AdaptiveSnowParticles::SetTarget(Engine::GameObject* target) {
    _target = target;
    if (target) _prevPosition = target->GetTransform().Position();
}

float AdaptiveSnowParticles::LifetimeFor(float a) const {
    const float excess = std::max(a - _threshold, 0.0f);
    // A new component has no divisor yet: any speed over the threshold then means the shortest
    // lifetime rather than a NaN one.
    float shortening = 0;
    if (excess > 0) shortening = _f > 0 ? 1.75f * excess / _f : 1.75f;
    const float lifetime = 2.0f - shortening;
    return std::isfinite(lifetime) ? std::clamp(lifetime, 0.25f, 2.0f) : 0.25f;
}

void AdaptiveSnowParticles::LateUpdate() {
    auto* target = _target.Get();
    if (!target) return;
    const Engine::Vector3 now = target->GetTransform().Position();
    const float displacement = glm::distance(now, _prevPosition);
    _prevPosition = now;
    if (displacement < 100.0f) {
        _speedQueue.push_back(displacement);
        while (_speedQueue.size() > static_cast<std::size_t>(std::max(_speedSamples, 0))) _speedQueue.erase(_speedQueue.begin());
    }
    float sum = 0;
    for (float d : _speedQueue) sum += d;
    // Divided by the configured count, so the value ramps up over the first frames.
    const float a = _speedSamples > 0 ? std::clamp(sum / static_cast<float>(_speedSamples), -1.0f, 1.0f) : 0.0f;
    auto& transform = GetTransform();
    Engine::Vector3 local = transform.LocalPosition();
    local.z = (_d != 0 ? a / _d : 0.0f) + 15.0f;
    transform.SetLocalPosition(local);
    _speed = LifetimeFor(a);
    if (_particleSystem) _particleSystem->main.startLifetime = Engine::MinMaxFloat(_speed);
}

} // namespace Frostmere
