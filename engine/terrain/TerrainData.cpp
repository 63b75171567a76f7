/*
 * Stores a terrain's height grid, splat weights and size, and samples them at grid or normalised
 * coordinates. Setters check their input before touching the stored state and raise the version
 * only on success, so a rejected call causes no rebuild. Samplers clamp their coordinates, so
 * points outside the terrain read its border.
 */
#include "engine/terrain/TerrainData.h"

#include "engine/core/Log.h"
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>

namespace Engine {

TerrainData::TerrainData() {
    // A flat 33 × 33 grid until real heights arrive.
    _resolution = 33;
    _heights = std::make_shared<const std::vector<float>>(33u * 33u, 0.0f);
    // One texel with full weight on the first layer keeps GetAlphamap usable before any weights
    // are set.
    _alphamapResolution = 1;
    _alphamap = {1, 0, 0, 0};
}

void TerrainData::SetSize(const Vector3& size) {
    // x and z must be positive because callers divide by them; a y of zero is allowed and simply
    // gives flat ground.
    if (!Math::IsFinite(size) || size.x <= 0 || size.z <= 0 || size.y < 0) {
        Log::Warning("[Terrain] Size ({}, {}, {}) is not usable; keeping the old size", size.x, size.y, size.z);
        return;
    }
    _size = size;
    ++_version;
}

bool TerrainData::SetHeights(int resolution, std::vector<float> heights) {
    // Fewer than two samples per side would leave no cell, and the spacing is computed by dividing
    // by resolution - 1.
    if (resolution < 2 || resolution > MaxResolution ||
        heights.size() != static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution)) {
        Log::Warning("[Terrain] {} heights do not fill a {} × {} grid; keeping the old heights", heights.size(), resolution,
                     resolution);
        return false;
    }
    // Works on the by-value argument, so a bad value found halfway leaves the stored grid
    // untouched.
    for (float& h : heights) {
        if (!std::isfinite(h)) {
            Log::Warning("[Terrain] Heights hold a value that is not a finite number; keeping the old heights");
            return false;
        }
        h = std::clamp(h, 0.0f, 1.0f);
    }
    _resolution = resolution;
    // A new array: a collider may still point at the old one until it rebuilds.
    _heights = std::make_shared<const std::vector<float>>(std::move(heights));
    ++_version;
    return true;
}

// Clamping lets VertexNormal ask for neighbours beyond the border.
float TerrainData::GetHeight(int x, int z) const {
    x = std::clamp(x, 0, _resolution - 1);
    z = std::clamp(z, 0, _resolution - 1);
    return (*_heights)[static_cast<std::size_t>(z) * _resolution + x] * _size.y;
}

float TerrainData::GetInterpolatedHeight(float u, float v) const {
    return Geometry::HeightfieldHeight(*_heights, _resolution, _size, Math::Clamp01(u) * _size.x, Math::Clamp01(v) * _size.z);
}

// Takes slopes from the neighbours on both sides, or from one side at a border. With a width of
// 1000 and 33 samples, dx is 31.25: heights 10 and 15 around an inner sample give 5 / 62.5 = 0.08,
// while at x = 0 the difference is divided by a single step of 31.25.
Vector3 TerrainData::VertexNormal(int x, int z) const {
    const float dx = _size.x / static_cast<float>(_resolution - 1);
    const float dz = _size.z / static_cast<float>(_resolution - 1);
    const float hx = (GetHeight(x + 1, z) - GetHeight(x - 1, z)) /
                     (dx * static_cast<float>(std::min(x + 1, _resolution - 1) - std::max(x - 1, 0)));
    const float hz = (GetHeight(x, z + 1) - GetHeight(x, z - 1)) /
                     (dz * static_cast<float>(std::min(z + 1, _resolution - 1) - std::max(z - 1, 0)));
    return glm::normalize(Vector3(-hx, 1, -hz));
}

Vector3 TerrainData::GetInterpolatedNormal(float u, float v) const {
    const float cells = static_cast<float>(_resolution - 1);
    const float gx = Math::Clamp01(u) * cells, gz = Math::Clamp01(v) * cells;
    // The cap keeps ix + 1 inside the grid: with 33 samples, u = 1 gives gx = 32, ix = 31 and fx =
    // 1, the far edge of the last cell.
    const int ix = std::min(static_cast<int>(gx), _resolution - 2);
    const int iz = std::min(static_cast<int>(gz), _resolution - 2);
    const float fx = gx - static_cast<float>(ix), fz = gz - static_cast<float>(iz);
    const Vector3 n = glm::mix(glm::mix(VertexNormal(ix, iz), VertexNormal(ix + 1, iz), fx),
                               glm::mix(VertexNormal(ix, iz + 1), VertexNormal(ix + 1, iz + 1), fx), fz);
    // Blending unit vectors shortens them, so the result is normalised again.
    return glm::normalize(n);
}

bool TerrainData::SetAlphamap(int resolution, std::vector<float> weights) {
    if (resolution < 1 || resolution > MaxResolution ||
        weights.size() != static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution) * SplatLayers) {
        Log::Warning("[Terrain] {} splat weights do not fill a {} × {} alphamap of 4 layers; keeping the old one", weights.size(),
                     resolution, resolution);
        return false;
    }
    // Unlike heights, a non-finite weight becomes 0 instead of rejecting the whole map. Weights
    // are not rescaled to add up to 1.
    for (float& w : weights) w = std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f;
    _alphamapResolution = resolution;
    _alphamap = std::move(weights);
    ++_version;
    return true;
}

std::array<float, TerrainData::SplatLayers> TerrainData::GetAlphamap(float u, float v) const {
    std::array<float, SplatLayers> out{};
    const int res = _alphamapResolution;
    const float cells = static_cast<float>(std::max(res - 1, 0));
    const float gx = Math::Clamp01(u) * cells, gz = Math::Clamp01(v) * cells;
    // With five texels per side, u = 0.6 gives gx = 2.4, so texels 2 and 3 blend with weights 0.6
    // and 0.4. With a single texel, all indices and fractions are 0.
    const int ix = std::min(static_cast<int>(gx), std::max(res - 2, 0));
    const int iz = std::min(static_cast<int>(gz), std::max(res - 2, 0));
    const int ix1 = std::min(ix + 1, res - 1), iz1 = std::min(iz + 1, res - 1);
    const float fx = gx - static_cast<float>(ix), fz = gz - static_cast<float>(iz);
    // The layers of a texel lie side by side: at resolution 5, x = 2, z = 1, layer 3 is element (5
    // + 2) * 4 + 3 = 31.
    auto at = [&](int x, int z, int layer) { return _alphamap[(static_cast<std::size_t>(z) * res + x) * SplatLayers + layer]; };
    for (int l = 0; l < SplatLayers; ++l)
        out[l] = Math::Lerp(Math::Lerp(at(ix, iz, l), at(ix1, iz, l), fx), Math::Lerp(at(ix, iz1, l), at(ix1, iz1, l), fx), fz);
    return out;
}

} // namespace Engine
