#pragma once
// Triangles for mesh colliders, in the collider's local space. Shared, so that many props can use
// one mesh and Bullet can keep pointing at the arrays.
#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

struct CollisionMesh {
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices; // three per triangle

    std::size_t TriangleCount() const { return indices.size() / 3; }
    // Empty when the mesh is usable; otherwise why not.
    std::string Problem() const;
};

} // namespace Engine
