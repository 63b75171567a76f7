/*
 * Builds vertex and index lists in which consecutive triangles of one texture share a part. Each
 * adder notes the vertex count first, offsets its indices by it, then grows the last part's index
 * count.
 */
#include "engine/ui/UiMesh.h"

namespace Engine {

// Only the last part is compared, so textures A, B, A give three parts and drawing order survives.
// Call it before pushing indices, as a new part starts at the current index count.
void UiMesh::BeginPart(const UiTexture* texture) {
    if (_parts.empty() || _parts.back().texture != texture)
        _parts.push_back({texture, static_cast<std::uint32_t>(_indices.size()), 0});
}

void UiMesh::AddQuad(const UiTexture* texture, Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, Color32 color) {
    if (p1.x <= p0.x || p1.y <= p0.y) return;
    BeginPart(texture);
    auto base = static_cast<std::uint32_t>(_vertices.size());
    _vertices.push_back({{p0.x, p0.y}, {uv0.x, uv0.y}, color});
    _vertices.push_back({{p0.x, p1.y}, {uv0.x, uv1.y}, color});
    _vertices.push_back({{p1.x, p1.y}, {uv1.x, uv1.y}, color});
    _vertices.push_back({{p1.x, p0.y}, {uv1.x, uv0.y}, color});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) _indices.push_back(base + i);
    _parts.back().indexCount += 6;
}

void UiMesh::AddPolygon(const UiTexture* texture, std::span<const UiDrawVertex> vertices) {
    // Also keeps the unsigned size() - 2 below from wrapping.
    if (vertices.size() < 3) return;
    BeginPart(texture);
    auto base = static_cast<std::uint32_t>(_vertices.size());
    _vertices.insert(_vertices.end(), vertices.begin(), vertices.end());
    for (std::uint32_t i = 1; i + 1 < vertices.size(); ++i) {
        _indices.push_back(base);
        _indices.push_back(base + i);
        _indices.push_back(base + i + 1);
    }
    // A fan of 5 corners makes 3 triangles, so 9 indices.
    _parts.back().indexCount += static_cast<std::uint32_t>((vertices.size() - 2) * 3);
}

// The source must be another mesh: appending may reallocate the vectors being read.
void UiMesh::AppendCopy(const UiMesh& source, Vector2 offset, Color32 color, bool keepAlpha) {
    auto base = static_cast<std::uint32_t>(_vertices.size());
    for (UiDrawVertex v : source._vertices) {
        v.position += offset;
        // Alphas multiply, rounding down: 128 with 128 gives 64.
        std::uint8_t a = keepAlpha ? static_cast<std::uint8_t>(v.color.a * color.a / 255) : color.a;
        v.color = {color.r, color.g, color.b, a};
        _vertices.push_back(v);
    }
    for (const Part& part : source._parts) {
        BeginPart(part.texture);
        for (std::uint32_t i = 0; i < part.indexCount; ++i) _indices.push_back(base + source._indices[part.indexStart + i]);
        _parts.back().indexCount += part.indexCount;
    }
}

} // namespace Engine
