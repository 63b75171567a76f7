/*
 * Applies play, stop and clear to one particle system or, by default, to each system in the
 * hierarchy under its object, through one shared helper.
 */
#include "game/world/ParticleUtility.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"

namespace Frostmere::ParticleUtility {
namespace {

// The walk starts at the system's own object, so the system itself is among those visited.
// Inactive ones are included too, since SystemsBelow is called with its default.
template <typename F>
void ForEach(Engine::ParticleSystem& system, bool withChildren, F&& f) {
    if (!withChildren) {
        f(system);
        return;
    }
    for (auto* s : SystemsBelow(system.GetGameObject())) f(*s);
}

} // namespace

std::vector<Engine::ParticleSystem*> SystemsBelow(const Engine::GameObject& root, bool includeInactive) {
    std::vector<Engine::ParticleSystem*> out;
    root.GetComponentsInChildren(out, includeInactive);
    return out;
}

void Play(Engine::ParticleSystem& system, bool withChildren) {
    ForEach(system, withChildren, [](Engine::ParticleSystem& s) { s.Play(); });
}

void Stop(Engine::ParticleSystem& system, bool withChildren, bool clear) {
    ForEach(system, withChildren, [clear](Engine::ParticleSystem& s) { s.Stop(clear); });
}

void Clear(Engine::ParticleSystem& system, bool withChildren) {
    ForEach(system, withChildren, [](Engine::ParticleSystem& s) { s.Clear(); });
}

} // namespace Frostmere::ParticleUtility
