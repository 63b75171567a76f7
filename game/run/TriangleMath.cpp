/*
 * Finds the point nearest to a given one on a triangle or an indexed mesh, by testing the mesh's
 * triangles one after another.
 */
#include "game/run/TriangleMath.h"

#include "engine/physics/Geometry.h"

#include <limits>

namespace Frostmere {

using Engine::Vector3;

Vector3 TriangleMath::ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    return Engine::Geometry::ClosestPointOnTriangle(p, a, b, c);
}

Vector3 TriangleMath::ClosestPointOnMesh(const Vector3& p, std::span<const Vector3> vertices,
                                         std::span<const std::uint32_t> indices) {
    Vector3 best = p;
    float bestDistance = std::numeric_limits<float>::infinity();
    // Leftover indices are ignored: with seven, i takes 0 and 3 only.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        // A triangle that points past the vertices is skipped whole.
        if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() || indices[i + 2] >= vertices.size()) continue;
        const Vector3 q = ClosestPointOnTriangle(p, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
        const Vector3 d = q - p;
        // Squared distances order the same way, so no root is needed.
        const float distance = glm::dot(d, d);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = q;
        }
    }
    return best;
}

} // namespace Frostmere
