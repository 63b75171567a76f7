/*
 * Resets or switches a particle system and the systems below it, taking the one on this object
 * when none is assigned.
 */
#include "game/world/TrailCleaner.h"

#include "game/world/ParticleUtility.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"

namespace Frostmere {

Engine::ParticleSystem* TrailCleaner::Particles() {
    // A found system is kept in the field; if there is none, the lookup repeats on the next call.
    if (!_particles) _particles = GetGameObject().GetComponent<Engine::ParticleSystem>();
    return _particles.Get();
}

void TrailCleaner::Clear() {
    auto* system = Particles();
    if (!system) return;
    ParticleUtility::Clear(*system);
    for (auto* s : ParticleUtility::SystemsBelow(system->GetGameObject())) s->Simulate(0, true);
}

void TrailCleaner::SetEmission(bool active) {
    auto* system = Particles();
    if (!system) return;
    system->emission.enabled = active;
    if (active) {
        ParticleUtility::Play(*system);
    } else {
        // Stopping with clear removes live particles at once instead of letting them fade.
        ParticleUtility::Stop(*system, true, true);
    }
}

} // namespace Frostmere
