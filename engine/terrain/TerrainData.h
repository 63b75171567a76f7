#pragma once
// Heights and splat weights of a terrain. Heights are 0..1 samples on a square grid, row by row
// along z, scaled by size.y; the alphamap holds four layer weights per texel. The renderer and
// the collider read the same arrays.
#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class TerrainData {
public:
    static constexpr int SplatLayers = 4;
    static constexpr int MaxResolution = 4097;

    TerrainData();

    int HeightmapResolution() const { return _resolution; }
    const Vector3& Size() const { return _size; }
    // Metres along x, up and along z; a size that is not positive and finite is ignored.
    void SetSize(const Vector3& size);
    // resolution × resolution values; out-of-range values are clamped into 0..1. Data that does not
    // fill the grid, or holds non-finite values, is logged and ignored.
    bool SetHeights(int resolution, std::vector<float> heights);
    const std::shared_ptr<const std::vector<float>>& Heights() const { return _heights; }

    // Height in metres of grid sample (x, z).
    float GetHeight(int x, int z) const;
    // Height in metres at normalised coordinates (0..1 across the terrain), on the collider's triangles.
    float GetInterpolatedHeight(float u, float v) const;
    // Smooth surface normal at normalised coordinates.
    Vector3 GetInterpolatedNormal(float u, float v) const;

    int AlphamapResolution() const { return _alphamapResolution; }
    // resolution × resolution texels of four weights each, row by row along z.
    bool SetAlphamap(int resolution, std::vector<float> weights);
    const std::vector<float>& Alphamap() const { return _alphamap; }
    // Bilinear weights of the four layers at normalised coordinates.
    std::array<float, SplatLayers> GetAlphamap(float u, float v) const;

    // Bumped by every change, so the collider and the renderer can rebuild.
    std::uint32_t Version() const { return _version; }

private:
    Vector3 VertexNormal(int x, int z) const;

    int _resolution = 0;
    Vector3 _size{1000, 600, 1000};
    std::shared_ptr<const std::vector<float>> _heights;
    int _alphamapResolution = 0;
    std::vector<float> _alphamap;
    std::uint32_t _version = 0;
};

} // namespace Engine
