/*
 * Maps one value, clamped to 0 to 1, linearly onto the source's pitch and volume ranges; a value
 * set before Awake reaches no source, and Awake replaces it with InitialValue.
 */
#include "game/shell/audio/AdaptiveSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

#include <algorithm>

namespace Frostmere {

void AdaptiveSound::Awake() {
    _audioSource = GetGameObject().GetComponent<Engine::AudioSource>();
    SetValue(InitialValue);
}

void AdaptiveSound::SetValue(float value) {
    _value = std::clamp(value, 0.0f, 1.0f);
    if (!_audioSource) return;
    _audioSource->SetPitch(PitchRange.min() + _value * (PitchRange.max() - PitchRange.min()));
    _audioSource->SetVolume(VolumeRange.min() + _value * (VolumeRange.max() - VolumeRange.min()));
}

// Silences the source at once whatever the current value is; the next SetValue raises it again
// from the new minimum.
void AdaptiveSound::SetMinVolumeZero() {
    VolumeRange.set_min(0);
    if (_audioSource) _audioSource->SetVolume(0);
}

} // namespace Frostmere
