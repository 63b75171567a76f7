#pragma once
// A CPU particle system drawn as camera-facing billboards. Particles leave from the object's
// position along its up axis, spread inside a cone.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

#include <cstdint>
#include <vector>

namespace Engine {

class Renderer;

// A constant (min == max) or a uniform random range.
struct MinMaxFloat {
    float min = 1;
    float max = 1;
    MinMaxFloat() = default;
    MinMaxFloat(float constant) : min(constant), max(constant) {}  // NOLINT: a constant reads as one
    MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
};

struct MinMaxColor {
    Color min;
    Color max;
    MinMaxColor() = default;
    MinMaxColor(const Color& constant) : min(constant), max(constant) {}  // NOLINT
    MinMaxColor(const Color& lo, const Color& hi) : min(lo), max(hi) {}
};

enum class SimulationSpace : std::uint8_t { Local, World };

struct ParticleBurst {
    float time = 0;
    int count = 10;
    int cycles = 1;  // 0 repeats for ever
    float interval = 1;
};

struct ParticleMainSettings {
    float duration = 5;
    bool looping = true;
    MinMaxFloat startLifetime{5};
    MinMaxFloat startSpeed{5};
    MinMaxFloat startSize{1};
    MinMaxColor startColor{Color()};
    float gravityModifier = 0;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    float simulationSpeed = 1;
    int maxParticles = 1000;
    bool playOnAwake = true;
};

struct ParticleEmission {
    bool enabled = true;
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
};

struct ParticleShape {
    float angle = 25;    // cone half-angle, degrees
    float radius = 0.1f; // disc the particles start on
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    Color color;
    float size = 1;
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem final : public Component {
public:
    ParticleMainSettings main;
    ParticleEmission emission;
    ParticleShape shape;
    // A Particles-shader material with an Alpha or Additive blend; a soft white one when empty.
    MaterialPtr material;
    std::uint32_t randomSeed = 1;

    void Play();
    // Stops emitting; live particles run out unless clear is set.
    void Stop(bool clear = false);
    void Clear() { _particles.clear(); }
    // Advances by t seconds (simulation speed applied), from a fresh start when restart.
    void Simulate(float t, bool restart = false);
    void Emit(int count);
    bool IsPlaying() const { return _playing; }
    // Playing, or particles still alive.
    bool IsAlive() const { return _playing || !_particles.empty(); }
    std::size_t ParticleCount() const { return _particles.size(); }
    const std::vector<Particle>& Particles() const { return _particles; }
    float Time() const { return _time; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;
    const char* TypeName() const override { return "ParticleSystem"; }

private:
    void Step(float dt);
    void EmitOne();
    // Nobody draws: a particle needs only its age and lifetime, from the same random draws.
    void EmitUnseen();
    // Room for as many particles as the settings can have alive at once, so bursts never grow it.
    void ReservePeak();
    float Random01();
    float Range(const MinMaxFloat& r) { return r.min + (r.max - r.min) * Random01(); }

    std::vector<Particle> _particles;
    Renderer* _renderer = nullptr;
    bool _seen = true;
    bool _playing = false;
    float _time = 0;
    float _emitCarry = 0;
    std::vector<int> _burstsDone;
    std::uint32_t _rng = 0;
};

} // namespace Engine
