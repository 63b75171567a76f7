#pragma once
// Sprites thrown out of a point of the interface: bursts and steady emission, each particle
// flying, falling, turning, shrinking and fading over its life. Simulated on real time, so
// popups over a paused game still sparkle; drawn as one mesh of quads in its rectangle's space.
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <random>
#include <vector>

namespace Engine {

struct Sprite;

class UiParticleSystem final : public Graphic {
public:
    const char* TypeName() const override { return "UiParticleSystem"; }

    struct Range {
        float min = 0, max = 0;
    };
    struct Settings {
        int maxParticles = 64;
        float emissionRate = 0;   // particles a second while playing
        int burstCount = 0;       // thrown at once by Play()
        float duration = 1;       // seconds of emission; with loop it starts again
        bool loop = false;
        Range lifetime{0.6f, 1.0f};
        Range speed{200, 400};    // canvas units a second
        float direction = 90;     // degrees from the right, anticlockwise: 90 is up
        float spread = 360;       // the cone's full width in degrees
        Vector2 gravity{0, -600}; // canvas units a second squared
        Range size{24, 40};
        float endSize = 0.4f;     // of the start size, at the end of life
        Range spin{-180, 180};    // degrees a second
        float fadeFrom = 0.6f;    // fraction of the life from which the alpha falls to 0
        std::vector<Color> colors{Color(1, 1, 1, 1)}; // each particle picks one
    };

    Settings settings;
    void SetSprite(const Sprite* sprite) {
        _sprite = sprite;
        SetVerticesDirty();
    }
    void SetSeed(std::uint32_t seed) { _random.seed(seed); }

    // Throws the burst and starts emitting from the rectangle's centre.
    void Play();
    // Stops emitting; with clear the particles in the air go at once, else they live out.
    void Stop(bool clear = false);
    void Clear();
    bool IsEmitting() const { return _emitting; }
    bool IsAlive() const { return _emitting || !_particles.empty(); }
    std::size_t ParticleCount() const { return _particles.size(); }

    // Advances the particles by the given seconds (the frame's real time in play).
    void Simulate(float seconds);
    void Update() override;
    void OnDisable() override { Clear(); }
    bool HitTest(Vector2) const override { return false; }

protected:
    void PopulateMesh(UiMesh& mesh, const Rect& rect, float scaleFactor) override;

private:
    struct Particle {
        Vector2 position, velocity;
        float age = 0, life = 1, size = 1, angle = 0, spin = 0;
        Color color{1, 1, 1, 1};
    };
    void Emit(int count);
    float Pick(const Range& r);

    const Sprite* _sprite = nullptr;
    std::vector<Particle> _particles;
    std::mt19937 _random{7};
    bool _emitting = false;
    float _emittedFor = 0, _toEmit = 0;
};

} // namespace Engine
