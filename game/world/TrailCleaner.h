#pragma once
// Clears or toggles one trail particle system (snowballs, the rider model).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

namespace Frostmere {

class TrailCleaner final : public Engine::Component {
public:
    Engine::Ref<Engine::ParticleSystem> _particles;

    // The assigned system, or the one on this object.
    Engine::ParticleSystem* Particles();
    // Empties the trail and resets it.
    void Clear();
    void SetEmission(bool active);
    const char* TypeName() const override { return "TrailCleaner"; }
};

} // namespace Frostmere
