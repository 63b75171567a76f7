/*
 * Holds four fixed groups, with three of them parented to the first, and turns their decibel
 * settings into linear gain. Parameters are found by a name separate from the group's own, and a
 * gain is worked out on request by walking up the parents, so a change to the master reaches every
 * group at once.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float AudioMixerGroup::EffectiveGain() const {
    float gain = 1;
    // Gains multiply up the chain: a group at -20 dB under a master at -20 dB gives 0.1 * 0.1 =
    // 0.01. One silent group makes the product 0.
    for (const AudioMixerGroup* g = this; g; g = g->_parent) gain *= AudioMixer::DecibelsToLinear(g->_decibels);
    return gain;
}

AudioMixer::AudioMixer() {
    _groups[0] = std::make_unique<AudioMixerGroup>("Master", "MasterVolume", nullptr);
    _groups[1] = std::make_unique<AudioMixerGroup>("Music", "MusicVolume", _groups[0].get());
    _groups[2] = std::make_unique<AudioMixerGroup>("SFX", "SFXVolume", _groups[0].get());
    _groups[3] = std::make_unique<AudioMixerGroup>("Ambient", "AmbientVolume", _groups[0].get());
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (auto& g : _groups)
        if (g->Name() == name) return g.get();
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    for (auto& g : _groups) {
        if (g->VolumeParameter() != parameter) continue;
        if (!std::isfinite(decibels)) {
            Log::WarningOnce(fmt::format("mixer-nan:{}", parameter), "[Audio] Ignored a volume of {} dB for {}", decibels,
                             parameter);
            return false;
        }
        // Clamping keeps the stored value within what DecibelsToLinear accepts.
        g->_decibels = std::clamp(decibels, SilenceDecibels, MaxDecibels);
        return true;
    }
    return false;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    for (auto& g : _groups)
        if (g->VolumeParameter() == parameter) {
            decibels = g->_decibels;
            return true;
        }
    return false;
}

float AudioMixer::LinearToDecibels(float linear) {
    if (!(linear > 0.0001f)) return SilenceDecibels; // also NaN
    // Half volume gives about -6 dB. Input above 1 is capped, so this never returns a boost.
    return 20.0f * std::log10(std::min(linear, 1.0f));
}

float AudioMixer::DecibelsToLinear(float decibels) {
    if (!(decibels > SilenceDecibels)) return 0.0f;
    return std::pow(10.0f, std::min(decibels, MaxDecibels) / 20.0f);
}

} // namespace Engine
