#pragma once
// One environment's sled spray: systems that run while the sled grinds (friction) and systems
// that run while it glides on slick ground (no friction).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

#include <vector>

namespace Frostmere {

class PlayerParticlesView final : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::ParticleSystem>> _frictionParticles;
    std::vector<Engine::Ref<Engine::ParticleSystem>> _noFrictionParticles;

    const std::vector<Engine::Ref<Engine::ParticleSystem>>& FrictionParticles() const { return _frictionParticles; }
    const std::vector<Engine::Ref<Engine::ParticleSystem>>& NoFrictionParticles() const { return _noFrictionParticles; }
    const char* TypeName() const override { return "PlayerParticlesView"; }
};

} // namespace Frostmere
