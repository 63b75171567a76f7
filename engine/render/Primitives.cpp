/*
 * Builds each primitive as vertices and index triples on a fresh Mesh. Round shapes describe a
 * profile that Revolve sweeps around the y axis, with Cap closing flat ends; Box and Plane lay out
 * their own quads. Triangles may be added in either winding, because OrientOutward then turns them
 * to face away from a chosen point. Finish applies the mesh last, once vertices and indices are
 * final. Segment, ring and subdivision counts are raised to a workable minimum first, since they
 * serve as divisors.
 */
#include "engine/render/Primitives.h"

#include <algorithm>

namespace Engine::Primitives {
namespace {

std::uint32_t AddVertex(Mesh& m, const Vector3& p, const Vector3& n, const Vector2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    m.colors.push_back(Color());
    return static_cast<std::uint32_t>(m.positions.size() - 1);
}

void AddTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }

// Convex shapes: every face must point away from an interior point, so the winding is fixed
// here once instead of being reasoned out per shape.
void OrientOutward(Mesh& m, const Vector3& inside) {
    // For a = (0, 1, 0), b = (1, 1, 0), c = (0, 1, 1) the cross product is (0, -1, 0). With the
    // origin as the inside point the dot is -1, so b and c swap and the face points up.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vector3& a = m.positions[m.indices[i]];
        const Vector3& b = m.positions[m.indices[i + 1]];
        const Vector3& c = m.positions[m.indices[i + 2]];
        const Vector3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

MeshPtr Finish(const std::shared_ptr<Mesh>& m) {
    m->Apply();
    return m;
}

// A surface of revolution around y from a profile of (radius, y, normal radial, normal y).
struct ProfilePoint {
    // v is the texture coordinate shared by the whole ring. The normal need not be unit length, as
    // Revolve normalises it.
    float radius, y, nr, ny, v;
};

void Revolve(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    // The last column repeats the first position with u = 1, so the texture does not run backwards
    // across the seam.
    const int columns = segments + 1;
    for (const auto& p : profile) {
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2 * Math::Pi * static_cast<float>(j) / static_cast<float>(segments);
            const float c = std::cos(phi), s = std::sin(phi);
            Vector3 n(c * p.nr, p.ny, s * p.nr);
            const float len = glm::length(n);
            n = len > 0 ? n / len : Vector3(0, p.ny >= 0 ? 1 : -1, 0);
            AddVertex(m, {c * p.radius, p.y, s * p.radius}, n, {static_cast<float>(j) / segments, p.v});
        }
    }
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int j = 0; j < segments; ++j) {
            // a and b are neighbours on ring i, c and d their counterparts on ring i + 1. With 3
            // segments a ring has 4 vertices, so i = 1, j = 2 gives a = base + 6 and c = base +
            // 10.
            const auto a = base + static_cast<std::uint32_t>(i * columns + j);
            const auto b = a + 1;
            const auto c = a + static_cast<std::uint32_t>(columns);
            const auto d = c + 1;
            // Skip slivers where a pole collapses a quad into a line.
            if (profile[i].radius > 1e-6f) AddTriangle(m, a, c, b);
            // The threshold is not zero because the sine at a sphere's lower pole comes out only
            // nearly zero.
            if (profile[i + 1].radius > 1e-6f) AddTriangle(m, b, c, d);
        }
    }
}

void Cap(Mesh& m, float radius, float y, int segments, bool up) {
    const Vector3 n(0, up ? 1.0f : -1.0f, 0);
    // Caps get their own vertices with a flat normal, so the rim stays a hard edge instead of
    // blending with the side.
    const auto centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
    const auto first = static_cast<std::uint32_t>(m.positions.size());
    for (int j = 0; j <= segments; ++j) {
        const float phi = 2 * Math::Pi * static_cast<float>(j) / static_cast<float>(segments);
        AddVertex(m, {std::cos(phi) * radius, y, std::sin(phi) * radius}, n,
                  {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
    }
    for (int j = 0; j < segments; ++j) AddTriangle(m, centre, first + j, first + j + 1);
}

} // namespace

MeshPtr Box(const Vector3& size) {
    auto m = std::make_shared<Mesh>();
    const Vector3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            Vector3 n(0);
            n[axis] = static_cast<float>(sign);
            // The other two axes in cyclic order: for x the face spans y and z. Corners run around
            // the quad, so triangles 0-1-2 and 0-2-3 share a diagonal.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const auto base = static_cast<std::uint32_t>(m->positions.size());
            for (int k = 0; k < 4; ++k) {
                Vector3 p(0);
                p[axis] = h[axis] * static_cast<float>(sign);
                const float su = (k == 1 || k == 2) ? 1.0f : -1.0f;
                const float sv = (k >= 2) ? 1.0f : -1.0f;
                p[u] = h[u] * su;
                p[v] = h[v] * sv;
                AddVertex(*m, p, n, {su * 0.5f + 0.5f, sv * 0.5f + 0.5f});
            }
            AddTriangle(*m, base, base + 1, base + 2);
            AddTriangle(*m, base, base + 2, base + 3);
        }
    }
    OrientOutward(*m, Vector3(0));
    return Finish(m);
}

MeshPtr Sphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    // A single band would join two rings of zero radius and give no triangles.
    rings = std::max(rings, 2);
    auto m = std::make_shared<Mesh>();
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        const float theta = Math::Pi * static_cast<float>(i) / static_cast<float>(rings);
        const float s = std::sin(theta), c = std::cos(theta);
        profile.push_back({radius * s, radius * c, s, c, 1.0f - static_cast<float>(i) / rings});
    }
    Revolve(*m, profile, segments);
    OrientOutward(*m, Vector3(0));
    return Finish(m);
}

MeshPtr Capsule(float radius, float height, int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    // Half the straight part: radius 0.5 and height 2 leave 0.5. A height below the diameter gives
    // 0, so the result is a sphere.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    auto m = std::make_shared<Mesh>();
    std::vector<ProfilePoint> profile;
    const float total = 2 * (half + radius);
    auto addRing = [&](float theta, float yOffset) {
        const float s = std::sin(theta), c = std::cos(theta);
        const float y = radius * c + yOffset;
        profile.push_back({radius * s, y, s, c, total > 0 ? (y + half + radius) / total : 0});
    };
    for (int i = 0; i <= capRings; ++i) addRing(0.5f * Math::Pi * static_cast<float>(i) / capRings, half);
    // Starts at the equator again, lowered to -half; the band between the two equal rings is the
    // straight wall.
    for (int i = 0; i <= capRings; ++i) addRing(0.5f * Math::Pi * (1.0f + static_cast<float>(i) / capRings), -half);
    Revolve(*m, profile, segments);
    OrientOutward(*m, Vector3(0));
    return Finish(m);
}

MeshPtr Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    auto m = std::make_shared<Mesh>();
    const float h = height * 0.5f;
    Revolve(*m, {{radius, h, 1, 0, 1}, {radius, -h, 1, 0, 0}}, segments);
    Cap(*m, radius, h, segments, true);
    Cap(*m, radius, -h, segments, false);
    OrientOutward(*m, Vector3(0));
    return Finish(m);
}

MeshPtr Cone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    auto m = std::make_shared<Mesh>();
    // The apex is a ring of radius 0 rather than one vertex, so each column has its own normal
    // there.
    const float h = height * 0.5f;
    // Side normals lean up by the slope so the cone shades as a smooth surface.
    Revolve(*m, {{0, h, height, radius, 1}, {radius, -h, height, radius, 0}}, segments);
    Cap(*m, radius, -h, segments, false);
    OrientOutward(*m, Vector3(0, -h * 0.5f, 0));
    return Finish(m);
}

MeshPtr Plane(float width, float depth, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    auto m = std::make_shared<Mesh>();
    const int n = subdivisions + 1;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const float u = static_cast<float>(x) / subdivisions, v = static_cast<float>(z) / subdivisions;
            AddVertex(*m, {(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
        }
    for (int z = 0; z < subdivisions; ++z)
        for (int x = 0; x < subdivisions; ++x) {
            const auto a = static_cast<std::uint32_t>(z * n + x);
            AddTriangle(*m, a, a + n, a + 1);
            AddTriangle(*m, a + 1, a + n, a + n + 1);
        }
    // A flat sheet has no inside, so a point below it is used. From the origin, in the plane
    // itself, the dot would be 0 and decide nothing.
    OrientOutward(*m, Vector3(0, -1, 0));
    return Finish(m);
}

} // namespace Engine::Primitives
