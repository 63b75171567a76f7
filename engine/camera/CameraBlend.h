#pragma once
// How the brain moves from one virtual camera to the next: a cut, or a timed blend whose
// weight follows a curve over the blend time. Pure maths, so blends are testable on their own.
#include "engine/core/Math.h"

#include <cstdint>
#include <functional>

namespace Engine {

enum class CameraBlendStyle : std::uint8_t { Cut, EaseInOut, EaseIn, EaseOut, HardIn, HardOut, Linear, Custom };

struct CameraBlendDefinition {
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    float time = 2;  // seconds
    // Weight over normalised time for Custom; clamped to 0…1.
    std::function<float(float)> curve;

    static CameraBlendDefinition Cut() { return {CameraBlendStyle::Cut, 0, {}}; }
    bool IsCut() const { return style == CameraBlendStyle::Cut || time <= 0; }
    // Weight of the incoming camera after elapsed seconds: 0 at the start, 1 when done.
    float Weight(float elapsed) const;
};

// What a virtual camera asks of the real one.
struct CameraState {
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

} // namespace Engine
