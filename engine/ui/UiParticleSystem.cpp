/*
 * Runs a small particle simulation and turns it into one textured quad per particle. Play resets
 * the emission clock and throws the burst, then each Update passes real time to Simulate, which
 * moves the living, drops the expired and emits new ones. Whatever changes the particles marks the
 * vertices dirty, and PopulateMesh then builds the quads from the particles' current age.
 */
#include "engine/ui/UiParticleSystem.h"

#include "engine/core/Time.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float UiParticleSystem::Pick(const Range& r) {
    // An empty or reversed range gives its minimum, since the distribution needs min to be no
    // larger than max.
    if (!(r.max > r.min)) return r.min;
    return std::uniform_real_distribution<float>(r.min, r.max)(_random);
}

void UiParticleSystem::Play() {
    _emitting = true;
    // Only the emission clock restarts: particles still in the air stay and count against
    // maxParticles.
    _emittedFor = 0;
    _toEmit = 0;
    Emit(settings.burstCount);
    SetVerticesDirty();
}

void UiParticleSystem::Stop(bool clear) {
    _emitting = false;
    if (clear) Clear();
}

void UiParticleSystem::Clear() {
    if (_particles.empty()) return;
    _particles.clear();
    SetVerticesDirty();
}

void UiParticleSystem::Emit(int count) {
    // The cap cuts the request short: with 62 of 64 in the air, a burst of 5 throws 2.
    const int room = std::max(0, settings.maxParticles - static_cast<int>(_particles.size()));
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) {
        Particle p;
        // The spread is centred on the direction: 90 with a spread of 60 gives angles from 60 to
        // 120.
        const float degrees = settings.direction + (Pick({0, 1}) - 0.5f) * settings.spread;
        const float radians = degrees * Math::Pi / 180.0f;
        const float speed = Pick(settings.speed);
        p.velocity = Vector2(std::cos(radians), std::sin(radians)) * speed;
        // The floor keeps age / life in PopulateMesh from dividing by zero.
        p.life = std::max(0.01f, Pick(settings.lifetime));
        p.size = std::max(0.0f, Pick(settings.size));
        p.spin = Pick(settings.spin);
        p.angle = Pick({0, 360});
        if (!settings.colors.empty())
            p.color = settings.colors[std::uniform_int_distribution<std::size_t>(0, settings.colors.size() - 1)(_random)];
        _particles.push_back(p);
    }
}

void UiParticleSystem::Simulate(float seconds) {
    if (seconds <= 0) return;
    // The particles in the air move first; the ones born this step start from the centre.
    const bool moved = !_particles.empty();
    for (auto& p : _particles) {
        p.age += seconds;
        p.velocity += settings.gravity * seconds;
        p.position += p.velocity * seconds;
        p.angle += p.spin * seconds;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.life; });
    const std::size_t before = _particles.size();
    if (_emitting) {
        // A one-shot emits only for what is left of its duration.
        const float emitting = settings.loop ? seconds : std::min(seconds, std::max(0.0f, settings.duration - _emittedFor));
        _emittedFor += seconds;
        // The fraction is carried over, so low rates work at any frame rate: 30 a second at steps
        // of 1/60 adds 0.5 a step, one particle every second step.
        _toEmit += settings.emissionRate * emitting;
        const int whole = static_cast<int>(_toEmit);
        _toEmit -= static_cast<float>(whole);
        Emit(whole);
        if (_emittedFor >= settings.duration) {
            if (settings.loop) {
                // The overshoot is kept: with a duration of 1, a clock at 1.03 wraps to 0.03. A
                // step that spans several durations still throws one burst.
                _emittedFor = std::fmod(_emittedFor, std::max(settings.duration, 0.01f));
                Emit(settings.burstCount);
            } else {
                _emitting = false;
            }
        }
    }
    // Moved is taken before the expired ones go, so the step in which the last particle dies also
    // redraws.
    if (moved || _particles.size() != before) SetVerticesDirty();
}

void UiParticleSystem::Update() { Simulate(GetTime().UnscaledDeltaTime()); }

void UiParticleSystem::PopulateMesh(UiMesh& mesh, const Rect& rect, float) {
    if (_particles.empty()) return;
    const UiTexture* texture = _sprite ? _sprite->texture : nullptr;
    const Vector2 uv[4] = {_sprite ? _sprite->Uv({0, 0}) : Vector2(0, 0), _sprite ? _sprite->Uv({1, 0}) : Vector2(1, 0),
                           _sprite ? _sprite->Uv({1, 1}) : Vector2(1, 1), _sprite ? _sprite->Uv({0, 1}) : Vector2(0, 1)};
    // The same corner order as uv, anticlockwise from the bottom left; the two arrays must stay in
    // step.
    const Vector2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const Vector2 centre = rect.Center();
    const Color tint = Multiply(GetColor(), Tint());
    for (const auto& p : _particles) {
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        const float size = p.size * (1 + (settings.endSize - 1) * t);
        // With fadeFrom 0.6, a particle at t 0.8 has half its alpha left. A fadeFrom of 1 or more
        // means no fade and skips the division by zero.
        const float fade = settings.fadeFrom < 1 && t > settings.fadeFrom ? 1 - (t - settings.fadeFrom) / (1 - settings.fadeFrom)
                                                                          : 1;
        Color c = Multiply(p.color, tint);
        c.a *= fade;
        const Color32 colour = Color32::From(c);
        const float radians = p.angle * Math::Pi / 180.0f, cs = std::cos(radians), sn = std::sin(radians);
        UiDrawVertex quad[4];
        for (int i = 0; i < 4; ++i) {
            const Vector2 k = corners[i] * size;
            quad[i] = {centre + p.position + Vector2(k.x * cs - k.y * sn, k.x * sn + k.y * cs), uv[i], colour};
        }
        mesh.AddPolygon(texture, quad);
    }
}

} // namespace Engine
