#pragma once
// Draws a heightmap terrain with four splat layers blended by its alphamap. Built from plain
// data so any terrain source can feed it.
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <array>
#include <vector>

namespace Engine {

struct TerrainLayer {
    Color color{1, 1, 1, 1};
    TexturePtr texture;   // white when empty
    float tileSize = 10;  // metres one texture repeat covers
};

struct TerrainMeshData {
    // resolution × resolution heights, row by row along z, 0…1 of size.y.
    std::vector<float> heights;
    int resolution = 0;
    Vector3 size{100, 10, 100};
    // alphamapResolution² texels of four weights (one a layer), row by row along z.
    std::vector<float> alphamap;
    int alphamapResolution = 0;
    std::array<TerrainLayer, 4> layers;
};

// The terrain's mesh: one vertex a height sample, the object origin at the (0, 0) corner.
MeshPtr BuildTerrainMesh(const TerrainMeshData& data);
// The alphamap as an RGBA texture (layer 0 in red); layer 0 everywhere when the data is short.
TexturePtr BuildSplatTexture(const TerrainMeshData& data);

class TerrainRenderer final : public Component {
public:
    // Rebuilds the mesh, the splat texture and the material's layer values.
    void SetData(const TerrainMeshData& data);
    const MeshPtr& GetMesh() const { return _mesh; }
    const MaterialPtr& GetMaterial() const { return _material; }
    // Another material to draw the terrain with (a splat binder's); null keeps the current one.
    void SetMaterial(MaterialPtr material) {
        if (material) _material = std::move(material);
    }

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "TerrainRenderer"; }

private:
    MeshPtr _mesh;
    MaterialPtr _material = std::make_shared<Material>(ShaderKind::Terrain);
};

} // namespace Engine
