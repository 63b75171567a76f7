/*
 * Simulates particles on the CPU: Update scales the frame time and passes it to Step, which ages
 * and moves the living, then emits new ones from the rate and the bursts. Simulate drives the same
 * Step in slices without waiting for frames. While the renderer is not drawing, Step and EmitOne
 * take a cheaper path that keeps only ages and lifetimes but draws as many random numbers. _time,
 * _emitCarry and _burstsDone together hold the place in the emission cycle, so a fresh Play and a
 * restarting Simulate reset all three.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {
constexpr float Gravity = -9.81f;
constexpr float MaxStep = 1.0f / 30.0f;
} // namespace

float ParticleSystem::Random01() {
    // Zero marks an unseeded generator, and xorshift would stay at zero for ever, so a zero seed
    // becomes 1.
    if (_rng == 0) _rng = randomSeed ? randomSeed : 1;
    // xorshift32: cheap, and the same sequence for the same seed everywhere.
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
    return static_cast<float>(_rng >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Awake() {
    if (main.playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
    _renderer = GetRuntime().GetSystem<Renderer>();
    if (_renderer) _renderer->Register(*this);
}
void ParticleSystem::OnDisable() {
    if (_renderer) _renderer->Unregister(*this);
    _renderer = nullptr;
}

// The settings are filled in by now: the first play mid-ride finds its room already there.
void ParticleSystem::Start() { ReservePeak(); }

void ParticleSystem::Update() {
    _seen = !_renderer || _renderer->IsDrawing();
    if (IsAlive()) Step(GetTime().DeltaTime() * main.simulationSpeed);
}

// Estimates the peak as rate times lifetime plus overlapping bursts. With rate 10, lifetime 5 and
// one single-cycle burst of 10, that is 51 + 10 = 61, capped by maxParticles. Room only grows
// here, and Emit adds more if needed.
void ParticleSystem::ReservePeak() {
    const float lifetime = std::max({main.startLifetime.min, main.startLifetime.max, 1e-3f});
    double peak = std::ceil(std::max(emission.rateOverTime, 0.0f) * lifetime) + 1;
    for (const auto& burst : emission.bursts) {
        const double overlapping = std::ceil(lifetime / std::max(burst.interval, 1e-3f)) + 1;
        peak += std::max(burst.count, 0) * (burst.cycles > 0 ? std::min<double>(burst.cycles, overlapping) : overlapping);
    }
    const auto wanted = static_cast<std::size_t>(std::clamp(peak, 0.0, static_cast<double>(std::max(main.maxParticles, 0))));
    if (_particles.capacity() < wanted) _particles.reserve(wanted);
}

void ParticleSystem::Play() {
    // A system stopped mid-cycle resumes where it was; one that ran out or has not started begins
    // a new cycle.
    if (!_playing && (_time >= main.duration || _time == 0)) {
        _time = 0;
        _emitCarry = 0;
        _burstsDone.assign(emission.bursts.size(), 0);
    }
    _playing = true;
}

void ParticleSystem::Stop(bool clear) {
    _playing = false;
    if (clear) Clear();
}

void ParticleSystem::Simulate(float t, bool restart) {
    if (restart) {
        Clear();
        _time = 0;
        _emitCarry = 0;
        // Makes Random01 take the seed again, so a restart replays the same sequence.
        _rng = 0;
        _burstsDone.assign(emission.bursts.size(), 0);
        _playing = true;
    }
    float left = std::max(t * main.simulationSpeed, 0.0f);
    while (left > 0) {
        const float dt = std::min(left, MaxStep);
        Step(dt);
        left -= dt;
    }
}

void ParticleSystem::Emit(int count) {
    const auto wanted = std::min(_particles.size() + static_cast<std::size_t>(std::max(count, 0)),
                                 static_cast<std::size_t>(std::max(main.maxParticles, 0)));
    if (_particles.capacity() < wanted) _particles.reserve(std::max(wanted, 2 * _particles.capacity()));
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitUnseen() {
    if (static_cast<int>(_particles.size()) >= main.maxParticles) return;
    Particle p;
    // Must match EmitOne draw for draw: six before the lifetime, one after. A draw added there
    // needs one here, or the sequence would depend on whether the system was being drawn.
    for (int i = 0; i < 6; ++i) Random01(); // placement, direction, speed and size
    p.lifetime = std::max(Range(main.startLifetime), 1e-3f);
    Random01(); // colour
    _particles.push_back(p);
}

void ParticleSystem::EmitOne() {
    if (!_seen) {
        EmitUnseen();
        return;
    }
    if (static_cast<int>(_particles.size()) >= main.maxParticles) return;
    Particle p;
    const float a = Random01() * 2 * Math::Pi;
    // The square root spreads the starts evenly over the disc; a plain random radius would crowd
    // the centre.
    const float r = shape.radius * std::sqrt(Random01());
    const float spread = std::tan(std::clamp(shape.angle, 0.0f, 89.0f) * Math::Deg2Rad);
    const float s = spread * std::sqrt(Random01());
    const float b = Random01() * 2 * Math::Pi;
    Vector3 local(std::cos(a) * r, 0, std::sin(a) * r);
    Vector3 dir = glm::normalize(Vector3(std::cos(b) * s, 1, std::sin(b) * s));
    if (main.simulationSpace == SimulationSpace::World) {
        const auto& t = GetTransform();
        local = t.TransformPoint(local);
        dir = t.TransformDirection(dir);
    }
    p.position = local;
    p.velocity = dir * Range(main.startSpeed);
    p.size = Range(main.startSize);
    p.lifetime = std::max(Range(main.startLifetime), 1e-3f);
    const float k = Random01();
    const auto& lo = main.startColor.min;
    const auto& hi = main.startColor.max;
    p.color = {Math::Lerp(lo.r, hi.r, k), Math::Lerp(lo.g, hi.g, k), Math::Lerp(lo.b, hi.b, k), Math::Lerp(lo.a, hi.a, k)};
    _particles.push_back(p);
}

void ParticleSystem::Step(float dt) {
    if (dt <= 0) return;
    // Age and move the living first, so particles born this step start where they were born.
    const Vector3 gravity(0, Gravity * main.gravityModifier, 0);
    if (_seen) {
        for (auto& p : _particles) {
            p.age += dt;
            p.velocity += gravity * dt;
            p.position += p.velocity * dt;
        }
        std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    } else {
        // Unseen, a particle is only its age and nothing is drawn in their order: the last one
        // (not aged yet) fills a dead one's place, rather than every later one moving up.
        for (std::size_t i = 0; i < _particles.size();) {
            // After a removal i stays put, so the particle moved in here is aged on the next pass.
            Particle& p = _particles[i];
            p.age += dt;
            if (p.age < p.lifetime) {
                ++i;
                continue;
            }
            p = _particles.back();
            _particles.pop_back();
        }
    }
    if (!_playing) return;
    // Again here: the settings may have grown since Start.
    ReservePeak();

    _time += dt;
    if (emission.enabled) {
        // The fraction is carried over: rate 10 at dt 0.25 gives 2.5, so 2 are born now, and 0.5 +
        // 2.5 = 3 in the next step.
        _emitCarry += emission.rateOverTime * dt;
        const int n = static_cast<int>(_emitCarry);
        _emitCarry -= static_cast<float>(n);
        Emit(n);
        _burstsDone.resize(emission.bursts.size(), 0);
        for (std::size_t i = 0; i < emission.bursts.size(); ++i) {
            const auto& burst = emission.bursts[i];
            while (burst.cycles == 0 || _burstsDone[i] < burst.cycles) {
                // _time has already advanced, so a burst at 0 fires in the first step. The floor
                // on interval keeps the due time advancing; with an interval of 0 an endless burst
                // would never leave this loop.
                const float at = burst.time + static_cast<float>(_burstsDone[i]) * std::max(burst.interval, 1e-3f);
                if (at >= _time) break;
                Emit(burst.count);
                ++_burstsDone[i];
            }
        }
    }
    if (_time >= main.duration) {
        if (main.looping) {
            // Keeps the overshoot: 5.02 with a duration of 5 goes on from 0.02, so cycles do not
            // drift.
            _time -= main.duration;
            _burstsDone.assign(emission.bursts.size(), 0);
        } else {
            _playing = false;
        }
    }
}

} // namespace Engine
