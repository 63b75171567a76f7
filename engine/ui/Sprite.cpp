/*
 * Maps a fraction of a sprite to texture coordinates, flipping y because pixel rows count
 * downwards.
 */
#include "engine/ui/Sprite.h"

#include "engine/ui/UiTexture.h"

namespace Engine {

Vector2 Sprite::Uv(Vector2 f) const {
    // Without a texture there is no size to divide by.
    if (!texture) return f;
    float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    float px = pixelRect.x + f.x * pixelRect.width;
    float py = pixelRect.y + (1.0f - f.y) * pixelRect.height;
    return {px / w, py / h};
}

} // namespace Engine
