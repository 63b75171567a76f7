/*
 * Sets up a runtime with one scene and one listener, lets a test place looping sources in it, and
 * reduces the mixed sound to a level per channel. A test adds its sources, starts them and steps
 * the runtime itself, because measuring only renders and advances no frame. The last measured
 * block stays available afterwards for checks that need the waveform.
 */
#pragma once
// A runtime with the audio system on OpenAL's loopback device, and helpers to measure what it mixes.
#include "engine/audio/AudioInstall.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

#include <cmath>
#include <memory>
#include <vector>

namespace AudioTest {

// The sample count is cut to a whole number: 0.5 s at 44100 gives 22050 mono samples. At 440 Hz
// one second holds whole cycles, so the tone loops without a jump.
inline std::shared_ptr<Engine::AudioClip> Sine(float hz, float seconds, int rate = 44100) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(6.2831853f * hz * static_cast<float>(i) / static_cast<float>(rate));
    return std::make_shared<Engine::AudioClip>("sine", std::move(samples), 1, rate);
}

struct Levels {
    float left = 0, right = 0;
    // Adds the channels as powers, so levels of 0.3 and 0.4 total 0.5.
    float Total() const { return std::sqrt(left * left + right * right); }
};

class AudioWorld {
public:
    explicit AudioWorld(Engine::AudioOutput output = Engine::AudioOutput::Loopback) {
        system = &Engine::InstallAudio(runtime, {output, 44100});
        scene = &runtime.Scenes().CreateScene("Audio");
        listener = &scene->CreateObject("Camera");
        listener->AddComponent<Engine::AudioListener>();
    }

    Engine::AudioSource& AddSource(const Engine::Vector3& position, std::shared_ptr<Engine::AudioClip> clip) {
        auto& object = scene->CreateObject("Source");
        object.GetTransform().SetPosition(position);
        auto& source = object.AddComponent<Engine::AudioSource>();
        source.SetClip(std::move(clip));
        source.SetLoop(true);
        return source;
    }

    // Renders and drops a short lead-in (OpenAL ramps gains), then measures RMS per channel.
    Levels Measure(std::size_t frames = 8192) {
        // Samples are interleaved left and right, so this is 2048 frames, about 46 ms at 44100.
        std::vector<float> lead(2 * 2048);
        system->RenderLoopback(lead);
        samples.assign(2 * frames, 0.0f);
        system->RenderLoopback(samples);
        Levels l;
        for (std::size_t i = 0; i < frames; ++i) {
            l.left += samples[2 * i] * samples[2 * i];
            l.right += samples[2 * i + 1] * samples[2 * i + 1];
        }
        l.left = std::sqrt(l.left / static_cast<float>(frames));
        l.right = std::sqrt(l.right / static_cast<float>(frames));
        return l;
    }

    Engine::Runtime runtime;
    Engine::AudioSystem* system = nullptr;
    Engine::Scene* scene = nullptr;
    Engine::GameObject* listener = nullptr;
    std::vector<float> samples;
};

} // namespace AudioTest
