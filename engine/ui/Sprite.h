#pragma once
// A region of a texture with the borders that nine-slicing keeps unscaled.
#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

#include <string>

namespace Engine {

class UiTexture;

struct Sprite {
    std::string name;
    const UiTexture* texture = nullptr;
    // In texture pixels, x right, y down from the top-left.
    Rect pixelRect{};
    // Left, bottom, right, top, in pixels.
    Vector4 border{0, 0, 0, 0};
    // Pixels of the sprite per canvas unit at scale 1.
    float pixelsPerUnit = 1;

    Vector2 Size() const { return pixelRect.Size() / pixelsPerUnit; }
    bool HasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
    // Texture coordinates of a point given as a fraction of the sprite (y up).
    Vector2 Uv(Vector2 fraction) const;
};

} // namespace Engine
