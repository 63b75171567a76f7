/*
 * Wraps the manager's one-shot playback with optional overrides for volume, pitch and world
 * placement, and holds the random clip choice that sound assets use. The manager first applies the
 * asset's own values, then the overrides are written over them on the returned source.
 */
#include "game/shell/audio/AudioExtension.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/shell/audio/AudioClipAsset.h"
#include "game/shell/audio/AudioManager.h"

namespace Frostmere {

void AudioExtension::Play(AudioClipAsset* clip, Engine::AudioSource*& source, float volume, float pitch) {
    // Cleared before any early return, so the caller never keeps a pointer from an earlier sound.
    source = nullptr;
    if (!clip) return;
    source = AudioManager::Play(clip);
    if (!source) return;
    // Because -1 means "keep", a pitch of exactly -1 can't be requested through this call.
    if (pitch != -1) source->SetPitch(pitch);
    if (volume != -1) source->SetVolume(volume);
}

void AudioExtension::Play(AudioClipAsset* clip, float volume, float pitch) {
    Engine::AudioSource* source = nullptr;
    Play(clip, source, volume, pitch);
}

Engine::AudioSource* AudioExtension::Play(AudioClipAsset* clip, const Engine::Vector3& position, float distance,
                                          float minDistance, float volume, float pitch) {
    if (!clip) return nullptr;
    Engine::AudioSource* source = nullptr;
    Play(clip, source, volume, pitch);
    if (!source) return nullptr;
    source->GetTransform().SetPosition(position);
    // Full spatial blend replaces the asset's own value; a positional call is fully spatial even
    // for an asset set up as flat.
    source->SetSpatialBlend(1);
    source->SetMaxDistance(distance < 0 ? clip->Distance().max : distance);
    source->SetMinDistance(minDistance < 0 ? clip->Distance().min : minDistance);
    source->SetDopplerLevel(clip->DopplerLevel());
    return source;
}

std::shared_ptr<Engine::AudioClip> AudioExtension::Random(const std::vector<std::shared_ptr<Engine::AudioClip>>& clips,
                                                          int& index, int previousIndex, Engine::Random& random) {
    if (clips.empty()) {
        index = -1;
        return nullptr;
    }
    const int n = static_cast<int>(clips.size());
    if (n == 1) {
        index = 0;
        return clips[0];
    }
    int r = random.Range(0, n);
    // A repeat moves on to the next clip and wraps at the end: with 3 clips and previous index 2,
    // drawing 2 gives 3, then 0. A previous index of -1 matches no draw, so the first pick is
    // unrestricted.
    if (r == previousIndex) ++r;
    if (r >= n) r = 0;
    index = r;
    return clips[static_cast<std::size_t>(r)];
}

} // namespace Frostmere
