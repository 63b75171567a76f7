#pragma once
// Sounds of the finish effects: sound assets of the audio front end, played flat or at a
// position. A scope can hand the effects another player (tests record the calls).
#include "game/shell/audio/AudioClipAsset.h"

#include "engine/core/Math.h"

#include <memory>
#include <string>

namespace Engine {
class Runtime;
}

namespace Frostmere {

using SoundAsset = std::shared_ptr<AudioClipAsset>;

class IWorldSoundPlayer {
public:
    virtual ~IWorldSoundPlayer() = default;
    virtual void Play(AudioClipAsset& sound) = 0;
    // With the asset's own maximum distance.
    virtual void PlayAt(AudioClipAsset& sound, const Engine::Vector3& position, float minDistance) = 0;
};

// Through the audio front end's pooled players.
class AudioFrontEndSoundPlayer final : public IWorldSoundPlayer {
public:
    void Play(AudioClipAsset& sound) override;
    void PlayAt(AudioClipAsset& sound, const Engine::Vector3& position, float minDistance) override;
};

// A sound asset over one clip of the audio system's library, for sounds that scene files name;
// none when the clip is unknown or there is no audio.
SoundAsset MakeSoundAsset(Engine::Runtime& runtime, const std::string& clip, float maxDistance);

} // namespace Frostmere
