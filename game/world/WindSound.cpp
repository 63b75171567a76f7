/*
 * Maps one value linearly to the volume and pitch of a looping audio source.
 */
#include "game/world/WindSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <cmath>

namespace Frostmere {

void WindSound::SetValue(float value) {
    // NaN and infinities become 0; a finite value is stored unclamped, and Value returns it that
    // way.
    _value = std::isfinite(value) ? value : 0.0f;
    Apply();
}

void WindSound::Start() {
    if (auto* source = GetGameObject().GetComponent<Engine::AudioSource>()) {
        source->SetLoop(true);
        if (!source->IsPlaying() && source->Clip()) source->Play();
    }
    Apply();
}

void WindSound::Apply() {
    auto* source = GetGameObject().GetComponent<Engine::AudioSource>();
    if (!source) return;
    const float t = Engine::Math::Clamp01(_value);
    // With the default ranges, 0.5 gives volume 0.5 and pitch 1.1.
    source->SetVolume(Engine::Math::Lerp(minVolume, maxVolume, t));
    source->SetPitch(Engine::Math::Lerp(minPitch, maxPitch, t));
}

} // namespace Frostmere
