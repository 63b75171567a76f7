#pragma once
// Weather particles on the camera rig that live shorter the faster the camera moves, so the
// snow does not smear into lines at speed.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

#include <vector>

namespace Frostmere {

class AdaptiveSnowParticles final : public Engine::Component {
public:
    int _speedSamples = 10;
    float _threshold = 20;
    float _f = 0; // divisor of the lifetime formula
    float _d = 100;

    void SetTarget(Engine::GameObject* target);
    // The start lifetime applied last.
    float Speed() const { return _speed; }

    // Start lifetime for a mean per-frame displacement.
    float LifetimeFor(float a) const;

    void Awake() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "AdaptiveSnowParticles"; }

private:
    Engine::Ref<Engine::GameObject> _target;
    Engine::ParticleSystem* _particleSystem = nullptr;
    Engine::Vector3 _prevPosition{0};
    // Oldest first; a vector, so that the window stops allocating once it is full.
    std::vector<float> _speedQueue;
    float _speed = 2;
};

} // namespace Frostmere
