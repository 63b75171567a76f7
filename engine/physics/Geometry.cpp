/*
 * Pure functions that find the nearest point on a triangle and sample a height grid; they keep no
 * state.
 */
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>

namespace Engine::Geometry {

Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vector3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // Nearest to edge ab. With a (0,0,0), b (1,0,0), c (0,1,0) and p (0.5,-1,0), d1 is 0.5 and d3
    // is -0.5, so the result is halfway along ab.
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // No corner or edge claimed p, so it projects inside; the three areas become barycentric
    // weights.
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

float HeightfieldHeight(const std::vector<float>& heights, int resolution, const Vector3& size, float x, float z) {
    if (resolution < 2 || heights.size() < static_cast<std::size_t>(resolution) * resolution) return 0;
    const float cells = static_cast<float>(resolution - 1);
    const float gx = std::clamp(size.x > 0 ? x / size.x * cells : 0.0f, 0.0f, cells);
    const float gz = std::clamp(size.z > 0 ? z / size.z * cells : 0.0f, 0.0f, cells);
    // Stopping at the last cell keeps ix + 1 in the grid. At resolution 3 the far edge has gx 2,
    // giving ix 1 and fx 1.
    const int ix = std::min(static_cast<int>(gx), resolution - 2);
    const int iz = std::min(static_cast<int>(gz), resolution - 2);
    const float fx = gx - static_cast<float>(ix), fz = gz - static_cast<float>(iz);
    const auto at = [&](int i, int j) { return heights[static_cast<std::size_t>(j) * resolution + i]; };
    const float h00 = at(ix, iz), h10 = at(ix + 1, iz), h01 = at(ix, iz + 1), h11 = at(ix + 1, iz + 1);
    // Each side of the diagonal extends a plane from its own corner, h00 or h11. Both give the
    // same height where fx + fz is 1.
    const float h = fx + fz <= 1 ? h00 + (h10 - h00) * fx + (h01 - h00) * fz
                                 : h11 + (h01 - h11) * (1 - fx) + (h10 - h11) * (1 - fz);
    return h * size.y;
}

} // namespace Engine::Geometry
