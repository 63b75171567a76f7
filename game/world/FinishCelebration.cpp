/*
 * Adds confetti and fireworks under a finish line as ready but silent effects. Each object gets a
 * one-shot particle system from Burst and a component that plays it with its sounds, so nothing
 * shows until that component's Play is called.
 */
#include "game/world/FinishCelebration.h"

#include "game/world/FinishFX.h"

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

#include <memory>

namespace Frostmere {
namespace {

// Speed and size are upper limits, and particles start between half of each and the full value: a
// speed of 12 gives 6 to 12.
Engine::ParticleSystem& Burst(Engine::GameObject& object, const Engine::MinMaxColor& colors, float speed, float size, int count,
                              float gravity) {
    auto& system = object.AddComponent<Engine::ParticleSystem>();
    system.main.playOnAwake = false;
    // Adding the component may already have started it, so it is stopped and cleared before the
    // one-shot settings go in.
    system.Stop(true);
    system.main.looping = false;
    system.main.duration = 1;
    system.main.simulationSpace = Engine::SimulationSpace::World;
    system.main.startLifetime = {1.5f, 2.5f};
    system.main.startSpeed = {speed * 0.5f, speed};
    system.main.startSize = {size * 0.5f, size};
    system.main.startColor = colors;
    system.main.gravityModifier = gravity;
    system.shape.angle = 60;
    // With no steady rate the burst at time 0 is the only source, so one play emits a single puff
    // of count particles.
    system.emission.rateOverTime = 0;
    system.emission.bursts.push_back({0, count, 1, 1});
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Particles);
    material->blend = Engine::BlendMode::Alpha;
    system.material = material;
    return system;
}

} // namespace

void AddFinishCelebration(Engine::GameObject& finishLine, float halfWidth) {
    auto& root = finishLine.CreateChild("Celebration");
    for (int i = 0; i < 5; ++i) {
        auto& confetti = root.CreateChild("Confetti");
        // Five emitters span the full width: a halfWidth of 14 puts them at x -14, -7, 0, 7 and
        // 14.
        confetti.GetTransform().SetLocalPosition({halfWidth * (-1.0f + 0.5f * static_cast<float>(i)), 1, 40});
        Burst(confetti, {{0.95f, 0.1f, 0.2f, 1}, {0.1f, 0.3f, 0.95f, 1}}, 12, 0.4f, 90, 0.8f);
        confetti.AddComponent<FinishFX>()._soundClip = "chime";
    }
    for (int i = 0; i < 3; ++i) {
        auto& firework = root.CreateChild("Firework");
        // Three launch points at the left edge, centre and right edge, 20 units up and well beyond
        // the confetti.
        firework.GetTransform().SetLocalPosition({halfWidth * (-1.0f + static_cast<float>(i)), 20, 110});
        Burst(firework, {{1, 0.75f, 0.05f, 1}, {0.9f, 0.1f, 0.7f, 1}}, 20, 1.4f, 220, 0.5f);
        auto& fx = firework.AddComponent<FinishFirework>();
        fx._soundClip = "whoosh";
        fx._explosionSoundClip = "land_thump";
        fx._explosionDelay = 0.6f;
    }
}

} // namespace Frostmere
