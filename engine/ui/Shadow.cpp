/*
 * Rebuilds a graphic's mesh with shifted, recoloured copies first and the graphic itself last, so
 * that it lies on top.
 */
#include "engine/ui/Shadow.h"

#include "engine/ui/UiMesh.h"

namespace Engine {

void Shadow::ModifyMesh(UiMesh& mesh) {
    UiMesh result;
    result.AppendCopy(mesh, _distance, Color32::From(_color), _useGraphicAlpha);
    result.AppendCopy(mesh, {0, 0}, {255, 255, 255, 255}, true);
    // The original keeps its own colours: copy them back over the white pass.
    auto& out = result.Vertices();
    // The graphic's own copy is the tail of the list: 4 source vertices give 8 in all, so it
    // starts at 4. The source must stay intact until its colours are read.
    std::size_t offset = out.size() - mesh.Vertices().size();
    for (std::size_t i = 0; i < mesh.Vertices().size(); ++i) out[offset + i].color = mesh.Vertices()[i].color;
    mesh = std::move(result);
}

void Outline::ModifyMesh(UiMesh& mesh) {
    UiMesh result;
    Color32 c = Color32::From(_color);
    // One copy per diagonal, then the graphic: 4 vertices grow to 20, and the original starts at
    // 16.
    for (Vector2 d : {Vector2(_distance.x, _distance.y), Vector2(-_distance.x, _distance.y), Vector2(_distance.x, -_distance.y),
                      Vector2(-_distance.x, -_distance.y)})
        result.AppendCopy(mesh, d, c, _useGraphicAlpha);
    result.AppendCopy(mesh, {0, 0}, {255, 255, 255, 255}, true);
    auto& out = result.Vertices();
    std::size_t offset = out.size() - mesh.Vertices().size();
    for (std::size_t i = 0; i < mesh.Vertices().size(); ++i) out[offset + i].color = mesh.Vertices()[i].color;
    mesh = std::move(result);
}

} // namespace Engine
