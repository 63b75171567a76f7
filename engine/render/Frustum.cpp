/*
 * Extracts six inward-facing planes from a view-projection matrix and tests boxes and points
 * against them.
 */
#include "engine/render/Frustum.h"

namespace Engine {

Frustum::Frustum(const Matrix4& m) {
    // glm indexes columns, so the transpose makes t[i] the matrix's row i.
    const Matrix4 t = glm::transpose(m);
    _planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& p : _planes) {
        const float len = glm::length(Vector3(p));
        if (len > 0) p /= len;
    }
}

bool Frustum::Intersects(const Bounds& box) const {
    const Vector3 c = box.Center(), e = box.Extents();
    for (const auto& p : _planes) {
        const Vector3 n(p);
        // The box's reach along the normal: extents (1, 2, 3) against normal (1, 0, 0) give 1, so
        // a centre more than 1 behind the plane is out.
        const float r = std::abs(n.x) * e.x + std::abs(n.y) * e.y + std::abs(n.z) * e.z;
        if (glm::dot(n, c) + p.w < -r) return false;
    }
    return true;
}

bool Frustum::Contains(const Vector3& point) const {
    for (const auto& p : _planes)
        if (glm::dot(Vector3(p), point) + p.w < 0) return false;
    return true;
}

} // namespace Engine
