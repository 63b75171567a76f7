/*
 * Forwards world sounds to the audio front end and builds sound assets from clip names, so effects
 * can be named in scene files.
 */
#include "game/world/WorldSound.h"

#include "game/shell/audio/AudioExtension.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"

#include <algorithm>

namespace Frostmere {

void AudioFrontEndSoundPlayer::Play(AudioClipAsset& sound) { AudioExtension::Play(&sound); }

void AudioFrontEndSoundPlayer::PlayAt(AudioClipAsset& sound, const Engine::Vector3& position, float minDistance) {
    AudioExtension::Play(&sound, position, -1, minDistance);
}

SoundAsset MakeSoundAsset(Engine::Runtime& runtime, const std::string& clip, float maxDistance) {
    auto* audio = runtime.GetSystem<Engine::AudioSystem>();
    // An empty name also gives null, so callers must test the result before playing it.
    if (!audio || clip.empty()) return nullptr;
    auto found = audio->Clips().Find(clip);
    if (!found) return nullptr;
    AudioClipAsset::Definition definition;
    definition.name = clip;
    definition.clips.push_back(std::move(found));
    definition.spatialBlend = 1;
    maxDistance = std::max(maxDistance, 0.0f);
    // A maximum of 10 passes 10, 10 and 500 as its distances; a maximum of 600 passes 25, 600 and
    // 600. The clamps keep the three in ascending order.
    definition.distance = RangeLimited(std::min(25.0f, maxDistance), maxDistance, 0, std::max(500.0f, maxDistance));
    return std::make_shared<AudioClipAsset>(std::move(definition));
}

} // namespace Frostmere
