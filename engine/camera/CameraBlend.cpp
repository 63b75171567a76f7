/*
 * Turns elapsed seconds into a blend weight and mixes two camera states by such a weight. Both
 * functions keep no state, so the caller holds the clock and the starting pose.
 */
#include "engine/camera/CameraBlend.h"

#include <algorithm>

namespace Engine {

float CameraBlendDefinition::Weight(float elapsed) const {
    if (IsCut()) return 1;
    // IsCut has caught times of zero or less, so this never divides by zero. With time 2, elapsed
    // 0.5 gives t = 0.25, which EaseInOut turns into 0.0625 * 2.5, about 0.156.
    const float t = Math::Clamp01(elapsed / time);
    switch (style) {
    case CameraBlendStyle::Cut: return 1;
    case CameraBlendStyle::Linear: return t;
    case CameraBlendStyle::EaseInOut: return t * t * (3 - 2 * t);
    case CameraBlendStyle::EaseIn: return t * t;
    case CameraBlendStyle::EaseOut: return 1 - (1 - t) * (1 - t);
    case CameraBlendStyle::HardIn: return t * t * t;
    case CameraBlendStyle::HardOut: return 1 - (1 - t) * (1 - t) * (1 - t);
    case CameraBlendStyle::Custom: {
        if (!curve) return t;
        if (t >= 1) return 1;  // a blend always ends on its target, whatever the curve
        const float w = curve(t);
        // A NaN or infinite curve result becomes the linear weight, so it can't spread into the
        // pose.
        return std::isfinite(w) ? Math::Clamp01(w) : t;
    }
    }
    return t;
}

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
    CameraState s;
    s.position = glm::mix(a.position, b.position, t);
    s.rotation = glm::slerp(a.rotation, b.rotation, t);
    s.fieldOfView = Math::Lerp(a.fieldOfView, b.fieldOfView, t);
    s.nearClipPlane = Math::Lerp(a.nearClipPlane, b.nearClipPlane, t);
    s.farClipPlane = Math::Lerp(a.farClipPlane, b.farClipPlane, t);
    return s;
}

} // namespace Engine
