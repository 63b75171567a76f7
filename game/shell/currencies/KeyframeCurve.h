#pragma once
// A curve through keys with in and out tangents, cubic Hermite between keys and constant outside.
#include <vector>

namespace Frostmere {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class KeyframeCurve {
public:
    KeyframeCurve() = default;
    explicit KeyframeCurve(std::vector<Keyframe> keys);
    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return _keys; }

private:
    std::vector<Keyframe> _keys;
};

} // namespace Frostmere
