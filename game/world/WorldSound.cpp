#include "game/world/WorldSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace Frostmere {

void AudioSourceSoundPlayer::Play(const WorldSoundAsset& sound) { Start(sound, nullptr, 0); }

void AudioSourceSoundPlayer::PlayAt(const WorldSoundAsset& sound, const Engine::Vector3& position, float minDistance) {
    Start(sound, &position, minDistance);
}

void AudioSourceSoundPlayer::Start(const WorldSoundAsset& sound, const Engine::Vector3* position, float minDistance) {
    auto* audio = _runtime->GetSystem<Engine::AudioSystem>();
    auto* scene = _runtime->Scenes().ActiveScene();
    if (!audio || !scene || !sound.IsSet()) return;
    auto clip = audio->Clips().Find(sound.clip);
    if (!clip) return;
    auto& object = scene->CreateObject("Sound " + sound.clip);
    if (position) object.GetTransform().SetPosition(*position);
    auto& source = object.AddComponent<Engine::AudioSource>();
    source.SetClip(clip);
    source.SetSpatialBlend(position ? 1.0f : 0.0f);
    source.SetMinDistance(minDistance);
    source.SetMaxDistance(std::max(sound.maxDistance, minDistance));
    source.Play();
    if (auto* tweens = _runtime->GetSystem<Engine::TweenManager>()) {
        Engine::Ref<Engine::GameObject> ref(&object);
        tweens->DelayedCall(clip->Length() + 0.1f, [ref] {
            if (auto* o = ref.Get()) Engine::Destroy(*o);
        });
    }
}

} // namespace Frostmere
