#pragma once
// Triangle mesh data on the CPU. The renderer uploads it on first draw and again whenever
// Version() changes; the mesh itself never touches the GPU.
#include "engine/core/Bounds.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

enum class IndexFormat : std::uint8_t { UInt16, UInt32 };

class Mesh {
public:
    Mesh();

    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;
    // Skinning: up to four bones a vertex (indices into the renderer's bone list) and their
    // weights, summing to 1. Empty for a rigid mesh.
    std::vector<Vector4> boneIndices;
    std::vector<Vector4> boneWeights;
    bool IsSkinned() const {
        return !positions.empty() && boneWeights.size() == positions.size() && boneIndices.size() == positions.size();
    }

    // 16-bit indices are used when every index fits, unless 32 bits are asked for.
    IndexFormat GetIndexFormat() const;
    void SetIndexFormat(IndexFormat format) { _forced32 = format == IndexFormat::UInt32; }

    std::size_t VertexCount() const { return positions.size(); }
    std::size_t TriangleCount() const { return indices.size() / 3; }

    // Call after editing the arrays: recomputes bounds and marks the GPU copy stale.
    void Apply();
    void RecalculateNormals();
    const Bounds& GetBounds() const { return _bounds; }
    std::uint32_t Version() const { return _version; }
    std::uint64_t Id() const { return _id; }

    // Appends another mesh transformed by m, tinted by colour.
    void Append(const Mesh& other, const Matrix4& m, const Color& tint = {});

private:
    Bounds _bounds;
    std::uint32_t _version = 0;
    std::uint64_t _id;
    bool _forced32 = false;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace Engine
