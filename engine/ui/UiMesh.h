#pragma once
// The geometry one graphic produces, in its local rectangle's space, split by texture.
#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Engine {

class UiTexture;

// A picture that hides whatever is drawn under its opaque texels: the occluded graphic's mesh
// carries each vertex's place in the occluder's unit square in its extra channel.
struct UiOcclusion {
    const UiTexture* texture = nullptr;
    Vector4 uvRect{0, 0, 1, 1}; // the occluder's texels: min u, min v, max u, max v
    bool operator==(const UiOcclusion&) const = default;
};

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

    void Clear() {
        _vertices.clear();
        _indices.clear();
        _parts.clear();
        _extra.clear();
    }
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
    // The first extra texture-coordinate channel, one per vertex once enabled; vertices added
    // after it was filled read (0, 0).
    void EnableExtraChannel() { _extra.resize(_vertices.size()); }
    std::vector<Vector2>& Extra() { return _extra; }
    const std::vector<Vector2>& Extra() const { return _extra; }

private:
    void BeginPart(const UiTexture* texture);

    std::vector<UiDrawVertex> _vertices;
    std::vector<std::uint32_t> _indices;
    std::vector<Part> _parts;
    std::vector<Vector2> _extra;
};

} // namespace Engine
