#pragma once
// Sounds of the world effects: a clip by name with its own reach, and the player that plays
// them flat or at a position. The engine's audio sources do the playing unless a scope hands
// the effects another player (the audio front end).
#include "engine/core/Math.h"

#include <string>

namespace Engine {
class Runtime;
}

namespace Frostmere {

struct WorldSoundAsset {
    std::string clip;          // a clip name of the audio system
    float maxDistance = 500;   // silent beyond, when positional
    bool IsSet() const { return !clip.empty(); }
};

class IWorldSoundPlayer {
public:
    virtual ~IWorldSoundPlayer() = default;
    virtual void Play(const WorldSoundAsset& sound) = 0;
    virtual void PlayAt(const WorldSoundAsset& sound, const Engine::Vector3& position, float minDistance) = 0;
};

// One-shot audio sources that remove themselves when the clip has played.
class AudioSourceSoundPlayer final : public IWorldSoundPlayer {
public:
    explicit AudioSourceSoundPlayer(Engine::Runtime& runtime) : _runtime(&runtime) {}
    void Play(const WorldSoundAsset& sound) override;
    void PlayAt(const WorldSoundAsset& sound, const Engine::Vector3& position, float minDistance) override;

private:
    void Start(const WorldSoundAsset& sound, const Engine::Vector3* position, float minDistance);
    Engine::Runtime* _runtime;
};

} // namespace Frostmere
