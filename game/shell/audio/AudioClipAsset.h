#pragma once
// One sound effect and its variations: clips to pick from, pitch and volume (fixed or random),
// spatial settings and the mixer group it is routed to.
#include "game/shell/utility/Range.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class AudioClip;
class Random;
} // namespace Engine

namespace Frostmere {

class AudioClipAsset {
public:
    using ClipPtr = std::shared_ptr<Engine::AudioClip>;

    struct Definition {
        std::string name;
        std::vector<ClipPtr> clips;
        bool randomizePitch = false;
        float pitch = 1;
        RangeLimited randomizedPitch{1, 1, -3, 3};
        bool randomizeVolume = false;
        float volume = 1;
        RangeLimited randomizedVolume{1, 1, 0, 1};
        float spatialBlend = 0;
        float stereoPan = 0;
        float dopplerLevel = 0;
        RangeLimited distance{10, 25, 0, 500};
        std::string outputGroup; // the mixer group's name
        bool applyTimeScale = true;
    };

    AudioClipAsset() = default;
    explicit AudioClipAsset(Definition definition) : _d(std::move(definition)) {}

    const std::string& Name() const { return _d.name; }
    const std::vector<ClipPtr>& Clips() const { return _d.clips; }
    // None without clips; with two or more, never the one picked last.
    ClipPtr PickClip(Engine::Random& random);
    // With time-scale following, p × clamp(p × timeScale, 0.5, 2).
    float Pitch(Engine::Random& random, float timeScale) const;
    float Volume(Engine::Random& random) const;
    float SpatialBlend() const { return _d.spatialBlend; }
    float StereoPan() const { return _d.stereoPan; }
    const RangeLimited& Distance() const { return _d.distance; }
    bool ApplyTimeScale() const { return _d.applyTimeScale; }
    float DopplerLevel() const { return _d.dopplerLevel; }
    const std::string& OutputGroup() const { return _d.outputGroup; }
    int PreviousIndex() const { return _previousIndex; }

private:
    Definition _d;
    int _previousIndex = -1;
};

} // namespace Frostmere
