/*
 * Draws the texture as one quad, exchanging the top and bottom texture coordinates when the flip
 * is set.
 */
#include "engine/ui/RawImage.h"

namespace Engine {

void RawImage::PopulateMesh(UiMesh& mesh, const Rect& rect, float) {
    float vBottom = _flip ? _uvRect.y : _uvRect.YMax();
    float vTop = _flip ? _uvRect.YMax() : _uvRect.y;
    mesh.AddQuad(_texture.get(), rect.Min(), rect.Max(), {_uvRect.x, vBottom}, {_uvRect.XMax(), vTop}, VertexColor());
}

} // namespace Engine
