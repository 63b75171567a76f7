#pragma once
// Owns the sound output (OpenAL Soft), the mixer and the clip library, and keeps every enabled
// audio source in step with its object, the listener and its mixer group once a frame.
//
// Outputs: the default device; the null output (headless: no device is opened, sounds keep their
// voices and clocks and play into nothing); a loopback device that the caller renders (tests); or none. When a device cannot be
// opened the system falls back to none: every call keeps working with audio off.
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/ISystem.h"
#include "engine/core/Math.h"

#include <memory>
#include <span>
#include <vector>

namespace Engine {

class AudioListener;
class AudioSource;
class Runtime;

enum class AudioOutput { Device, Null, Loopback, Off };

struct AudioSettings {
    AudioOutput output = AudioOutput::Device;
    int sampleRate = 44100; // of the loopback device
};

class AudioSystem final : public ISystem {
public:
    static constexpr float SpeedOfSound = 343.3f;

    AudioSystem(Runtime& runtime, AudioSettings settings = {});
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Sources follow their objects once everything has moved for the frame (cameras included).
    int Order() const override { return 900; }
    void Render(float interpolation) override;

    // The output actually open (Off when the requested one failed).
    AudioOutput Output() const { return _output; }
    bool IsAudible() const { return _output != AudioOutput::Off; }
    AudioMixer& Mixer() { return _mixer; }
    AudioClipLibrary& Clips() { return _clips; }

    // Loopback only: mixes the next frames into interleaved stereo samples (two per frame).
    void RenderLoopback(std::span<float> interleavedStereo);
    std::size_t ActiveVoiceCount() const;
    // The listener in use (the last enabled), or none.
    AudioListener* ActiveListener() const { return _listeners.empty() ? nullptr : _listeners.back(); }

private:
    friend class AudioListener;
    friend class AudioSource;
    struct Backend;
    struct Tracked {
        AudioSource* source;
        Vector3 lastPosition;
        Vector3 velocity;
        bool hasPosition;
    };

    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void SetListener(AudioListener& listener, bool enabled);
    void StartVoice(AudioSource& source);
    void AttachVoice(AudioSource& source);
    void AttachMadeVoices();
    void ReleaseVoice(AudioSource& source);
    void PauseVoice(AudioSource& source, bool paused);
    void SeekVoice(AudioSource& source);
    void Advance(Tracked& tracked, double seconds, const Vector3& listenerVelocity);
    void Sync(Tracked& tracked, const Vector3& listenerVelocity);
    Tracked* Find(AudioSource& source);
    void ReadListener(float dt);

    Runtime* _runtime;
    AudioOutput _output = AudioOutput::Off;
    AudioMixer _mixer;
    AudioClipLibrary _clips;
    std::unique_ptr<Backend> _backend;
    std::vector<Tracked> _sources;
    std::vector<AudioListener*> _listeners; // last is in use
    Vector3 _listenerPosition{0, 0, 0};
    Quaternion _listenerRotation{1, 0, 0, 0};
    Vector3 _listenerVelocity{0, 0, 0};
    bool _listenerHasPosition = false;
};

} // namespace Engine
