/*
 * Sorts the keys once on construction, so that Evaluate can find the pair around a time by binary
 * search and blend between them.
 */
#include "game/shell/currencies/KeyframeCurve.h"

#include <algorithm>

namespace Frostmere {

KeyframeCurve::KeyframeCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
    std::sort(_keys.begin(), _keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float KeyframeCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0;
    if (time <= _keys.front().time) return _keys.front().value;
    if (time >= _keys.back().time) return _keys.back().value;
    // The time lies strictly between the first and last key here, so both neighbours exist.
    auto next = std::upper_bound(_keys.begin(), _keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per unit of time, so dt scales them to the length of the segment.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * dt * b.inTangent;
}

} // namespace Frostmere
