/*
 * Turns plain height and weight arrays into a grid mesh and a weight texture, and feeds both to
 * the renderer through a component. SetData joins the two builders: it replaces the mesh and
 * writes the layer values into whichever material is current, so one swapped in later by
 * SetMaterial gets them only at the next SetData. Enabling and disabling the component adds it to
 * and takes it from the renderer, if the runtime has one.
 */
#include "engine/render/TerrainRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <string>

namespace Engine {

MeshPtr BuildTerrainMesh(const TerrainMeshData& data) {
    auto mesh = std::make_shared<Mesh>();
    const int n = data.resolution;
    // A resolution below 2 would make the spacing below divide by zero. Heights beyond n * n are
    // accepted and ignored.
    if (n < 2 || data.heights.size() < static_cast<std::size_t>(n) * n) {
        Log::WarningOnce("terrain-mesh", "[Render] Terrain data has {} heights for resolution {}: drawing a flat tile",
                         data.heights.size(), n);
        return mesh;
    }
    // n samples span n - 1 gaps: 129 samples over a size of 100 lie 0.78125 apart.
    const float dx = data.size.x / static_cast<float>(n - 1);
    const float dz = data.size.z / static_cast<float>(n - 1);
    // Clamping lets the normals ask for a neighbour past the border; they get the edge sample
    // again.
    auto height = [&](int x, int z) {
        x = std::clamp(x, 0, n - 1);
        z = std::clamp(z, 0, n - 1);
        return data.heights[static_cast<std::size_t>(z) * n + x] * data.size.y;
    };
    mesh->positions.reserve(static_cast<std::size_t>(n) * n);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            mesh->positions.emplace_back(x * dx, height(x, z), z * dz);
            // Central differences give smooth normals without a second pass over triangles.
            const Vector3 normal(-(height(x + 1, z) - height(x - 1, z)) / (2 * dx), 1,
                                 -(height(x, z + 1) - height(x, z - 1)) / (2 * dz));
            mesh->normals.push_back(glm::normalize(normal));
            mesh->uvs.emplace_back(static_cast<float>(x) / (n - 1), static_cast<float>(z) / (n - 1));
            mesh->colors.emplace_back();
        }
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            const auto a = static_cast<std::uint32_t>(z * n + x);
            const auto b = a + 1, c = a + static_cast<std::uint32_t>(n), d = c + 1;
            // Both triangles wind so that they face up (+y). At n = 129 the first cell gives 0,
            // 129, 1 and 1, 129, 130.
            mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
        }
    mesh->Apply();
    return mesh;
}

TexturePtr BuildSplatTexture(const TerrainMeshData& data) {
    const int n = data.alphamapResolution;
    if (n < 1 || data.alphamap.size() < static_cast<std::size_t>(n) * n * 4) {
        return Texture::Solid({1, 0, 0, 0});
    }
    auto t = std::make_shared<Texture>(n, n);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const float* w = &data.alphamap[(static_cast<std::size_t>(z) * n + x) * 4];
            t->SetPixel(x, z, {w[0], w[1], w[2], w[3]});
        }
    // Repeating would let filtering at one edge blend in weights from the opposite edge.
    t->wrap = TextureWrap::Clamp;
    t->mipmaps = false;
    t->Apply();
    return t;
}

void TerrainRenderer::SetData(const TerrainMeshData& data) {
    _mesh = BuildTerrainMesh(data);
    auto& values = _material->Values();
    values.SetTexture("_LayerControl", BuildSplatTexture(data));
    bool textured = false;
    for (int i = 0; i < 4; ++i) {
        const auto& layer = data.layers[static_cast<std::size_t>(i)];
        textured = textured || layer.texture != nullptr;
        const std::string index = std::to_string(i);
        values.SetColor("_Layer" + index + "Color", layer.color);
        // The shader value is repeats per unit, so a tileSize of 10 becomes 0.1. The floor keeps a
        // zero or negative size from dividing badly.
        values.SetFloat("_Layer" + index + "Tiling", 1.0f / std::max(layer.tileSize, 1e-3f));
        values.SetTexture("_Layer" + index + "Tex", layer.texture);
    }
    // Set both ways because the material outlives one SetData and may hold the keyword from the
    // last.
    if (textured) _material->DisableKeyword("TERRAIN_UNTEXTURED");
    else _material->EnableKeyword("TERRAIN_UNTEXTURED");
}

void TerrainRenderer::OnEnable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Register(*this);
}
void TerrainRenderer::OnDisable() {
    if (auto* r = GetRuntime().GetSystem<Renderer>()) r->Unregister(*this);
}

} // namespace Engine
