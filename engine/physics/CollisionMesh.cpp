/*
 * Checks a mesh in stages and returns the first reason it cannot be used, or an empty string.
 */
#include "engine/physics/CollisionMesh.h"

#include <fmt/format.h>

namespace Engine {

std::string CollisionMesh::Problem() const {
    if (vertices.size() < 3) return "it has fewer than three vertices";
    if (indices.size() < 3 || indices.size() % 3 != 0) return "its index count is not a positive multiple of three";
    for (const auto& v : vertices)
        if (!Math::IsFinite(v)) return "it has a vertex that is not a finite number";
    std::size_t usable = 0;
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        const auto a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Must come before the area test, which indexes the vertices with these values.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size())
            return fmt::format("triangle {} names a vertex beyond the {} there are", i / 3, vertices.size());
        // Zero-area triangles are tolerated as long as one real triangle remains.
        if (glm::length(glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a])) > 1e-12f) ++usable;
    }
    if (usable == 0) return "every triangle has zero area";
    return {};
}

} // namespace Engine
