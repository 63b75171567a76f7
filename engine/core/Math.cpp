/*
 * Converts rotations between Euler angles in degrees, quaternions and a look direction, with
 * fallbacks for degenerate input.
 */
#include "engine/core/Math.h"

namespace Engine::Math {

Quaternion EulerDegrees(const Vector3& degrees) {
    const Vector3 r = degrees * Deg2Rad;
    const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    return qy * qx * qz;
}

Vector3 ToEulerDegrees(const Quaternion& q) {
    // Inverse of EulerDegrees (y * x * z order).
    const Matrix4 m = glm::mat4_cast(q);
    // Rounding can push the sine just past 1, where asin gives NaN.
    const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx), y = 0, z = 0;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near 90 degrees of x, y and z turn about one axis, so z stays 0 and y takes both: (90,
        // 30, 10) returns as (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return Vector3(x, y, z) * Rad2Deg;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return Quaternion(1, 0, 0, 0);
    const Vector3 f = forward / len;
    Vector3 r = glm::cross(up, f);
    // An up parallel to forward gives a zero cross product, so another axis stands in.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vector3(1, 0, 0);
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

} // namespace Engine::Math
