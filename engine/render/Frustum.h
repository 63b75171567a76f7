#pragma once
// View frustum planes taken from a view-projection matrix, for culling boxes.
#include "engine/render/Mesh.h"

#include <array>

namespace Engine {

class Frustum {
public:
    Frustum() = default;
    explicit Frustum(const Matrix4& viewProjection);
    // True when any part of the box may be inside (boxes near corners can pass; never the
    // other way round).
    bool Intersects(const Bounds& box) const;
    bool Contains(const Vector3& point) const;

private:
    std::array<Vector4, 6> _planes{};
};

} // namespace Engine
