#pragma once
// The engine's maths types: GLM, right-handed, y up, metres, radians.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
    static Color FromRgba8(unsigned rgba) {
        return {((rgba >> 24) & 255) / 255.0f, ((rgba >> 16) & 255) / 255.0f, ((rgba >> 8) & 255) / 255.0f,
                (rgba & 255) / 255.0f};
    }
    bool operator==(const Color&) const = default;
};

namespace Math {
inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;

inline const Vector3 Up{0, 1, 0};
inline const Vector3 Right{1, 0, 0};
// Forward is +z, as in the level files.
inline const Vector3 Forward{0, 0, 1};

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last).
Quaternion EulerDegrees(const Vector3& degrees);
Vector3 ToEulerDegrees(const Quaternion& q);
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);
} // namespace Math

} // namespace Engine
