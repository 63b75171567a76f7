/*
 * Turns a camera's pose and lens fields into view and projection matrices, and keeps it registered
 * with the Renderer while enabled.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace Engine {

Matrix4 CameraViewMatrix(const Vector3& position, const Quaternion& rotation) {
    const Matrix4 world = glm::translate(Matrix4(1), position) * glm::mat4_cast(rotation);
    // The inverse brings world points into camera space, then z is negated: a point 5 units ahead,
    // at z = 5, ends at z = -5.
    return glm::scale(Matrix4(1), Vector3(1, 1, -1)) * glm::inverse(world);
}

Matrix4 Camera::ViewMatrix() const {
    const auto& t = GetTransform();
    return CameraViewMatrix(t.Position(), t.Rotation());
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
    // The planes are kept apart so that the projection never divides by zero: near 0.3 with far 0
    // gives far 0.301.
    const float n = std::max(nearClipPlane, 1e-4f);
    const float f = std::max(farClipPlane, n + 1e-3f);
    aspect = std::max(aspect, 1e-4f);
    if (orthographic) {
        const float h = orthographicSize;
        return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
    }
    return glm::perspective(std::clamp(fieldOfView, 1.0f, 179.0f) * Math::Deg2Rad, aspect, n, f);
}

void Camera::OnEnable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Register(*this);
}
void Camera::OnDisable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Unregister(*this);
}

} // namespace Engine
