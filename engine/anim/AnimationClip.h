#pragma once
// Keyframed bone poses: one track a bone, named by its path under the animated object
// ("" for the object itself, "Hips/Spine" for a child of a child). Keys interpolate linearly
// (rotations spherically); a track may leave any of its channels out.
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

enum class WrapMode : std::uint8_t { Once, Loop, PingPong, ClampForever };

template <typename T>
struct Keyframe {
    float time;
    T value;
};

struct BoneTrack {
    std::string path;
    std::vector<Keyframe<Vector3>> position;
    std::vector<Keyframe<Quaternion>> rotation;
    std::vector<Keyframe<Vector3>> scale;
};

// A bone's local pose.
struct BonePose {
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1};
};

class AnimationClip {
public:
    AnimationClip(std::string name, float length, WrapMode wrap = WrapMode::Loop)
        : _name(std::move(name)), _length(length > 0 ? length : 0), _wrap(wrap) {}

    const std::string& Name() const { return _name; }
    float Length() const { return _length; }
    WrapMode Wrap() const { return _wrap; }
    bool IsLooping() const { return _wrap == WrapMode::Loop || _wrap == WrapMode::PingPong; }

    BoneTrack& AddTrack(std::string path);
    const std::vector<BoneTrack>& Tracks() const { return _tracks; }

    // The clip's own time for a play time, after wrapping.
    float WrapTime(float time) const;
    // Samples a track's channels at a (wrapped) clip time into pose; channels the track
    // does not have keep pose's values.
    static void Sample(const BoneTrack& track, float clipTime, BonePose& pose);

private:
    std::string _name;
    float _length;
    WrapMode _wrap;
    std::vector<BoneTrack> _tracks;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

} // namespace Engine
