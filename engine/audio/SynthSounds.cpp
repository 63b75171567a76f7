/*
 * Makes the game's sound effects and music from formulas and note tables. Registering gives the
 * library one generator per name; running it looks up the recipe and returns a clip that knows its
 * sample count and holds a callback for the samples. Each recipe function fills a tape, crossfades
 * it if the sound is a textured loop, normalises it and hands over the samples. Music takes
 * another path: a song's chords are played by small instruments onto a wrapping tape. Noise seeds
 * are fixed, and the recipe table lives in a static because the callbacks refer to its rows.
 */
#include "engine/audio/SynthSounds.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Engine::SynthSounds {
namespace {
using namespace Synth;

// A sound's length is part of its recipe, so a clip knows it before the sound is made.
struct Recipe {
    std::string_view name;
    float seconds;
    float crossfade; // cut off the end and faded into the start of a loop
    // Receives its own row, so the length rendered and the length announced come from the same
    // numbers.
    std::vector<float> (*make)(const Recipe&);
};

// Seconds to a sample index, rounded down. Negative times become 0, since converting a negative
// float to an unsigned type is undefined.
std::size_t At(float seconds) { return static_cast<std::size_t>(std::max(0.0f, seconds) * SampleRate); }

// Packed snow: band-passed noise with a slow swell and small crunch grains.
std::vector<float> SlideSnow(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Noise noise(11);
    Biquad body, grains;
    body.BandPass(700, 0.6f);
    grains.BandPass(2200, 1.5f);
    float grain = 0;
    for (std::size_t i = 0; i < tape.Size(); ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        // A chance of 0.0009 per sample starts about 40 grains a second, each at a level between
        // 0.6 and 1.
        if (noise.Uniform() < 0.0009f) grain = 0.6f + 0.4f * noise.Uniform();
        // Halves the grain about every 277 samples, roughly 6 ms, so a grain is a short crunch and
        // not a tone.
        grain *= 0.9975f;
        // The product of the two sines stays within -1..1, so the swell moves between 0.6 and 1
        // and the bed never drops out.
        const float swell = 0.8f + 0.2f * Sine(t * 1.3f) * Sine(t * 0.7f + 0.2f);
        tape.At(i) = body.Process(noise.White()) * swell + grains.Process(noise.White()) * grain * 0.5f;
    }
    // The crossfade comes before normalising because summing the tail into the start can change
    // the peak. Here 2.25 s with a 0.25 s fade leaves a 2 s loop.
    tape.CrossfadeLoop(recipe.crossfade);
    tape.Normalise(0.7f);
    return std::move(tape).Take();
}

// Ice: a thin high hiss with a faint glassy ring.
std::vector<float> SlideIce(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Noise noise(23);
    Biquad hiss, air;
    hiss.BandPass(4200, 0.9f);
    air.HighPass(7000);
    for (std::size_t i = 0; i < tape.Size(); ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        // Both tones and the 5 Hz wobble make whole turns in the 2 s loop (1870 * 2 = 3740), so
        // the faded tail meets the start in phase.
        const float ring = 0.05f * Sine(t * 1870 + 0.002f * Sine(t * 5.0f)) + 0.03f * Sine(t * 2811);
        tape.At(i) = hiss.Process(noise.White()) * 0.8f + air.Process(noise.White()) * 0.25f +
                     ring * (0.7f + 0.3f * Sine(t * 0.9f));
    }
    tape.CrossfadeLoop(recipe.crossfade);
    tape.Normalise(0.6f);
    return std::move(tape).Take();
}

// A soft body hitting snow: a falling low sine and a puff of muffled noise.
std::vector<float> LandThump(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Noise noise(5);
    Biquad puff;
    puff.LowPass(900, 0.8f);
    float phase = 0;
    for (std::size_t i = 0; i < tape.Size(); ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        const float hz = 45 + 95 * std::exp(-t * 18);
        // The pitch glides from 140 Hz towards 45 Hz, so phase is summed sample by sample;
        // multiplying the current pitch by t would bend it wrongly.
        phase += hz / SampleRate;
        // The last factor ramps up over 2.5 ms, which avoids a click at the start.
        const float thump = Sine(phase) * std::exp(-t * 11) * std::min(1.0f, t * 400);
        const float snow = puff.Process(noise.White()) * std::exp(-t * 22);
        tape.At(i) = thump + snow * 0.6f;
    }
    tape.Normalise(0.9f);
    return std::move(tape).Take();
}

// A bell-like partial stack with a quick attack and a ringing decay.
void Bell(Tape& tape, float start, float hz, float gain, float decay) {
    const std::size_t from = At(start);
    // After six decay times the level is e^-6, about 0.0025, so stopping there isn't heard. A
    // decay of 0.06 s gives 0.36 s of sound.
    const std::size_t length = At(decay * 6);
    for (std::size_t i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        const float env = std::min(1.0f, t * 800) * std::exp(-t / decay);
        // The upper partials have a further decay of their own, so the note starts bright and
        // mellows; 3.01 sits slightly off the harmonic for a metallic shimmer.
        const float v = Sine(hz * t) + 0.35f * Sine(hz * 2.0f * t) * std::exp(-t * 6) +
                        0.12f * Sine(hz * 3.01f * t) * std::exp(-t * 12);
        tape.Add(from + i, v * env * gain);
    }
}

std::vector<float> Coin(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Bell(tape, 0.0f, NoteHz(83), 0.6f, 0.06f); // B5
    // Starts while the first bell still rings, five semitones higher: about 988 Hz, then 1319 Hz.
    Bell(tape, 0.07f, NoteHz(88), 0.8f, 0.09f); // E6
    tape.Normalise(0.8f);
    return std::move(tape).Take();
}

// A gentler three-note chime for rewards and menus.
std::vector<float> Chime(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Bell(tape, 0.0f, NoteHz(76), 0.6f, 0.12f);
    Bell(tape, 0.09f, NoteHz(80), 0.6f, 0.12f);
    // Its ring would run to 1.14 s, but the tape is 1 s long; by then the level is already below
    // one hundredth.
    Bell(tape, 0.18f, NoteHz(83), 0.7f, 0.16f);
    tape.Normalise(0.75f);
    return std::move(tape).Take();
}

// Air rushing past: noise through a band that sweeps up and back down.
std::vector<float> Whoosh(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Noise noise(7);
    Biquad band;
    for (std::size_t i = 0; i < tape.Size(); ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(tape.Size());
        // Retuned every 32 samples, since each setup costs a sine and a cosine. The count starts
        // at 0, so the band is set before the first sample passes. The centre goes from 350 Hz to
        // 2750 Hz halfway and back.
        if (i % 32 == 0) band.BandPass(350 + 2400 * std::sin(u * 3.14159f), 1.2f);
        // A negative base would give NaN with this exponent. With u below 1 and the constant just
        // short of pi, the sine never goes negative.
        const float env = std::pow(std::sin(u * 3.14159f), 1.5f);
        tape.At(i) = band.Process(noise.White()) * env;
    }
    tape.Normalise(0.7f);
    return std::move(tape).Take();
}

// A small crowd: voiced noise bands swelling together, with a few rising "woo" voices on top.
std::vector<float> Cheer(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Noise noise(31);
    const float formants[] = {520, 780, 1100, 1500, 2300};
    for (int v = 0; v < 5; ++v) {
        // A fresh filter for each band, so no band inherits the history of the one before.
        Biquad band;
        band.BandPass(formants[v], 2.5f);
        // The bands flutter at different speeds, 3 Hz up to 6.6 Hz, so they don't pulse as one.
        const float rate = 3.0f + v * 0.9f;
        for (std::size_t i = 0; i < tape.Size(); ++i) {
            const float t = static_cast<float>(i) / SampleRate;
            // Held for 1 s and released over 0.75 s, the crowd is silent at 1.75 s, just inside
            // the 1.8 s tape.
            const float swell = Adsr(t, 1.0f, 0.25f, 0.3f, 0.8f, 0.75f);
            const float chatter = 0.6f + 0.4f * Sine(t * rate + v * 0.3f);
            tape.At(i) += band.Process(noise.White()) * swell * chatter * 0.5f;
        }
    }
    for (int w = 0; w < 3; ++w) {
        // The voices enter at 0.1, 0.27 and 0.44 s, so the last ends at 1.24 s, under the fading
        // crowd.
        const float start = 0.1f + 0.17f * w, length = 0.8f;
        const float base = 300.0f + 70.0f * w;
        float phase = 0;
        for (std::size_t i = 0; i < At(length); ++i) {
            const float t = static_cast<float>(i) / SampleRate;
            // Slides up to 1.6 times the base within 0.35 s, for example 300 to 480 Hz, with a 1.5
            // % vibrato at 6 Hz on top.
            const float hz = base * (1 + 0.6f * std::min(1.0f, t / 0.35f)) * (1 + 0.015f * Sine(t * 6.0f));
            phase += hz / SampleRate;
            // The harmonics are multiples of the one summed phase, so they stay locked to the
            // voice through the slide.
            const float voice = Sine(phase) + 0.4f * Sine(2 * phase) + 0.2f * Sine(3 * phase);
            // Hold and release are 0.48 and 0.32 s, which add up to the 0.8 s length, so the voice
            // reaches zero as the loop ends.
            tape.Add(At(start) + i, voice * Adsr(t, length * 0.6f, 0.05f, 0.1f, 0.8f, length * 0.4f) * 0.08f);
        }
    }
    tape.Normalise(0.75f);
    return std::move(tape).Take();
}

// A short wooden tick for buttons.
std::vector<float> Click(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Noise noise(3);
    Biquad tick;
    tick.BandPass(3000, 1.0f);
    for (std::size_t i = 0; i < tape.Size(); ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        // The noise dies almost three times as fast as the tone: it gives the contact, the 1450 Hz
        // sine the body.
        tape.At(i) = Sine(1450 * t) * std::exp(-t * 140) * 0.7f + tick.Process(noise.White()) * std::exp(-t * 400);
    }
    tape.Normalise(0.7f);
    return std::move(tape).Take();
}

// The rocket's burn: a low roar with a throb and crackle, as a loop.
std::vector<float> Booster(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Noise noise(41);
    Biquad roar, hiss;
    roar.LowPass(320, 0.9f);
    hiss.BandPass(1800, 0.7f);
    float crackle = 0;
    for (std::size_t i = 0; i < tape.Size(); ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        // About 88 crackles a second. Each sets a signed level that is added to the output
        // directly, so it sounds as a pop and not as a burst of noise.
        if (noise.Uniform() < 0.002f) crackle = noise.White();
        // Halves about every 23 samples, half a millisecond, which keeps the pops sharp.
        crackle *= 0.97f;
        const float throb = 0.85f + 0.15f * Sine(t * 9.0f);
        tape.At(i) = roar.Process(noise.White()) * 2.5f * throb + hiss.Process(noise.White()) * 0.25f + crackle * 0.3f +
                     0.15f * Saw(55 * t) * throb;
    }
    tape.CrossfadeLoop(recipe.crossfade);
    tape.Normalise(0.8f);
    return std::move(tape).Take();
}

// The rockets thrown off: a dull pop, then the last of the flame sputtering away.
std::vector<float> BoosterEnd(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Noise noise(43);
    Biquad roar, pop;
    roar.LowPass(900, 0.8f);
    pop.LowPass(240, 1.1f);
    float sputter = 0;
    for (std::size_t i = 0; i < tape.Size(); ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        const float u = t / recipe.seconds;
        // The cutoff closes from 900 Hz to 200 Hz, so the flame grows duller as well as quieter.
        // Retuning keeps the filter's history, so the steps don't restart it.
        if (i % 64 == 0) roar.LowPass(900 - 700 * u, 0.8f);
        // The chance shrinks with the time left, from about 176 sputters a second to none at the
        // end.
        if (noise.Uniform() < 0.004f * (1 - u)) sputter = noise.White();
        sputter *= 0.96f;
        // Down to a twentieth after 0.1 s, leaving the rest of the sound to the roar.
        const float thump = pop.Process(noise.White()) * 3.0f * std::exp(-t * 30.0f);
        tape.At(i) = thump + roar.Process(noise.White()) * 1.5f * std::pow(1 - u, 2.0f) + sputter * 0.4f;
    }
    tape.Normalise(0.75f);
    return std::move(tape).Take();
}

// A small propeller: a buzzing blade tone with the chop of the blades passing, for looping.
std::vector<float> Propeller(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Noise noise(47);
    Biquad air;
    air.BandPass(900, 0.8f);
    for (std::size_t i = 0; i < tape.Size(); ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        // Whole turns of the chop fit the loop, so it joins without a bump.
        const float chop = 0.55f + 0.45f * std::pow(std::abs(Sine(t * 24.0f)), 3.0f);
        tape.At(i) = (0.35f * Saw(110 * t) + 0.2f * Triangle(220 * t) + air.Process(noise.White()) * 1.2f) * chop;
    }
    tape.CrossfadeLoop(recipe.crossfade);
    tape.Normalise(0.6f);
    return std::move(tape).Take();
}

// An upgrade winding up: a tone and a whirr that rise together and swell.
std::vector<float> UpgradeBegin(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Noise noise(53);
    Biquad whirr;
    float phase = 0;
    for (std::size_t i = 0; i < tape.Size(); ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        const float u = t / recipe.seconds;
        // The square holds the whirr low at first and then lets it rush from 500 to 3000 Hz, in
        // step with the tone below.
        if (i % 64 == 0) whirr.BandPass(500 + 2500 * u * u, 2.0f);
        // Climbs two octaves, about 262 to 1047 Hz. Halfway through, u * u is 0.25, so the tone is
        // only at about 458 Hz.
        phase += (NoteHz(60) + (NoteHz(84) - NoteHz(60)) * u * u) / SampleRate;
        // Fades in over 50 ms, then swells from 0.3 to 1, so the sound is loudest where it stops.
        const float env = std::min(1.0f, t * 20) * (0.3f + 0.7f * u);
        tape.At(i) = (0.5f * Triangle(phase) + 0.2f * Sine(phase * 2) + whirr.Process(noise.White()) * 0.8f) * env;
    }
    tape.Normalise(0.6f);
    return std::move(tape).Take();
}

// The upgrade landing: a bright rising arpeggio of bells over a soft thump.
std::vector<float> UpgradeDone(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Noise noise(59);
    Biquad low;
    low.LowPass(200, 1.0f);
    // The thump needs only the first 0.2 s; by then its envelope is below 0.01.
    for (std::size_t i = 0; i < At(0.2f); ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        tape.Add(i, low.Process(noise.White()) * 3.0f * std::exp(-t * 25));
    }
    const float notes[] = {72, 76, 79, 84, 88};
    // The bells start 50 ms apart and grow from 0.5 to 0.9, so the top note stands out. The last
    // would ring to 1.04 s and loses its faint end to the 1 s tape.
    for (int n = 0; n < 5; ++n)
        Bell(tape, 0.05f * static_cast<float>(n), NoteHz(notes[n]), 0.5f + 0.1f * static_cast<float>(n), 0.14f);
    tape.Normalise(0.8f);
    return std::move(tape).Take();
}

// A soft bubble pop for choosing a cell.
std::vector<float> ShopPick(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    float phase = 0;
    for (std::size_t i = 0; i < tape.Size(); ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        // Sweeps from 420 to 1320 Hz in 40 ms and then stays there; the quick rise makes the
        // bubble.
        phase += (420 + 900 * std::min(1.0f, t * 25)) / SampleRate;
        tape.At(i) = Sine(phase) * std::min(1.0f, t * 600) * std::exp(-t * 28);
    }
    tape.Normalise(0.6f);
    return std::move(tape).Take();
}

// A page turning: a brushed flick of noise with a low tick.
std::vector<float> ShopTab(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Noise noise(61);
    Biquad brush;
    for (std::size_t i = 0; i < tape.Size(); ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        const float u = t / recipe.seconds;
        if (i % 32 == 0) brush.BandPass(1800 + 2400 * u, 1.4f);
        // The sine arch brings the brush in and out without an edge, while the 700 Hz tick sits at
        // the very start.
        tape.At(i) = brush.Process(noise.White()) * std::sin(u * 3.14159f) + 0.4f * Sine(700 * t) * std::exp(-t * 90);
    }
    tape.Normalise(0.55f);
    return std::move(tape).Take();
}

// Two quick notes up: the item is worn.
std::vector<float> ShopSelect(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Bell(tape, 0.0f, NoteHz(79), 0.6f, 0.05f);
    Bell(tape, 0.08f, NoteHz(86), 0.8f, 0.08f);
    tape.Normalise(0.7f);
    return std::move(tape).Take();
}

// A purchase: a register's ring and a little fanfare.
std::vector<float> ShopPurchase(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Bell(tape, 0.0f, NoteHz(91), 0.5f, 0.05f);
    Bell(tape, 0.04f, NoteHz(96), 0.5f, 0.06f);
    const float notes[] = {67, 72, 76, 79};
    for (int n = 0; n < 4; ++n) {
        const std::size_t from = At(0.12f + 0.09f * static_cast<float>(n));
        const float hz = NoteHz(notes[n]);
        // The last note is held longer as the closing one. It starts at 0.39 s and has faded by
        // 1.02 s, within the 1.1 s tape.
        const float hold = n == 3 ? 0.45f : 0.08f;
        // The extra 0.2 s covers the 0.18 s release, so the envelope is already at zero when a
        // note stops.
        for (std::size_t i = 0; i < At(hold + 0.2f) && from + i < tape.Size(); ++i) {
            const float t = static_cast<float>(i) / SampleRate;
            const float env = Adsr(t, hold, 0.01f, 0.05f, 0.7f, 0.18f);
            tape.Add(from + i, (0.6f * Saw(hz * t) * 0.4f + 0.5f * Triangle(hz * t)) * env * 0.6f);
        }
    }
    tape.Normalise(0.8f);
    return std::move(tape).Take();
}

// A rope under strain: a low creak of resonant noise that wavers, for looping.
std::vector<float> RopeStretch(const Recipe& recipe) {
    Tape tape(recipe.seconds, false);
    Noise noise(47);
    Biquad creak, body;
    body.LowPass(400, 0.7f);
    for (std::size_t i = 0; i < tape.Size(); ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        // The high q makes a narrow, pitched resonance; its centre wanders between 380 and 660 Hz,
        // which gives the creak its waver.
        if (i % 64 == 0) creak.BandPass(520 + 140 * Sine(t * 1.7f), 6.0f);
        const float grain = 0.7f + 0.3f * Sine(t * 23.0f);
        tape.At(i) = creak.Process(noise.White()) * 2.0f * grain + body.Process(noise.White()) * 0.4f;
    }
    tape.CrossfadeLoop(recipe.crossfade);
    tape.Normalise(0.6f);
    return std::move(tape).Take();
}

// ---- music ----

struct Song {
    const char* name;
    float bpm;
    // The first note of each chord is taken as the root for the bass. A chord may not be empty,
    // and the number of bars sets the song's length.
    std::vector<std::vector<int>> chords; // MIDI notes, one chord a bar
    // May not be empty, as the position is taken modulo its size. An index beyond the chord wraps
    // round: 3 on a triad plays the first note.
    std::vector<int> arpeggio;            // chord-tone indices, one an eighth note
    // Levels between the instruments only; the finished mix is normalised, so scaling all four
    // alike changes nothing.
    float padGain, bassGain, arpGain, drumGain;
    bool kickEveryBeat;
};

void Pad(Tape& tape, float start, float length, float hz, float gain) {
    Biquad filter;
    filter.LowPass(1400, 0.7f);
    // The extra 0.6 s equals the release below, so the pad fades fully out. Change the two
    // together.
    const std::size_t from = At(start), n = At(length + 0.6f);
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        // Two saws 0.4 % above and below the note drift against each other, beating about twice a
        // second at middle C, which thickens the pad.
        const float v = Triangle(hz * t) * 0.6f + 0.2f * (Saw(hz * 1.004f * t) + Saw(hz * 0.996f * t));
        tape.Add(from + i, filter.Process(v) * Adsr(t, length, 0.35f, 0.4f, 0.75f, 0.6f) * gain);
    }
}

void Bass(Tape& tape, float start, float length, float hz, float gain) {
    // Room for the 0.08 s release, as in the pad.
    const std::size_t from = At(start), n = At(length + 0.08f);
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        const float v = Sine(hz * t) + 0.3f * Triangle(2 * hz * t);
        tape.Add(from + i, v * Adsr(t, length, 0.01f, 0.15f, 0.6f, 0.08f) * gain);
    }
}

void Pluck(Tape& tape, float start, float hz, float gain) {
    const std::size_t from = At(start), n = At(0.5f);
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        const float v = Sine(hz * t) + 0.25f * Sine(2 * hz * t) * std::exp(-t * 10);
        // There is no held part: a 2 ms ramp, then decay from the start, down to about 0.03 when
        // the half second ends.
        tape.Add(from + i, v * std::min(1.0f, t * 500) * std::exp(-t * 7) * gain);
    }
}

void Kick(Tape& tape, float start, float gain) {
    float phase = 0;
    const std::size_t from = At(start), n = At(0.25f);
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        // Falls from 140 Hz towards 50 Hz; the fast drop is the beat's punch, the low end its
        // weight.
        phase += (50 + 90 * std::exp(-t * 30)) / SampleRate;
        tape.Add(from + i, Sine(phase) * std::exp(-t * 14) * gain);
    }
}

// The noise is shared by reference and runs on from hit to hit, so each hat gets different
// samples. A noise made here would repeat the same tick.
void Hat(Tape& tape, Noise& noise, float start, float gain) {
    Biquad filter;
    filter.HighPass(7000);
    const std::size_t from = At(start), n = At(0.05f);
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / SampleRate;
        tape.Add(from + i, filter.Process(noise.White()) * std::exp(-t * 90) * gain);
    }
}

// Four beats to a bar. Both the recipe table and the tape use this, so a clip's announced length
// matches the music. At 88 bpm, eight bars last about 21.8 s.
float SongSeconds(const Song& song) {
    const float beat = 60.0f / song.bpm, bar = 4 * beat;
    return bar * static_cast<float>(song.chords.size());
}

std::vector<float> Music(const Song& song) {
    const float beat = 60.0f / song.bpm, bar = 4 * beat;
    // Wrapping lets the pads and plucks of the last bar ring into the first, so the loop needs no
    // crossfade and keeps its exact number of beats.
    Tape tape(SongSeconds(song), true);
    Noise noise(97);
    for (std::size_t b = 0; b < song.chords.size(); ++b) {
        const auto& chord = song.chords[b];
        const float start = bar * static_cast<float>(b);
        // The pad is held almost to the bar line and releases over the next chord, about 0.55 s of
        // overlap that blends the changes.
        for (int note : chord) Pad(tape, start, bar - 0.05f, NoteHz(static_cast<float>(note)), song.padGain);
        // One octave below the chord's first note: 60 becomes 48.
        const float root = NoteHz(static_cast<float>(chord.front() - 12));
        // Long and short notes alternate, and the fourth beat moves up to 1.5 times the root, a
        // fifth, to lead into the next bar.
        for (int q = 0; q < 4; ++q)
            Bass(tape, start + q * beat, beat * (q % 2 ? 0.45f : 0.9f), q == 3 ? root * 1.5f : root, song.bassGain);
        for (std::size_t e = 0; e < 8; ++e) {
            // The position counts on across bars, so a pattern whose length isn't a divisor of
            // eight would shift against them. The songs here use eight steps, which restart with
            // every bar.
            const int index = song.arpeggio[(b * 8 + e) % song.arpeggio.size()];
            const int note = chord[static_cast<std::size_t>(index) % chord.size()] + 12;
            Pluck(tape, start + e * beat / 2, NoteHz(static_cast<float>(note)), song.arpGain * (e % 2 ? 0.7f : 1.0f));
        }
        for (int q = 0; q < 4; ++q) {
            // Without kickEveryBeat the kick falls on the first and third beats; the hat always
            // fills the half beats between.
            if (song.kickEveryBeat || q % 2 == 0) Kick(tape, start + q * beat, song.drumGain);
            Hat(tape, noise, start + q * beat + beat / 2, song.drumGain * 0.35f);
        }
    }
    // Many notes add up on the tape, so its peak is known only once everything has been played.
    tape.Normalise(0.8f);
    return std::move(tape).Take();
}

// The second four bars repeat the first, except that the last chord ends on 67 instead of 64. A
// drum gain of 0 mutes kick and hat.
Song MenuSong() {
    // C major, unhurried: Cmaj7, Am7, Fmaj7, G6.
    return {"music_menu",
            88,
            {{60, 64, 67, 71},
             {57, 60, 64, 67},
             {53, 57, 60, 64},
             {55, 59, 62, 64},
             {60, 64, 67, 71},
             {57, 60, 64, 67},
             {53, 57, 60, 64},
             {55, 59, 62, 67}},
            {0, 2, 1, 3, 2, 1, 3, 2},
            0.16f,
            0.22f,
            0.16f,
            0.0f,
            false};
}

// Triads only, so the arpeggio stays within indices 0 to 2. The kick on every beat and the highest
// drum gain of the songs carry the drive.
Song RunSong() {
    // A minor, driving: Am, F, C, G.
    return {"music_run",
            122,
            {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}},
            {0, 1, 2, 1, 0, 2, 1, 2},
            0.14f,
            0.3f,
            0.18f,
            0.45f,
            true};
}

// Lighter drums than the run song, with the kick on two beats of the bar.
Song EventSong() {
    // D major, festive: D, Bm, G, A.
    return {"music_event",
            110,
            {{62, 66, 69}, {59, 62, 66}, {55, 59, 62}, {57, 61, 64}, {62, 66, 69}, {59, 62, 66}, {55, 59, 62}, {57, 61, 64}},
            {0, 2, 1, 2, 0, 1, 2, 1},
            0.15f,
            0.26f,
            0.2f,
            0.3f,
            false};
}

// The slowest song, about 25 s for its eight bars. The pads match the bass in level and the drums
// are muted.
Song WinterSong() {
    // E minor, hushed and slow: Em7, Cmaj7, G, Dsus2.
    return {"music_winter",
            76,
            {{52, 55, 59, 62},
             {48, 52, 55, 59},
             {55, 59, 62, 66},
             {50, 52, 57, 62},
             {52, 55, 59, 62},
             {48, 52, 55, 59},
             {55, 59, 62, 67},
             {50, 54, 57, 62}},
            {0, 3, 2, 1, 3, 2, 0, 2},
            0.18f,
            0.18f,
            0.14f,
            0.0f,
            false};
}

// Wraps a song function in the signature the table expects. The recipe goes unused, as the length
// comes from the song, which is built again when the music is made.
template <Song (*S)()> std::vector<float> Compose(const Recipe&) { return Music(S()); }

// Built on the first call and never moved, so references to its rows stay valid for clips made
// later. Seconds include the crossfade: a row with 1.5 and 0.25 gives a 1.25 s loop. Rows are
// found by name, so their order is free.
const std::array<Recipe, Names.size()>& Recipes() {
    static const std::array<Recipe, Names.size()> recipes = {{
        {"slide_snow", 2.25f, 0.25f, SlideSnow},
        {"slide_ice", 2.25f, 0.25f, SlideIce},
        {"land_thump", 0.45f, 0, LandThump},
        {"coin", 0.6f, 0, Coin},
        {"whoosh", 0.7f, 0, Whoosh},
        {"cheer", 1.8f, 0, Cheer},
        {"click", 0.06f, 0, Click},
        {"booster", 1.75f, 0.25f, Booster},
        {"booster_end", 0.6f, 0, BoosterEnd},
        {"rope_stretch", 1.5f, 0.25f, RopeStretch},
        {"music_menu", SongSeconds(MenuSong()), 0, Compose<MenuSong>},
        {"music_run", SongSeconds(RunSong()), 0, Compose<RunSong>},
        {"music_event", SongSeconds(EventSong()), 0, Compose<EventSong>},
        {"chime", 1.0f, 0, Chime},
        {"propeller", 1.5f, 0.25f, Propeller},
        {"upgrade_begin", 1.25f, 0, UpgradeBegin},
        {"upgrade_done", 1.0f, 0, UpgradeDone},
        {"shop_pick", 0.25f, 0, ShopPick},
        {"shop_tab", 0.15f, 0, ShopTab},
        {"shop_select", 0.5f, 0, ShopSelect},
        {"shop_purchase", 1.1f, 0, ShopPurchase},
        {"music_winter", SongSeconds(WinterSong()), 0, Compose<WinterSong>},
    }};
    return recipes;
}

} // namespace

std::shared_ptr<AudioClip> Make(std::string_view name) {
    for (const Recipe& recipe : Recipes()) {
        if (recipe.name != name) continue;
        // Announces the sample count left after the crossfade, which is what the recipe function
        // returns. The row is captured by reference, which holds because the table is static.
        return std::make_shared<AudioClip>(std::string(name), Tape::SamplesFor(recipe.seconds, recipe.crossfade), 1, SampleRate,
                                           [&recipe] { return recipe.make(recipe); });
    }
    // A name without a recipe gives null.
    return nullptr;
}

void Register(AudioClipLibrary& library) {
    // The name is captured by value, since the loop variable is gone when a generator runs later.
    // Only the view is copied, so the text behind it must outlive the generator.
    for (std::string_view name : Names) library.AddGenerator(std::string(name), [name] { return Make(name); });
}

} // namespace Engine::SynthSounds
