#pragma once
// What one canvas draws in a frame, in screen pixels (y up, origin bottom-left): one vertex and
// index buffer and the commands that draw ranges of it. The backend draws commands in order
// with straight-alpha blending. Stencil commands build the stencil masks: Increment draws the
// mask shape adding one where the stencil equals stencilRef - 1, Decrement takes it back away;
// every command draws only where the stencil equals its stencilRef.
#include "engine/ui/UiMesh.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Engine {

struct UiDrawCommand {
    enum class Kind : std::uint8_t { Draw, StencilIncrement, StencilDecrement };
    Kind kind = Kind::Draw;
    const UiTexture* texture = nullptr; // null: plain white
    std::uint32_t indexOffset = 0;
    std::uint32_t indexCount = 0;
    bool clipEnabled = false;
    Rect clip{};                        // screen pixels
    int stencilRef = 0;
    bool writeColor = true;             // false for a mask shape that is not shown
    // A turned mask's corners (screen pixels, in order around it): drawing stays inside them.
    bool quadClipEnabled = false;
    std::array<Vector2, 4> quadClip{};
    // Hides the drawing where this picture is opaque; the list's extra channel places it.
    UiOcclusion occlusion{};
};

struct UiDrawList {
    int layer = 0;
    int sortOrder = 0;
    Vector2 screenSize{0, 0};
    std::vector<UiDrawVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiDrawCommand> commands;
    // Per vertex, filled only up to the last vertex of an occluded graphic; missing ones read (0, 0).
    std::vector<Vector2> extra;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
        extra.clear();
    }
    Vector2 ExtraAt(std::uint32_t vertex) const { return vertex < extra.size() ? extra[vertex] : Vector2(0, 0); }
    std::size_t TriangleCount() const { return indices.size() / 3; }
};

} // namespace Engine
