/*
 * Chooses the clip, pitch and volume for one playing of a sound, fixed or drawn from a range, and
 * remembers the last clip so that repeats are avoided.
 */
#include "game/shell/audio/AudioClipAsset.h"

#include "engine/core/Random.h"
#include "game/shell/audio/AudioExtension.h"

#include <algorithm>

namespace Frostmere {
namespace {

float Uniform(Engine::Random& random, const RangeLimited& range) {
    // An empty or reversed range gives its minimum without drawing.
    return range.max <= range.min ? range.min : random.Range(range.min, range.max);
}

} // namespace

AudioClipAsset::ClipPtr AudioClipAsset::PickClip(Engine::Random& random) {
    if (_d.clips.empty()) return nullptr;
    if (_d.clips.size() == 1) return _d.clips[0];
    int index = -1;
    auto clip = AudioExtension::Random(_d.clips, index, _previousIndex, random);
    _previousIndex = index;
    return clip;
}

float AudioClipAsset::Pitch(Engine::Random& random, float timeScale) const {
    const float p = _d.randomizePitch ? Uniform(random, _d.randomizedPitch) : _d.pitch;
    if (!_d.applyTimeScale) return p;
    // With p = 1 and a time scale of 0.25 the factor is clamped to 0.5, so the pitch halves and
    // drops no further.
    return p * std::clamp(p * timeScale, 0.5f, 2.0f);
}

float AudioClipAsset::Volume(Engine::Random& random) const {
    return _d.randomizeVolume ? Uniform(random, _d.randomizedVolume) : _d.volume;
}

} // namespace Frostmere
