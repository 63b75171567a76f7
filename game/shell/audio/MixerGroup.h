#pragma once
// One mixer group of the audio configuration: the engine's group and the name of the exposed
// parameter that holds its volume in decibels, with a cached linear volume and a running fade.
#include "engine/tween/Tween.h"

#include <string>

namespace Engine {
class AudioMixer;
class AudioMixerGroup;
class TweenManager;
} // namespace Engine

namespace Frostmere::Audio {

class MixerGroup {
public:
    MixerGroup() = default;
    MixerGroup(Engine::AudioMixerGroup* group, std::string volumeKey) : _group(group), VolumeKey(std::move(volumeKey)) {}
    MixerGroup(const MixerGroup&) = default;
    MixerGroup& operator=(const MixerGroup&) = default;
    // A fade must not outlive the group it writes to.
    ~MixerGroup() { _volumeTween.Kill(); }

    // The mixer whose parameter it reads and writes, and the tweens its fades run on.
    void Bind(Engine::AudioMixer* mixer, Engine::TweenManager* tweens) {
        _mixer = mixer;
        _tweens = tweens;
    }

    Engine::AudioMixerGroup* Group() const { return _group; }
    operator Engine::AudioMixerGroup*() const { return _group; } // NOLINT: a group stands for its engine group

    // The cached volume, read from the parameter the first time; an unreadable parameter is 0.
    float Volume();
    void SetCachedVolume(float volume) { _volume = volume; }
    // Stops the running fade; applies at once, or fades in game time after the delay.
    void SetVolume(float volume, float duration = 0, float delay = 0);
    bool IsFading() const { return _volumeTween.IsActive(); }

private:
    void Apply(float volume);

    Engine::AudioMixerGroup* _group = nullptr;
    Engine::AudioMixer* _mixer = nullptr;
    Engine::TweenManager* _tweens = nullptr;
    float _volume = -1;
    Engine::Tween _volumeTween;

public:
    std::string VolumeKey = "master_volume";
};

} // namespace Frostmere::Audio
