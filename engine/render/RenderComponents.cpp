/*
 * Teaches the component registry to fill Camera, Light, RenderSettings and ParticleSystem from
 * JSON. Most fields pass the component's current value as the fallback, so a missing key leaves
 * the default in place. Numbers that could upset later code, such as a zero duration or a huge
 * particle count, are clamped as they are read.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Engine {
namespace {

// A number becomes a constant and a pair of numbers a range: 2 gives 2 to 2, [1, 3] gives 1 to 3.
// Other shapes, such as [1], keep the fallback. The pair's order is not checked.
MinMaxFloat Range(const nlohmann::json& j, std::string_view key, MinMaxFloat fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (it->is_number()) return MinMaxFloat(it->get<float>());
    if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number())
        return {(*it)[0].get<float>(), (*it)[1].get<float>()};
    return fallback;
}

FogMode ReadFogMode(const std::string& name, FogMode fallback) {
    // Names match exactly, case included; an unknown one keeps the current mode.
    if (name == "Linear") return FogMode::Linear;
    if (name == "Exponential") return FogMode::Exponential;
    if (name == "ExponentialSquared") return FogMode::ExponentialSquared;
    return fallback;
}

} // namespace

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera", [](Camera& c, const nlohmann::json& j, SceneReadContext&) {
        c.fieldOfView = std::clamp(Fields::Float(j, "fieldOfView", c.fieldOfView), 1.0f, 179.0f);
        c.nearClipPlane = std::max(Fields::Float(j, "nearClipPlane", c.nearClipPlane), 1e-3f);
        // Uses the near plane already clamped above, so the order matters: near 0.5 with far 0.1
        // gives far 0.501.
        c.farClipPlane = std::max(Fields::Float(j, "farClipPlane", c.farClipPlane), c.nearClipPlane + 1e-3f);
        c.backgroundColor = Fields::ColorValue(j, "backgroundColor", c.backgroundColor);
        // The fallback here is -1 rather than the current mask; the cast turns it into all 32 bits
        // set.
        c.cullingMask = static_cast<std::uint32_t>(Fields::Int(j, "cullingMask", -1));
        c.depth = Fields::Float(j, "depth", c.depth);
        c.orthographic = Fields::Bool(j, "orthographic", c.orthographic);
        c.orthographicSize = Fields::Float(j, "orthographicSize", c.orthographicSize);
    });
    registry.Register<Light>("Light", [](Light& l, const nlohmann::json& j, SceneReadContext&) {
        l.color = Fields::ColorValue(j, "color", l.color);
        l.intensity = std::max(Fields::Float(j, "intensity", l.intensity), 0.0f);
    });
    registry.Register<RenderSettings>("RenderSettings", [](RenderSettings& r, const nlohmann::json& j, SceneReadContext&) {
        auto& fog = r.settings.fog;
        fog.enabled = Fields::Bool(j, "fog", fog.enabled);
        fog.mode = ReadFogMode(Fields::String(j, "fogMode"), fog.mode);
        fog.color = Fields::ColorValue(j, "fogColor", fog.color);
        fog.density = std::max(Fields::Float(j, "fogDensity", fog.density), 0.0f);
        fog.startDistance = Fields::Float(j, "fogStartDistance", fog.startDistance);
        fog.endDistance = Fields::Float(j, "fogEndDistance", fog.endDistance);
        r.settings.ambientColor = Fields::ColorValue(j, "ambientColor", r.settings.ambientColor);
    });
    registry.Register<ParticleSystem>("ParticleSystem", [](ParticleSystem& p, const nlohmann::json& j, SceneReadContext&) {
        auto& m = p.main;
        // A duration of 0 would make a looping system clear its burst counts in each step and fire
        // early bursts again.
        m.duration = std::max(Fields::Float(j, "duration", m.duration), 1e-3f);
        m.looping = Fields::Bool(j, "looping", m.looping);
        m.startLifetime = Range(j, "startLifetime", m.startLifetime);
        m.startSpeed = Range(j, "startSpeed", m.startSpeed);
        m.startSize = Range(j, "startSize", m.startSize);
        // One colour sets both ends, so a min to max range set earlier collapses to a constant.
        m.startColor = Fields::ColorValue(j, "startColor", m.startColor.min);
        m.gravityModifier = Fields::Float(j, "gravityModifier", m.gravityModifier);
        // Any other text selects Local, without consulting the current value.
        m.simulationSpace = Fields::String(j, "simulationSpace") == "World" ? SimulationSpace::World : SimulationSpace::Local;
        // At 0 Step returns at once and the particles freeze.
        m.simulationSpeed = std::max(Fields::Float(j, "simulationSpeed", m.simulationSpeed), 0.0f);
        // Bounded: a bad file must not ask for millions of particles.
        m.maxParticles = std::clamp(Fields::Int(j, "maxParticles", m.maxParticles), 0, 100000);
        m.playOnAwake = Fields::Bool(j, "playOnAwake", m.playOnAwake);
        p.emission.rateOverTime = std::clamp(Fields::Float(j, "rateOverTime", p.emission.rateOverTime), 0.0f, 100000.0f);
        p.shape.angle = Fields::Float(j, "shapeAngle", p.shape.angle);
        p.shape.radius = std::max(Fields::Float(j, "shapeRadius", p.shape.radius), 0.0f);
        // A seed of 0 is accepted; Random01 then starts from 1.
        p.randomSeed = static_cast<std::uint32_t>(Fields::Int(j, "randomSeed", static_cast<int>(p.randomSeed)));
    });
}

} // namespace Engine
