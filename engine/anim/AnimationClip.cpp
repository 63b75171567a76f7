/*
 * Turns a play time into a time within the clip, and blends the two keys around that time into a
 * bone's pose. WrapTime comes first and its result goes to Sample, which does no wrapping itself.
 * Callers fill the pose beforehand, because a channel without keys leaves its part untouched.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

template <typename T, typename Mix>
bool SampleKeys(const std::vector<Keyframe<T>>& keys, float t, T& out, Mix mix) {
    if (keys.empty()) return false;
    if (t <= keys.front().time) {
        out = keys.front().value;
        return true;
    }
    if (t >= keys.back().time) {
        out = keys.back().value;
        return true;
    }
    // Keys must be sorted by time. The two returns above leave t strictly inside the range, so
    // next is never the first key or the end. With keys at 0, 1 and 3 and t = 1.5, next is 3, prev
    // is 1 and the factor is 0.25.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float time, const Keyframe<T>& k) { return time < k.time; });
    const auto prev = next - 1;
    const float span = next->time - prev->time;
    out = mix(prev->value, next->value, span > 0 ? (t - prev->time) / span : 1.0f);
    return true;
}

} // namespace

BoneTrack& AnimationClip::AddTrack(std::string path) {
    // The returned reference holds only until another track is added, which may move the vector's
    // elements.
    _tracks.push_back(BoneTrack{std::move(path), {}, {}, {}});
    return _tracks.back();
}

float AnimationClip::WrapTime(float time) const {
    // A zero length would make fmod return NaN, so such clips stay at 0.
    if (_length <= 0 || !std::isfinite(time)) return 0;
    switch (_wrap) {
    case WrapMode::Loop: {
        // fmod keeps the sign of its input: with length 2, a time of -0.5 stays -0.5 and is
        // shifted to 1.5.
        const float t = std::fmod(time, _length);
        return t < 0 ? t + _length : t;
    }
    case WrapMode::PingPong: {
        // One period is there and back: with length 2, time 3 is past the end and reads as 4 - 3 =
        // 1.
        float t = std::fmod(std::abs(time), 2 * _length);
        return t > _length ? 2 * _length - t : t;
    }
    case WrapMode::Once:
    case WrapMode::ClampForever: return std::clamp(time, 0.0f, _length);
    }
    return 0;
}

void AnimationClip::Sample(const BoneTrack& track, float t, BonePose& pose) {
    SampleKeys(track.position, t, pose.position, [](const Vector3& a, const Vector3& b, float k) { return glm::mix(a, b, k); });
    SampleKeys(track.rotation, t, pose.rotation,
               [](const Quaternion& a, const Quaternion& b, float k) { return glm::slerp(a, b, k); });
    SampleKeys(track.scale, t, pose.scale, [](const Vector3& a, const Vector3& b, float k) { return glm::mix(a, b, k); });
}

} // namespace Engine
