/*
 * Spawns one set of particle systems per environment and decides which of them run. Two flags,
 * emitting and grounded, feed ApplyEmitState, which touches the active environment's view alone;
 * ShowOnly stops the systems of all views before it switches. Until Start has filled the view map,
 * an environment change is merely stored, and Start applies the stored one at its end. Separately,
 * LateUpdate turns the object along the rigidbody's velocity.
 */
#include "game/world/PlayerParticlesController.h"

#include "game/world/ParticleUtility.h"
#include "game/world/PlayerParticlesView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"

#include <set>

namespace Frostmere {
namespace {

template <typename F>
void ForBoth(PlayerParticlesView& view, F&& f) {
    for (auto& s : view.FrictionParticles())
        if (auto* system = s.Get()) f(*system);
    for (auto& s : view.NoFrictionParticles())
        if (auto* system = s.Get()) f(*system);
}

} // namespace

void PlayerParticlesController::Awake() { _rigidbody = GetGameObject().GetComponentInParent<Engine::Rigidbody>(); }

void PlayerParticlesController::Start() {
    std::set<EnvironmentType> seen;
    // The whole list is checked before anything is created, so one bad entry means that no view is
    // spawned and _spawned stays false.
    for (const auto& pair : _environments)
        if (!seen.insert(pair.Type()).second || !pair.ParticlesPrefab()) {
            Engine::Log::Error("PlayerParticlesController: environment {} is listed twice or has no template",
                               static_cast<int>(pair.Type()));
            return;
        }
    for (const auto& pair : _environments) {
        // The template is a function called with this object as parent. If its result holds no
        // view, the type gets no map entry and View returns null for it.
        auto& copy = pair.ParticlesPrefab()(GetGameObject());
        if (auto* view = copy.GetComponentInChildren<PlayerParticlesView>(true)) _views[pair.Type()] = view;
    }
    _spawned = true;
    ApplyEnvironment();
}

PlayerParticlesView* PlayerParticlesController::View(EnvironmentType type) const {
    auto it = _views.find(type);
    return it == _views.end() ? nullptr : it->second.Get();
}

void PlayerParticlesController::OnEnable() {
    // With the flag back at false, the next SetEmit(true) counts as a change and starts the
    // friction systems again.
    _emitting = false;
    if (auto* view = View(_activeEnvironment)) ForBoth(*view, [](Engine::ParticleSystem& s) { ParticleUtility::Stop(s); });
}

void PlayerParticlesController::ShowOnly(EnvironmentType environment) {
    for (auto& [type, ref] : _views)
        if (auto* view = ref.Get()) ForBoth(*view, [](Engine::ParticleSystem& s) { ParticleUtility::Stop(s); });
    _activeEnvironment = environment;
    ApplyEmitState();
}

void PlayerParticlesController::SetEnvironment(EnvironmentType environment) {
    if (environment == _activeEnvironment) return;
    if (!_spawned) {
        _activeEnvironment = environment;
        return;
    }
    ShowOnly(environment);
}

void PlayerParticlesController::ApplyEnvironment() {
    if (_spawned) ShowOnly(_activeEnvironment);
}

void PlayerParticlesController::SetEmit(bool emit) {
    if (emit == _emitting) return;
    _emitting = emit;
    ApplyEmitState();
}

void PlayerParticlesController::SetGrounded(bool grounded) {
    if (grounded == _grounded) return;
    _grounded = grounded;
    ApplyEmitState();
}

void PlayerParticlesController::ApplyEmitState() {
    auto* view = View(_activeEnvironment);
    if (!view) return;
    // Emitting wins over grounded: emitting runs the friction systems alone, grounded without
    // emitting runs the no-friction ones alone, and with neither flag set both stop.
    const bool glide = _grounded && !_emitting;
    for (auto& s : view->FrictionParticles())
        if (auto* system = s.Get()) {
            if (_emitting) {
                // A change of the grounded flag also leads here, when these systems may already be
                // playing.
                if (!system->IsPlaying()) ParticleUtility::Play(*system);
            } else {
                ParticleUtility::Stop(*system);
            }
        }
    for (auto& s : view->NoFrictionParticles())
        if (auto* system = s.Get()) {
            if (glide) {
                if (!system->IsPlaying()) ParticleUtility::Play(*system);
            } else {
                ParticleUtility::Stop(*system);
            }
        }
}

void PlayerParticlesController::LateUpdate() {
    auto* body = _rigidbody.Get();
    if (!body) return;
    const Engine::Vector3 v = body->Velocity();
    const float s = glm::length(v);
    // At or below 0.00001 the direction stays zero, which avoids a division by zero and fails the
    // 0.1 length test, so the last rotation is kept. At speed 0.5 a dynamic body keeps its
    // rotation while a kinematic one turns.
    const Engine::Vector3 d = s > 0.00001f ? v / s : Engine::Vector3(0);
    if (glm::length(d) >= 0.1f && (s >= 1.0f || body->IsKinematic())) GetTransform().SetRotation(Engine::Math::LookRotation(d));
}

} // namespace Frostmere
