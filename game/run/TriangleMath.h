#pragma once
// Closest points on triangles and on triangle lists.
#include "engine/core/Math.h"

#include <cstdint>
#include <span>

namespace Frostmere {

class TriangleMath {
public:
    // By the triangle's Voronoi regions: vertices, then edges, then the interior.
    static Engine::Vector3 ClosestPointOnTriangle(const Engine::Vector3& p, const Engine::Vector3& a, const Engine::Vector3& b,
                                                  const Engine::Vector3& c);
    // The closest point over every triangle (three indices each); the first one on ties, and
    // the point itself when there is no triangle.
    static Engine::Vector3 ClosestPointOnMesh(const Engine::Vector3& p, std::span<const Engine::Vector3> vertices,
                                              std::span<const std::uint32_t> indices);
};

} // namespace Frostmere
