/*
 * Converts between a linear volume and a mixer parameter in decibels; immediate changes and fade
 * steps both go through Apply.
 */
#include "game/shell/audio/MixerGroup.h"

#include "engine/audio/AudioMixer.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Audio {

float MixerGroup::Volume() {
    if (_volume != -1) return _volume;
    float decibels = 0;
    _volume = (_mixer && _mixer->GetFloat(VolumeKey, decibels)) ? std::pow(10.0f, decibels / 20.0f) : 0.0f;
    return _volume;
}

void MixerGroup::SetVolume(float volume, float duration, float delay) {
    // Killed first so that two fades never write the same volume.
    _volumeTween.Kill();
    if (duration <= 0 || !_tweens) {
        Apply(volume);
        return;
    }
    _volumeTween =
        _tweens->To<float>([this] { return Volume(); }, [this](const float& v) { Apply(v); }, volume, duration).SetDelay(delay);
}

void MixerGroup::Apply(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    // The floor of 0.0001 avoids log10(0) and makes silence -80 dB; 0.5 gives about -6 dB.
    if (_mixer) _mixer->SetFloat(VolumeKey, 20.0f * std::log10(std::clamp(_volume, 0.0001f, 1.0f)));
}

} // namespace Frostmere::Audio
