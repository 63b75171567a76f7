#pragma once
// The calls gameplay, world and interface code use to play a sound, flat or at a world position.
// A missing asset plays nothing and returns none, without a log line.
#include "engine/core/Math.h"

#include <memory>
#include <vector>

namespace Engine {
class AudioClip;
class AudioSource;
class Random;
} // namespace Engine

namespace Frostmere {

class AudioClipAsset;

class AudioExtension {
public:
    // volume and pitch of -1 keep the asset's.
    static void Play(AudioClipAsset* clip, float volume = -1, float pitch = -1);
    static void Play(AudioClipAsset* clip, Engine::AudioSource*& source, float volume = -1, float pitch = -1);
    // Positional: distances below 0 keep the asset's.
    static Engine::AudioSource* Play(AudioClipAsset* clip, const Engine::Vector3& position, float distance = -1,
                                     float minDistance = -1, float volume = -1, float pitch = -1);

    // A clip other than the previous one when there are two or more.
    static std::shared_ptr<Engine::AudioClip> Random(const std::vector<std::shared_ptr<Engine::AudioClip>>& clips, int& index,
                                                     int previousIndex, Engine::Random& random);
};

} // namespace Frostmere
