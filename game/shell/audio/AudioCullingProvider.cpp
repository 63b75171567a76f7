/*
 * Registers the neighbouring audio source with the culling system in Start and takes it out in
 * OnDestroy, provided the source loops, plays on awake and has a clip; without a system it does
 * nothing.
 */
#include "game/shell/audio/AudioCullingProvider.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "game/shell/audio/AudioCullingSystem.h"

namespace Frostmere::Runtime::Core::Audio {

void AudioCullingProvider::Inject(Engine::Container& container) {
    // Optional: outside the game scene (a level or prefab on its own) the source simply plays.
    Construct(container.TryResolve<AudioCullingSystem>());
}

void AudioCullingProvider::Awake() { _audioSource = GetGameObject().GetComponent<Engine::AudioSource>(); }

bool AudioCullingProvider::IsValid() const {
    return _audioSource && _audioSource->Loop() && _audioSource->PlayOnAwake() && _audioSource->Clip();
}

void AudioCullingProvider::Start() {
    if (IsValid() && _cullingSystem) _cullingSystem->Register(*_audioSource);
}

void AudioCullingProvider::OnDestroy() {
    // The system may be gone by now, so IsAlive looks its address up in the live list, without
    // reading through the pointer, before Unregister is called.
    if (IsValid() && AudioCullingSystem::IsAlive(_cullingSystem)) _cullingSystem->Unregister(*_audioSource);
}

} // namespace Frostmere::Runtime::Core::Audio
