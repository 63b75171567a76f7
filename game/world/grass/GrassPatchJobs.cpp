/*
 * Turns candidate grid points into grass patches. GrassSamplingData::Prepare gathers the heights
 * and one splat layer's weights into read-only arrays that the jobs share. GrassPatchBuildJob then
 * runs once per candidate index: it jitters the point, samples slope and layer weight there, and
 * appends at most one patch. GrassPatchBoundsJob scans the finished list for its height range, so
 * it may start only when every build index is done.
 */
#include "game/world/grass/GrassPatchJobs.h"

#include "engine/terrain/TerrainData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace Frostmere {

namespace GrassRandom {

// Hashes the bit patterns, not the values, so the slightest change in a coordinate changes the
// result, and 0.0 and -0.0 hash differently. Unsigned arithmetic makes the overflow well defined.
std::uint32_t HashFloats(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) * 0xFA3A3285u + std::bit_cast<std::uint32_t>(b) * 0xAD55999Du + 0xDCDD5341u;
}

std::uint32_t HashUints(std::uint32_t a, std::uint32_t b) { return a * 0x4473BBB1u + b * 0xCBA11D5Fu + 0x685835CFu; }

float Xorshift32::NextFloat() {
    // The exponent bits of 1.0 with 23 random mantissa bits give a float in [1, 2). For example
    // 0x80000000 >> 9 is 0x400000, which makes 0x3FC00000, or 1.5, and so returns 0.5.
    const std::uint32_t bits = (NextUint() >> 9) | 0x3F800000u;
    return std::bit_cast<float>(bits) - 1.0f;
}

} // namespace GrassRandom

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
} // namespace

// Falls back to a single zero height when the terrain has none, so the samplers have an element to
// read. The heights are held through a shared pointer, while the weights are converted into an
// array of their own.
void GrassSamplingData::Prepare(const Engine::TerrainData& terrain, int suppressedLayerIndex) {
    Release();
    const int r = terrain.HeightmapResolution();
    const Engine::Vector3 size = terrain.Size();
    _heights = terrain.Heights() ? terrain.Heights() : std::make_shared<const std::vector<float>>(1, 0.0f);
    _heightmapResolution = terrain.Heights() ? r : 1;
    const float steps = static_cast<float>(std::max(_heightmapResolution - 1, 0));
    // Turns the difference between two neighbouring 0..1 heights into metres of rise per metre.
    // With a height of 600 m, a width of 1000 m and 513 samples the scale is 600 * 512 / 1000 =
    // 307.2, so a difference of 0.001 is a slope of about 0.31.
    _heightToSlopeScale = {size.y * steps / size.x, size.y * steps / size.z};

    const int w = terrain.AlphamapResolution();
    const auto& alpha = terrain.Alphamap();
    // The size test keeps the loop below from reading past the end of an alphamap that is shorter
    // than its resolution implies.
    const bool valid = suppressedLayerIndex >= 0 && suppressedLayerIndex < Engine::TerrainData::SplatLayers && w > 0 &&
                       alpha.size() >= static_cast<std::size_t>(w) * w * Engine::TerrainData::SplatLayers;
    if (!valid) {
        _alphamapSize[0] = _alphamapSize[1] = 1;
        _layer2Weights = std::make_shared<const std::vector<std::uint8_t>>(1, std::uint8_t{0});
    } else {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * w);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const float weight = alpha[i * Engine::TerrainData::SplatLayers + static_cast<std::size_t>(suppressedLayerIndex)];
            // Adding 0.5 rounds to the nearest byte: a weight of 0.3 gives 76.5 + 0.5 = 77. The
            // clamp keeps the cast within 0..255.
            bytes[i] = static_cast<std::uint8_t>(static_cast<int>(Clamp01(weight) * 255.0f + 0.5f));
        }
        _alphamapSize[0] = _alphamapSize[1] = w;
        _layer2Weights = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    }
    _samplingDataReady = true;
}

void GrassPatchBuildJob::SampleHeightmap(float u, float v, float& height, float& slopeSq) const {
    const int r = HeightmapResolution;
    const auto& H = *Heights;
    // A single sample has no cell to interpolate in, and r - 2 would be a negative upper limit for
    // the clamps below. Such ground counts as flat.
    if (r < 2) {
        height = H.empty() ? 0.0f : H[0];
        slopeSq = 0;
        return;
    }
    const float gx = Clamp01(u) * static_cast<float>(r - 1), gz = Clamp01(v) * static_cast<float>(r - 1);
    // Stopping at r - 2 keeps the x0 + 1 neighbour inside the array. With r = 5 and u = 1, gx is
    // 4, x0 is 3 and fx is 1, which gives exactly the last sample.
    const int x0 = std::clamp(static_cast<int>(std::floor(gx)), 0, r - 2);
    const int z0 = std::clamp(static_cast<int>(std::floor(gz)), 0, r - 2);
    const float fx = Clamp01(gx - static_cast<float>(x0)), fz = Clamp01(gz - static_cast<float>(z0));
    const auto at = [&](int x, int z) {
        return H[static_cast<std::size_t>(z) * static_cast<std::size_t>(r) + static_cast<std::size_t>(x)];
    };
    const float h00 = at(x0, z0), h10 = at(x0 + 1, z0), h01 = at(x0, z0 + 1), h11 = at(x0 + 1, z0 + 1);
    height = Lerp(Lerp(h00, h10, fx), Lerp(h01, h11, fx), fz);
    // The slope along x is the height step on the cell's two z edges, blended by fz; sz does the
    // same along z. This is the gradient of the bilinear surface itself, so it agrees with the
    // height returned.
    const float sx = ((h10 - h00) + fz * ((h11 - h01) - (h10 - h00))) * HeightToSlopeScale.x;
    const float sz = ((h01 - h00) + fx * ((h11 - h10) - (h01 - h00))) * HeightToSlopeScale.y;
    slopeSq = sx * sx + sz * sz;
}

float GrassPatchBuildJob::SampleLayer2Weight(float u, float v) const {
    const int w = std::max(AlphamapSize[0], 1), h = std::max(AlphamapSize[1], 1);
    const auto& W = *Layer2Weights;
    const float gx = Clamp01(u) * static_cast<float>(std::max(w - 1, 0));
    const float gz = Clamp01(v) * static_cast<float>(std::max(h - 1, 0));
    const int x0 = std::clamp(static_cast<int>(std::floor(gx)), 0, w - 1);
    const int z0 = std::clamp(static_cast<int>(std::floor(gz)), 0, h - 1);
    // Here the far neighbour is clamped instead of the cell, so the 1 × 1 map that Prepare makes
    // for an invalid layer works without a special case.
    const int x1 = std::min(x0 + 1, w - 1), z1 = std::min(z0 + 1, h - 1);
    const float fx = Clamp01(gx - static_cast<float>(x0)), fz = Clamp01(gz - static_cast<float>(z0));
    const auto at = [&](int x, int z) {
        return static_cast<float>(W[static_cast<std::size_t>(z) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]);
    };
    return Lerp(Lerp(at(x0, z0), at(x1, z0), fx), Lerp(at(x0, z1), at(x1, z1), fx), fz) / 255.0f;
}

void GrassPatchBuildJob::Execute(int index) const {
    // Each index has its own generator, so the result doesn't depend on which thread runs it or
    // when. The | 1u keeps the state from being zero, which xorshift could never leave.
    GrassRandom::Xorshift32 random(GrassRandom::HashUints(Seed, static_cast<std::uint32_t>(index)) | 1u);
    const float rx = random.NextFloat(), rz = random.NextFloat();
    const int countZ = std::max(CountZ, 1);
    // Indices run along z first: with countZ = 4, index 6 is column 1, row 2. The count must match
    // the one candidateCount was computed from.
    const int ix = index / countZ, iz = index % countZ;
    Engine::Vector2 p = ChunkLocalMin +
                        (Engine::Vector2(static_cast<float>(ix), static_cast<float>(iz)) + Engine::Vector2(rx, rz)) * Spacing;
    // A chunk narrower than the spacing still gets one candidate, and its jitter could otherwise
    // carry it over the far edge.
    p.x = std::min(p.x, ChunkLocalMin.x + ChunkLocalSize.x - 0.01f);
    p.y = std::min(p.y, ChunkLocalMin.y + ChunkLocalSize.y - 0.01f);
    const float u = p.x / TerrainSize.x, v = p.y / TerrainSize.z;
    float height01 = 0, slopeSq = 0;
    SampleHeightmap(u, v, height01, slopeSq);
    if (slopeSq > MaxSlopeSq) return;
    // Maps the fade interval to 0..1. With a start of 0.3 and a range of 0.4, a weight of 0.5
    // gives a blend of 0.5.
    const float blend = Clamp01((SampleLayer2Weight(u, v) - Layer2FadeStart) / Layer2FadeRange);
    const float height = Lerp(Layer1WidthHeight.y, Layer2WidthHeight.y, blend);
    // The limit applies to the blended height before size variation, so an accepted patch can end
    // up slightly lower than MinPatchHeight.
    if (height < MinPatchHeight) return;
    const float rs = random.NextFloat();
    // A variation of 0.4 gives factors from 0.8 to 1.2. Height and width share the factor, which
    // preserves the patch's proportions, and rs is stored as Random, so that value goes with the
    // size.
    const float s = Lerp(1 - SizeVariation / 2, 1 + SizeVariation / 2, rs);
    GrassPatchData patch;
    patch.Position = {TerrainPosition.x + p.x, TerrainPosition.y + height01 * TerrainSize.y, TerrainPosition.z + p.y};
    patch.Height = height * s;
    patch.Width = Lerp(Layer1WidthHeight.x, Layer2WidthHeight.x, blend) * s;
    patch.Random = rs;
    patch.Layer2Blend = blend;
    Patches->AddNoResize(patch);
}

void GrassPatchBoundsJob::Execute() const {
    // The negative of max() is the lowest float; min() would be the smallest positive one and
    // would give a wrong top for grass below zero.
    float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
    const int n = Patches->Length();
    const GrassPatchData* data = Patches->Data();
    for (int i = 0; i < n; ++i) {
        lo = std::min(lo, data[i].Position.y);
        hi = std::max(hi, data[i].Position.y + data[i].Height);
    }
    *YRange = {lo, hi};
}

} // namespace Frostmere
