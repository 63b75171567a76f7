/*
 * Builds the spray objects in code and hands them to the controller as template functions.
 * AddSledSpray creates just the controller and its environment list; SnowSpray and GrassSpray run
 * later, when the controller's Start calls them with its own object as parent. Each creates a
 * child with a PlayerParticlesView and fills the friction and no-friction lists that the
 * controller plays and stops. The grass set also gets a trail system for the interaction-area
 * camera.
 */
#include "game/world/SledSpray.h"

#include "game/world/InteractionAreaCamera.h"

#include "game/world/PlayerParticlesController.h"
#include "game/world/PlayerParticlesView.h"

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

#include <memory>

namespace Frostmere {
namespace {

// The values that differ between sprays; placement, lifetime, shape and blending are fixed in
// AddSpray.
struct SprayLook {
    Engine::MinMaxColor color;
    Engine::MinMaxFloat size;
    Engine::MinMaxFloat speed;
    float rate;
    float gravity;
};

Engine::ParticleSystem& AddSpray(Engine::GameObject& parent, const char* name, const SprayLook& look) {
    auto& object = parent.CreateChild(name);
    object.GetTransform().SetLocalPosition({0, 0.1f, -1.3f});
    object.GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({-55, 0, 0})); // up and back
    auto& system = object.AddComponent<Engine::ParticleSystem>();
    // The controller decides when this system runs, so it is kept from starting itself, then
    // stopped and emptied before it is set up.
    system.main.playOnAwake = false;
    system.Stop(true);
    // Particles simulated in world space stay where they were thrown instead of being carried
    // along with the sled.
    system.main.simulationSpace = Engine::SimulationSpace::World;
    system.main.startLifetime = {0.4f, 0.9f};
    system.main.startSpeed = look.speed;
    system.main.startSize = look.size;
    system.main.startColor = look.color;
    system.main.gravityModifier = look.gravity;
    system.shape.angle = 35;
    system.shape.radius = 0.5f;
    system.emission.rateOverTime = look.rate;
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Particles);
    material->blend = Engine::BlendMode::Alpha;
    system.material = material;
    return system;
}

Engine::GameObject& Spray(Engine::GameObject& parent, const char* name, const SprayLook& grind, const SprayLook& glide) {
    auto& copy = parent.CreateChild(name);
    auto& view = copy.AddComponent<PlayerParticlesView>();
    view._frictionParticles.emplace_back(&AddSpray(copy, "Friction", grind));
    view._noFrictionParticles.emplace_back(&AddSpray(copy, "NoFriction", glide));
    return copy;
}

// At 160 per second and a mean lifetime of 0.65 seconds, about 104 grinding particles are alive at
// once; the gliding spray, at 40 per second, has about 26.
Engine::GameObject& SnowSpray(Engine::GameObject& parent) {
    return Spray(parent, "SnowSpray", {Engine::Color(0.95f, 0.97f, 1, 0.85f), {0.12f, 0.3f}, {2, 5}, 160, 0.6f},
                 {Engine::Color(0.9f, 0.95f, 1, 0.5f), {0.06f, 0.14f}, {0.5f, 1.5f}, 40, 0.2f});
}

// Soft marks left where the sled runs, drawn only by the interaction-area camera: the grass
// reads them from its texture and lies down along the sled's trail.
Engine::ParticleSystem& AddInteractionTrail(Engine::GameObject& parent) {
    auto& object = parent.CreateChild("InteractionTrail");
    object.SetLayer(InteractionLayer);
    auto& system = object.AddComponent<Engine::ParticleSystem>();
    system.main.playOnAwake = false;
    system.Stop(true);
    system.main.simulationSpace = Engine::SimulationSpace::World;
    system.main.startLifetime = 7;
    // With no start speed in world space, a mark stays where the sled dropped it until its 7
    // seconds are up.
    system.main.startSpeed = 0;
    system.main.startSize = {1.6f, 2.0f};
    system.main.startColor = Engine::Color(1, 1, 1, 0.8f);
    // 70 marks per second for 7 seconds makes about 490 alive, so the cap leaves room for roughly
    // twice that.
    system.main.maxParticles = 1000;
    system.shape.radius = 0.2f;
    system.shape.angle = 0;
    system.emission.rateOverTime = 70;
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Particles);
    material->blend = Engine::BlendMode::Additive;
    system.material = material;
    return system;
}

Engine::GameObject& GrassSpray(Engine::GameObject& parent) {
    auto& copy = Spray(
        parent, "GrassSpray",
        {Engine::MinMaxColor({0.35f, 0.55f, 0.2f, 0.9f}, {0.5f, 0.4f, 0.25f, 0.9f}), {0.06f, 0.16f}, {2, 4}, 90, 1.0f},
        {Engine::Color(0.55f, 0.7f, 0.35f, 0.5f), {0.04f, 0.1f}, {0.5f, 1.2f}, 25, 0.6f});
    auto& trail = AddInteractionTrail(copy);
    // It marks while the sled grinds through the grass, not while it glides over slick ground.
    copy.GetComponent<PlayerParticlesView>()->_frictionParticles.emplace_back(&trail);
    return copy;
}

} // namespace

PlayerParticlesController& AddSledSpray(Engine::GameObject& sled) {
    auto& controller = sled.CreateChild("SledSpray").AddComponent<PlayerParticlesController>();
    // The controller's Start spawns nothing unless each type is listed once and has a template, so
    // a further environment needs a type not yet used here.
    controller._environments.push_back({EnvironmentType::Snow, &SnowSpray});
    controller._environments.push_back({EnvironmentType::Grass, &GrassSpray});
    return controller;
}

} // namespace Frostmere
