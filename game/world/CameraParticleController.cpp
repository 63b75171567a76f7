/*
 * Keeps one set of particle systems per environment and shows the set of the current one. Start
 * checks the list, makes the copies and records their systems by type; environment events go
 * through SetEnvironment to ShowOnly, which switches the systems' objects.
 */
#include "game/world/CameraParticleController.h"

#include "game/shell/events/EventBus.h"
#include "game/world/AdaptiveSnowParticles.h"
#include "game/world/ParticleUtility.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"

#include <set>

namespace Frostmere {

void CameraParticleController::OnEnable() {
    _subscriptions.push_back(EventBus<EnvironmentChangedEvent>::Register(this, &CameraParticleController::OnEnvironmentChanged));
}

void CameraParticleController::OnDisable() { _subscriptions.clear(); }

void CameraParticleController::OnEnvironmentChanged(const EnvironmentChangedEvent& e) { SetEnvironment(e.environment); }

void CameraParticleController::Start() {
    std::set<EnvironmentType> seen;
    // The whole list is checked before anything is made, so a bad entry leaves no partial sets,
    // and later environment changes are only stored.
    for (const auto& pair : _environments)
        if (!seen.insert(pair.Type()).second || !pair.ParticlesPrefab()) {
            Engine::Log::Error("CameraParticleController: environment {} is listed twice or has no template",
                               static_cast<int>(pair.Type()));
            return;
        }
    for (const auto& pair : _environments) {
        auto& copy = pair.ParticlesPrefab()(GetGameObject());
        std::vector<AdaptiveSnowParticles*> adaptive;
        copy.GetComponentsInChildren(adaptive, true);
        // The snow measures its speed from this object's own movement.
        for (auto* a : adaptive) a->SetTarget(&GetGameObject());
        auto& systems = _particles[pair.Type()];
        for (auto* s : ParticleUtility::SystemsBelow(copy)) systems.emplace_back(s);
    }
    // Must precede ApplyEnvironment, which does nothing until the flag is set.
    _spawned = true;
    ApplyEnvironment();
}

// Null means the type has no set, as opposed to a set with no systems.
const std::vector<Engine::Ref<Engine::ParticleSystem>>* CameraParticleController::Systems(EnvironmentType type) const {
    auto it = _particles.find(type);
    return it == _particles.end() ? nullptr : &it->second;
}

// Everything is hidden first, so an environment without a set shows no particles.
void CameraParticleController::ShowOnly(EnvironmentType environment) {
    for (auto& [type, systems] : _particles)
        for (auto& s : systems)
            if (auto* system = s.Get()) system->GetGameObject().SetActive(false);
    if (auto it = _particles.find(environment); it != _particles.end())
        for (auto& s : it->second)
            if (auto* system = s.Get()) system->GetGameObject().SetActive(true);
}

void CameraParticleController::SetEnvironment(EnvironmentType environment) {
    if (environment == _activeEnvironment) return;
    _activeEnvironment = environment;
    // Before the sets exist the choice is only remembered; spawning applies it.
    if (_spawned) ShowOnly(environment);
}

// Skips the comparison in SetEnvironment, which would ignore the environment already stored.
void CameraParticleController::ApplyEnvironment() {
    if (_spawned) ShowOnly(_activeEnvironment);
}

} // namespace Frostmere
