#pragma once
// The geometry one graphic produces, in its local rectangle's space, split by texture.
#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Engine {

class UiTexture;

struct UiDrawVertex {
    Vector2 position;
    Vector2 uv;
    Color32 color;
};

class UiMesh {
public:
    struct Part {
        const UiTexture* texture = nullptr;
        std::uint32_t indexStart = 0;
        std::uint32_t indexCount = 0;
    };

    void Clear() { _vertices.clear(); _indices.clear(); _parts.clear(); }
    bool Empty() const { return _indices.empty(); }
    // An axis-aligned quad; uvMin belongs to the corner at posMin.
    void AddQuad(const UiTexture* texture, Vector2 posMin, Vector2 posMax, Vector2 uvMin, Vector2 uvMax, Color32 color);
    // A convex polygon as a fan around its first vertex.
    void AddPolygon(const UiTexture* texture, std::span<const UiDrawVertex> vertices);
    // Appends another mesh's geometry, moved and recoloured (shadows and outlines).
    void AppendCopy(const UiMesh& source, Vector2 offset, Color32 color, bool keepAlpha);

    std::vector<UiDrawVertex>& Vertices() { return _vertices; }
    const std::vector<UiDrawVertex>& Vertices() const { return _vertices; }
    const std::vector<std::uint32_t>& Indices() const { return _indices; }
    const std::vector<Part>& Parts() const { return _parts; }

private:
    void BeginPart(const UiTexture* texture);

    std::vector<UiDrawVertex> _vertices;
    std::vector<std::uint32_t> _indices;
    std::vector<Part> _parts;
};

} // namespace Engine
