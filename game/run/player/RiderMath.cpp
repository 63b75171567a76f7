/*
 * Vector and rotation helpers with no state of their own: SmoothDamp keeps its progress in the
 * caller's velocity, so the same variable must be passed on each step.
 */
#include "game/run/player/RiderMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Frostmere::RiderMath {

using Engine::Quaternion;
using Engine::Vector3;

Vector3 SafeNormalize(const Vector3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : Vector3(0);
}

// The denormal floor makes 0 and 0 equal, where the relative part alone would ask for 0 < 0.
bool Approximately(float a, float b) {
    return std::abs(b - a) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::denorm_min() * 8.0f);
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float deltaTime) {
    // Keeps omega finite when the smooth time is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x): smoothTime 0.2 and deltaTime 0.02 give x = 0.2 and e = 0.819.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 change = current - target;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    Vector3 output = target + (change + temp) * e;
    // No overshoot past the target.
    if (glm::dot(target - current, output - target) > 0) {
        output = target;
        // The output is already the target here, so the velocity becomes zero.
        velocity = (output - target) / std::max(deltaTime, 1e-6f);
    }
    return output;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    // q and -q are the same rotation, hence abs; the cap keeps acos in its domain.
    const float d = std::min(std::abs(glm::dot(from, to)), 1.0f);
    const float angle = 2.0f * std::acos(d) * Engine::Math::Rad2Deg;
    if (angle <= 1e-4f) return to;
    // With 90 degrees to go and a maximum of 30, this goes a third of the way.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

} // namespace Frostmere::RiderMath
