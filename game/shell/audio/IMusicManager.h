#pragma once
#include <memory>

namespace Engine {
class AudioClip;
}

namespace Frostmere::Audio {

class IMusicManager {
public:
    virtual ~IMusicManager() = default;
    // None means the default track.
    virtual void SetTrack(std::shared_ptr<Engine::AudioClip> clip) = 0;
    virtual void PlayDefaultTrack() = 0;
};

} // namespace Frostmere::Audio
