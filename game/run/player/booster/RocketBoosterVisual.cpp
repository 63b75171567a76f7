/*
 * Draws the booster as a fixed set of rockets, built once and then shown or hidden by level. A
 * throw is a short animation here, without physics bodies: ThrowOff sets the starting velocity,
 * Update moves the rockets for about a second and hides them, and ResetRockets puts them back in
 * place. Rockets are stored in pairs, left then right, so index / 2 gives the pair; Build, Apply,
 * Update and ResetRockets all depend on that order.
 */
#include "game/run/player/booster/RocketBoosterVisual.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelComposer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"

#include <algorithm>

namespace Frostmere::Player {

void RocketBoosterVisual::Build() {
    // A second call would add a second set of rockets on top of the first.
    if (!_rockets.empty()) return;
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit);
    material->SetColor(Engine::Color(1, 1, 1, 1));
    const Engine::Color body(0.85f, 0.85f, 0.9f), nose(0.9f, 0.15f, 0.1f), fin(0.2f, 0.2f, 0.25f);
    for (int pair = 0; pair < MaxPairs; ++pair) {
        for (int side = -1; side <= 1; side += 2) {
            Engine::ModelComposer rocket;
            const Engine::Quaternion alongZ = Engine::Math::EulerDegrees({90, 0, 0});
            rocket.Add("Tube", Engine::Primitives::Cylinder(0.09f, 0.6f, 12), {0, 0, 0}, body, Engine::Vector3(1), alongZ);
            rocket.Add("Nose", Engine::Primitives::Cone(0.09f, 0.18f, 12), {0, 0, 0.39f}, nose, Engine::Vector3(1), alongZ);
            rocket.Add("Fin", Engine::Primitives::Box({0.02f, 0.16f, 0.14f}), {0, 0.1f, -0.24f}, fin);
            Engine::GameObject& object = GetGameObject().CreateChild("Rocket");
            // ResetRockets repeats this formula, so the two must change together.
            object.GetTransform().SetLocalPosition(
                {0.48f * static_cast<float>(side), 0.3f + 0.2f * static_cast<float>(pair), -0.55f + 0.1f * static_cast<float>(pair)});
            object.AddComponent<Engine::MeshRenderer>(rocket.BuildMesh(), material);
            Engine::GameObject& flameObject = object.CreateChild("Flame");
            flameObject.GetTransform().SetLocalPosition({0, 0, -0.35f});
            flameObject.GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({180, 0, 0}));
            auto& flame = flameObject.AddComponent<Engine::ParticleSystem>();
            flame.main.playOnAwake = false;
            flame.main.startLifetime = Engine::MinMaxFloat(0.15f, 0.3f);
            flame.main.startSpeed = Engine::MinMaxFloat(3.0f, 5.0f);
            flame.main.startSize = Engine::MinMaxFloat(0.12f, 0.22f);
            flame.main.startColor = Engine::MinMaxColor(Engine::Color(1, 0.85f, 0.2f, 1), Engine::Color(1, 0.35f, 0.05f, 1));
            flame.main.simulationSpace = Engine::SimulationSpace::World;
            flame.emission.rateOverTime = 60;
            flame.shape.angle = 8;
            flame.shape.radius = 0.05f;
            _rockets.emplace_back(&object);
            _flames.emplace_back(&flame);
        }
    }
    Apply();
}

void RocketBoosterVisual::Apply() {
    const int pairs = std::clamp(_level, 0, MaxPairs);
    // At level 2, indices 0 to 3 are shown and 4 onwards hidden. While thrown, this hides them
    // all; Update then shows the falling ones itself.
    for (std::size_t i = 0; i < _rockets.size(); ++i)
        if (auto* rocket = _rockets[i].Get()) rocket->SetActive(!_thrown && static_cast<int>(i / 2) < pairs);
}

void RocketBoosterVisual::SetLevel(int level, bool) {
    // Only the lower end is limited here; Apply and Update cap the level at MaxPairs when they
    // read it.
    _level = std::max(level, 0);
    Apply();
}

void RocketBoosterVisual::StartParticles() {
    _flaming = true;
    for (auto& flame : _flames)
        if (auto* f = flame.Get()) f->Play();
}

void RocketBoosterVisual::StopParticles() {
    _flaming = false;
    for (auto& flame : _flames)
        if (auto* f = flame.Get()) f->Stop();
}

// Only prepares the fall: the rockets stay children of this object and visible, and Update moves
// them from where they are. A given (0, 0, 20) starts the fall at (0, 2.5, 15).
void RocketBoosterVisual::ThrowOff(const Engine::Vector3& velocity) {
    StopParticles();
    _thrown = true;
    // The rockets keep three quarters of what they were given, plus a little hop.
    _throwVelocity = velocity * 0.75f + Engine::Vector3(0, 2.5f, 0);
    _throwOffset = Engine::Vector3(0);
    _throwTime = 0;
}

void RocketBoosterVisual::ResetRockets() {
    _thrown = false;
    _throwTime = 0;
    _throwOffset = Engine::Vector3(0);
    // Only the position is restored, since the fall changes neither rotation nor parent. Index 3,
    // for example, is pair 1 on the right: (0.48, 0.5, -0.45).
    for (std::size_t i = 0; i < _rockets.size(); ++i)
        if (auto* rocket = _rockets[i].Get()) {
            const int pair = static_cast<int>(i / 2);
            const float side = i % 2 == 0 ? -1.0f : 1.0f;
            rocket->GetTransform().SetLocalPosition(
                {0.48f * side, 0.3f + 0.2f * static_cast<float>(pair), -0.55f + 0.1f * static_cast<float>(pair)});
        }
    Apply();
}

void RocketBoosterVisual::Update() {
    // The frame that takes the time past one second still runs to the end, as it is the one that
    // hides the rockets; later frames stop here.
    if (!_thrown || _throwTime > 1.0f) return;
    // Shown falling away for a moment, then hidden until the rockets are put back.
    const float dt = GetTime().DeltaTime();
    _throwTime += dt;
    // Gravity goes in before the step is taken. The hop of 2.5 alone carries the rockets up for
    // about 0.25 seconds before they fall.
    _throwVelocity.y -= 9.81f * dt;
    const Engine::Vector3 step = _throwVelocity * dt;
    const int pairs = std::clamp(_level, 0, MaxPairs);
    for (std::size_t i = 0; i < _rockets.size(); ++i)
        if (auto* rocket = _rockets[i].Get()) {
            const bool shown = static_cast<int>(i / 2) < pairs && _throwTime <= 1.0f;
            rocket->SetActive(shown);
            // The step is in world space, so it is added to the world position and not to the
            // local one.
            if (shown) rocket->GetTransform().SetPosition(rocket->GetTransform().Position() + step);
        }
}

} // namespace Frostmere::Player
