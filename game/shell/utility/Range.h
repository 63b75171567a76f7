#pragma once
// Small value records for tunable ranges.
#include <algorithm>

namespace Engine {
class Random;
}

namespace Frostmere {

struct Range {
    float min = 0;
    float max = 0;
    Range() = default;
    Range(float minimum, float maximum) : min(minimum), max(maximum) {}
    // Uniform in [min, max].
    float GetRandom(Engine::Random& random) const;
    float GetLinear(float t) const { return min + (max - min) * t; }
};

struct MinMax {
    float m_Min = 0;
    float m_Max = 0;
    float min() const { return m_Min; }
    float max() const { return m_Max; }
    // A value above the maximum raises the maximum and leaves the old maximum as the minimum.
    void set_min(float v) {
        const float oldMax = m_Max;
        m_Min = std::min(v, oldMax);
        m_Max = std::max(oldMax, v);
    }
};

struct RangeLimited {
    float min = 0, max = 0, limitMin = 0, limitMax = 0;
    RangeLimited() = default;
    // Lower bounds are tested first, as the clamps have always worked.
    RangeLimited(float minimum, float maximum, float limitMinimum, float limitMaximum)
        : min(ClampLowerFirst(minimum, limitMinimum, limitMaximum)), max(ClampLowerFirst(maximum, minimum, limitMaximum)),
          limitMin(limitMinimum), limitMax(limitMaximum) {}

private:
    static float ClampLowerFirst(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
};

} // namespace Frostmere
