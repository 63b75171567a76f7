/*
 * An axis-aligned box stored as two corners, with centre and extents derived on demand. The
 * factories don't sort their input: if min exceeds max on an axis, Contains rejects every point.
 */
#pragma once
// An axis-aligned box, shared by rendering (culling) and physics (collider bounds).
#include "engine/core/Math.h"

namespace Engine {

struct Bounds {
    // The default is a point at the origin, not an empty box, so growing it with Encapsulate keeps
    // the origin inside.
    Vector3 min{0, 0, 0};
    Vector3 max{0, 0, 0};

    static Bounds FromMinMax(const Vector3& lo, const Vector3& hi) { return {lo, hi}; }
    static Bounds FromCenterExtents(const Vector3& center, const Vector3& extents) {
        return {center - extents, center + extents};
    }

    Vector3 Min() const { return min; }
    Vector3 Max() const { return max; }
    Vector3 Center() const { return (min + max) * 0.5f; }
    Vector3 Extents() const { return (max - min) * 0.5f; }
    Vector3 Size() const { return max - min; }
    bool Contains(const Vector3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    void Encapsulate(const Vector3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    // The box around this one after an affine transform.
    Bounds Transformed(const Matrix4& m) const {
        const Vector3 c = Vector3(m * Vector4(Center(), 1));
        const Vector3 e = Extents();
        Vector3 r(0);
        // Absolute values add up the furthest reach of the rotated corners along axis i. Extents
        // (2, 1, 1) turned 45 degrees about z become about (2.12, 2.12, 1).
        for (int i = 0; i < 3; ++i) r[i] = std::abs(m[0][i]) * e.x + std::abs(m[1][i]) * e.y + std::abs(m[2][i]) * e.z;
        return {c - r, c + r};
    }
};

} // namespace Engine
