/*
 * Keeps a mesh's derived data in step with its public arrays. Callers fill the arrays or merge
 * meshes with Append, then call Apply once to refresh bounds, normals and version; Append does
 * none of that itself.
 */
#include "engine/render/Mesh.h"

#include <atomic>

namespace Engine {
namespace {
std::atomic<std::uint64_t> g_nextMeshId{1};
}

Mesh::Mesh() : _id(g_nextMeshId++) {}

IndexFormat Mesh::GetIndexFormat() const {
    // At 65535 positions the highest index is 65534, which leaves 65535, the 16-bit primitive
    // restart value, unused.
    if (_forced32 || positions.size() > 65535) return IndexFormat::UInt32;
    return IndexFormat::UInt16;
}

void Mesh::Apply() {
    if (positions.empty()) {
        _bounds = {};
    } else {
        _bounds = {positions[0], positions[0]};
        for (const auto& p : positions) _bounds.Encapsulate(p);
    }
    // Only a differing count triggers this; after moving vertices without adding any, call
    // RecalculateNormals yourself.
    if (normals.size() != positions.size()) RecalculateNormals();
    ++_version;
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vector3(0));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Left unnormalised: its length is twice the triangle's area, so larger faces weigh more
        // in a shared vertex's normal.
        const Vector3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float len = glm::length(n);
        // Vertices with no usable triangle sum to zero and get an upward normal instead of a
        // division by zero.
        n = len > 1e-12f ? n / len : Vector3(0, 1, 0);
    }
}

void Mesh::Append(const Mesh& other, const Matrix4& m, const Color& tint) {
    const auto base = static_cast<std::uint32_t>(positions.size());
    // The inverse transpose keeps normals perpendicular under uneven scaling; it needs an
    // invertible m, so no axis may be scaled to 0.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    // Fill optional channels so every vertex keeps the same set.
    uvs.resize(positions.size(), Vector2(0));
    colors.resize(positions.size(), Color());
    normals.resize(positions.size(), Vector3(0, 1, 0));
    for (std::size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(Vector3(m * Vector4(other.positions[i], 1)));
        const Vector3 n = i < other.normals.size() ? other.normals[i] : Vector3(0, 1, 0);
        normals.push_back(glm::normalize(normalMatrix * n));
        uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vector2(0));
        const Color c = i < other.colors.size() ? other.colors[i] : Color();
        colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
    }
    // A mirroring transform flips the winding; swap two corners to keep faces outward.
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        // Indices shift past the vertices already here: with 100 present, the other mesh's index 3
        // becomes 103.
        indices.push_back(base + other.indices[i]);
        indices.push_back(base + other.indices[mirrored ? i + 2 : i + 1]);
        indices.push_back(base + other.indices[mirrored ? i + 1 : i + 2]);
    }
}

} // namespace Engine
