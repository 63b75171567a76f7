/*
 * Produces and shapes raw sample values. The oscillators and the envelope are pure functions of
 * their arguments, while noise and filters carry state from one call to the next, so they must be
 * run in sample order. Results are summed on a mono tape, which can be crossfaded into a loop,
 * scaled to a peak and moved out. Tape and crossfade lengths come from two shared helpers, so a
 * sound's size can be told before it is made.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace Engine::Synth {
namespace {
constexpr float TwoPi = 6.28318530717958647692f;
}

// Equal temperament around note 69 at 440 Hz: twelve notes up doubles the pitch, so 81 gives 880.
float NoteHz(float midiNote) { return 440.0f * std::pow(2.0f, (midiNote - 69.0f) / 12.0f); }
float Sine(float phase) { return std::sin(TwoPi * phase); }
float Triangle(float phase) {
    // Taking the fraction with floor accepts negative phases too. The wave starts at its peak: 1
    // at p = 0, -1 at p = 0.5.
    const float p = phase - std::floor(phase);
    return 4.0f * std::abs(p - 0.5f) - 1.0f;
}
float Saw(float phase) {
    const float p = phase - std::floor(phase);
    return 2.0f * p - 1.0f;
}

float Noise::White() { return Uniform() * 2.0f - 1.0f; }
// Xorshift can't leave a zero state, so the seed must not be zero. The 24 bits kept fit a float
// exactly, so the result stays below 1.
float Noise::Uniform() {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return static_cast<float>(_state >> 8) / 16777216.0f;
}

void Biquad::Set(float b0, float b1, float b2, float a0, float a1, float a2) {
    _b0 = b0 / a0;
    _b1 = b1 / a0;
    _b2 = b2 / a0;
    _a1 = a1 / a0;
    _a2 = a2 / a0;
}

void Biquad::LowPass(float hz, float q) {
    // The clamp holds the cutoff between 10 and 19845 Hz, below half the sample rate. The filter's
    // history is untouched, so it can be retuned while running.
    const float w = TwoPi * std::clamp(hz, 10.0f, SampleRate * 0.45f) / SampleRate;
    const float alpha = std::sin(w) / (2 * q), c = std::cos(w);
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::HighPass(float hz, float q) {
    const float w = TwoPi * std::clamp(hz, 10.0f, SampleRate * 0.45f) / SampleRate;
    const float alpha = std::sin(w) / (2 * q), c = std::cos(w);
    Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::BandPass(float hz, float q) {
    const float w = TwoPi * std::clamp(hz, 10.0f, SampleRate * 0.45f) / SampleRate;
    const float alpha = std::sin(w) / (2 * q), c = std::cos(w);
    Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

float Biquad::Process(float x) {
    const float y = _b0 * x + _b1 * _x1 + _b2 * _x2 - _a1 * _y1 - _a2 * _y2;
    _x2 = _x1;
    _x1 = x;
    _y2 = _y1;
    _y1 = y;
    return y;
}

float Adsr(float t, float hold, float attack, float decay, float sustain, float release) {
    if (t < 0) return 0;
    auto held = [&](float u) {
        if (u < attack) return attack > 0 ? u / attack : 1.0f;
        u -= attack;
        if (u < decay) return 1.0f - (1.0f - sustain) * (u / decay);
        return sustain;
    };
    if (t < hold) return held(t);
    const float r = t - hold;
    if (release <= 0 || r >= release) return 0;
    // Fades from the level reached at hold, so a note let go in mid-attack doesn't jump.
    return held(hold) * (1.0f - r / release);
}

namespace {
std::size_t TapeSize(float seconds) { return static_cast<std::size_t>(std::max(1.0f, seconds * SampleRate)); }
std::size_t CrossfadeSize(std::size_t size, float crossfadeSeconds) {
    // At most half the tape, so the tail being read never overlaps the start being written.
    return std::min(size / 2, static_cast<std::size_t>(crossfadeSeconds * SampleRate));
}
} // namespace

Tape::Tape(float seconds, bool wrap) : _samples(TapeSize(seconds), 0.0f), _wrap(wrap) {}

std::size_t Tape::SamplesFor(float seconds, float crossfadeSeconds) {
    const std::size_t size = TapeSize(seconds);
    return size - CrossfadeSize(size, crossfadeSeconds);
}

void Tape::Add(std::size_t index, float value) {
    if (index >= _samples.size()) {
        if (!_wrap) return;
        index %= _samples.size();
    }
    _samples[index] += value;
}

void Tape::Normalise(float peak) {
    float max = 0;
    for (float s : _samples) max = std::max(max, std::abs(s));
    // A silent tape stays as it is; scaling it would divide by zero.
    if (max <= 0) return;
    const float k = peak / max;
    for (float& s : _samples) s *= k;
}

void Tape::CrossfadeLoop(float crossfadeSeconds) {
    const std::size_t n = CrossfadeSize(_samples.size(), crossfadeSeconds);
    if (n == 0) return;
    const std::size_t tail = _samples.size() - n;
    for (std::size_t i = 0; i < n; ++i) {
        // Equal-power fade keeps noise at an even loudness through the join.
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float in = std::sin(t * TwoPi / 4), out = std::cos(t * TwoPi / 4);
        _samples[i] = _samples[i] * in + _samples[tail + i] * out;
    }
    _samples.resize(tail);
}

std::shared_ptr<AudioClip> Tape::ToClip(std::string name) && {
    return std::make_shared<AudioClip>(std::move(name), std::move(_samples), 1, SampleRate);
}

} // namespace Engine::Synth
