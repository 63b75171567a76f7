#pragma once
// Building blocks of the sound synthesiser: oscillators, noise, filters, envelopes and a tape to
// mix notes onto. Everything is deterministic (seeded noise), so the game's sounds are the same on
// every run and every machine.
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Synth {

inline constexpr int SampleRate = 44100;

float NoteHz(float midiNote);
float Sine(float phase);     // phase in turns
float Triangle(float phase);
float Saw(float phase);

class Noise {
public:
    explicit Noise(std::uint32_t seed = 0x9E3779B9u) : _state(seed ? seed : 1u) {}
    float White();          // -1..1
    float Uniform();        // 0..1
private:
    std::uint32_t _state;
};

// Two-pole filter (RBJ cookbook forms).
class Biquad {
public:
    void LowPass(float hz, float q = 0.707f);
    void HighPass(float hz, float q = 0.707f);
    void BandPass(float hz, float q = 1.0f);
    float Process(float x);

private:
    void Set(float b0, float b1, float b2, float a0, float a1, float a2);
    float _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
    float _x1 = 0, _x2 = 0, _y1 = 0, _y2 = 0;
};

// Attack, decay to sustain while the note is held, then release; t and hold in seconds.
float Adsr(float t, float hold, float attack, float decay, float sustain, float release);

// A buffer of mono samples at SampleRate. With wrap on, writes past the end continue at the start,
// so a loop's note tails ring into its beginning and the loop joins without a click.
class Tape {
public:
    Tape(float seconds, bool wrap);
    // How many samples a tape of these seconds holds once the given crossfade is cut off.
    static std::size_t SamplesFor(float seconds, float crossfadeSeconds = 0);
    std::size_t Size() const { return _samples.size(); }
    float Seconds() const { return static_cast<float>(_samples.size()) / SampleRate; }
    void Add(std::size_t index, float value);
    float& At(std::size_t index) { return _samples[index]; }
    // Peak-normalises to the given level.
    void Normalise(float peak);
    // For noise beds: crossfades the last crossfade seconds into the beginning and cuts them off.
    void CrossfadeLoop(float crossfadeSeconds);
    std::shared_ptr<AudioClip> ToClip(std::string name) &&;
    std::vector<float> Take() && { return std::move(_samples); }

private:
    std::vector<float> _samples;
    bool _wrap;
};

} // namespace Engine::Synth
