#pragma once
// Plays a clip from its object's position. Spatial blend 0 is a flat sound panned by the stereo
// pan; 1 is fully positional with linear roll-off from the minimum distance (full volume) to the
// maximum distance (silent). Playback state is kept here, on the audio clock, so it reads the
// same with or without a sound device.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

class AudioMixerGroup;
class AudioSystem;

class AudioSource final : public Component {
public:
    ~AudioSource() override;
    const char* TypeName() const override { return "AudioSource"; }

    const std::shared_ptr<AudioClip>& Clip() const { return _clip; }
    // Changing the clip stops the source.
    void SetClip(std::shared_ptr<AudioClip> clip);

    float Volume() const { return _volume; }
    void SetVolume(float volume);            // 0..1
    float Pitch() const { return _pitch; }
    void SetPitch(float pitch);              // 0.01..4
    bool Loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool play) { _playOnAwake = play; }
    float SpatialBlend() const { return _spatialBlend; }
    void SetSpatialBlend(float blend);       // 0 flat .. 1 positional
    float MinDistance() const { return _minDistance; }
    void SetMinDistance(float distance);
    float MaxDistance() const { return _maxDistance; }
    void SetMaxDistance(float distance);
    float DopplerLevel() const { return _dopplerLevel; }
    void SetDopplerLevel(float level);       // 0..5
    float StereoPan() const { return _stereoPan; }
    void SetStereoPan(float pan);            // -1 left .. 1 right
    int Priority() const { return _priority; }
    void SetPriority(int priority);          // 0 (highest) .. 256, kept for the game's culling
    AudioMixerGroup* OutputGroup() const { return _output; }
    void SetOutputGroup(AudioMixerGroup* group) { _output = group; }

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const { return _state == State::Playing; }
    bool IsPaused() const { return _state == State::Paused; }
    // Seconds into the clip. Set while stopped, the next Play starts there.
    float Time() const { return static_cast<float>(_time); }
    void SetTime(float seconds);

    // Names read from scene files, resolved against the audio system when the source wakes.
    void SetClipName(std::string name) { _clipName = std::move(name); }
    void SetOutputName(std::string name) { _outputName = std::move(name); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    enum class State { Stopped, Playing, Paused };

    AudioSystem* FindSystem() const;

    std::shared_ptr<AudioClip> _clip;
    std::string _clipName;
    std::string _outputName;
    float _volume = 1;
    float _pitch = 1;
    bool _loop = false;
    bool _playOnAwake = false;
    float _spatialBlend = 0;
    float _minDistance = 1;
    float _maxDistance = 500;
    float _dopplerLevel = 1;
    float _stereoPan = 0;
    int _priority = 128;
    AudioMixerGroup* _output = nullptr;

    State _state = State::Stopped;
    double _time = 0;
    std::int64_t _startFrame = -1;
    // Kept by the audio system.
    AudioSystem* _system = nullptr;
    int _voice = -1;
};

} // namespace Engine
