#pragma once
// The mixer: a master group with music, sound-effect and ambient groups under it. Each group's
// volume is an exposed parameter in decibels ("MusicVolume" and so on); -80 dB is silence.
#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class AudioMixerGroup {
public:
    AudioMixerGroup(std::string name, std::string parameter, AudioMixerGroup* parent)
        : _name(std::move(name)), _parameter(std::move(parameter)), _parent(parent) {}

    const std::string& Name() const { return _name; }
    const std::string& VolumeParameter() const { return _parameter; }
    AudioMixerGroup* Parent() const { return _parent; }
    float Decibels() const { return _decibels; }
    // This group's gain times its parents'.
    float EffectiveGain() const;

private:
    friend class AudioMixer;
    std::string _name;
    std::string _parameter;
    AudioMixerGroup* _parent;
    float _decibels = 0;
};

class AudioMixer {
public:
    static constexpr float SilenceDecibels = -80.0f;
    static constexpr float MaxDecibels = 20.0f;

    AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    AudioMixerGroup& Master() { return *_groups[0]; }
    AudioMixerGroup& Music() { return *_groups[1]; }
    AudioMixerGroup& Sfx() { return *_groups[2]; }
    AudioMixerGroup& Ambient() { return *_groups[3]; }
    // "Master", "Music", "SFX" or "Ambient"; nothing for another name.
    AudioMixerGroup* FindGroup(std::string_view name) const;

    // Exposed parameters. False for an unknown name or a value that is not a number; values are
    // clamped to -80..20 dB.
    bool SetFloat(std::string_view parameter, float decibels);
    bool GetFloat(std::string_view parameter, float& decibels) const;

    // 0 dB is 1; every volume at or below 0.0001 is -80 dB, and -80 dB or less is silence (0).
    static float LinearToDecibels(float linear);
    static float DecibelsToLinear(float decibels);

private:
    std::array<std::unique_ptr<AudioMixerGroup>, 4> _groups;
};

} // namespace Engine
