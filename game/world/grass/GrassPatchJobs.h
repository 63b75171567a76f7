#pragma once
// The worker-thread half of streamed grass: from a copy of the terrain's heights and of one
// painted splat layer, the patches of one chunk (one job per candidate grid point) and the
// chunk's height range. A chunk always yields the same set of patches, whenever and in
// whatever order it is built; only their order in the list may differ.
#include "engine/core/Math.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class TerrainData;
}

namespace Frostmere {

// One patch: also the GPU record, seven little-endian floats back to back.
struct GrassPatchData {
    static constexpr int STRIDE = 28;
    Engine::Vector3 Position;
    float Height;
    float Width;
    float Random;
    float Layer2Blend;
};
static_assert(sizeof(GrassPatchData) == GrassPatchData::STRIDE);

// The terrain data every job of a streaming stretch reads; shared read-only while jobs run.
struct GrassSamplingData {
    std::shared_ptr<const std::vector<float>> _heights;          // r × r, index z × r + x
    int _heightmapResolution = 0;
    Engine::Vector2 _heightToSlopeScale{0};
    std::shared_ptr<const std::vector<std::uint8_t>> _layer2Weights;  // w × h, index z × w + x
    int _alphamapSize[2] = {1, 1};
    bool _samplingDataReady = false;

    // Copies the heights and the suppressed layer's weights (one byte a texel); a layer index
    // outside the splat map gives one zero weight (no morph anywhere).
    void Prepare(const Engine::TerrainData& terrain, int suppressedLayerIndex);
    void Release() { *this = GrassSamplingData{}; }
};

// A chunk's output list: fixed capacity, appended to from many threads without growing.
class GrassPatchList {
public:
    explicit GrassPatchList(int capacity) : _items(static_cast<std::size_t>(capacity > 0 ? capacity : 0)) {}
    void AddNoResize(const GrassPatchData& patch) {
        const std::size_t at = _length.fetch_add(1, std::memory_order_relaxed);
        if (at < _items.size()) _items[at] = patch;
    }
    int Length() const { return static_cast<int>(std::min(_length.load(std::memory_order_acquire), _items.size())); }
    const GrassPatchData* Data() const { return _items.data(); }
    int Capacity() const { return static_cast<int>(_items.size()); }

private:
    std::vector<GrassPatchData> _items;
    std::atomic<std::size_t> _length{0};
};

namespace GrassRandom {
// 32-bit wrap-around hashes of the chunk corner and of (seed, candidate index).
std::uint32_t HashFloats(float a, float b);
std::uint32_t HashUints(std::uint32_t a, std::uint32_t b);

class Xorshift32 {
public:
    explicit Xorshift32(std::uint32_t seed) : _state(seed) { Advance(); }
    std::uint32_t NextUint() {
        const std::uint32_t v = _state;
        Advance();
        return v;
    }
    // [0, 1): the top 23 bits in the mantissa of 1.0, minus 1.
    float NextFloat();

private:
    void Advance() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
    }
    std::uint32_t _state;
};
} // namespace GrassRandom

struct GrassPatchBuildJob {
    std::shared_ptr<const std::vector<float>> Heights;
    std::shared_ptr<const std::vector<std::uint8_t>> Layer2Weights;
    int HeightmapResolution = 0;
    int AlphamapSize[2] = {1, 1};
    Engine::Vector3 TerrainPosition{0}, TerrainSize{1};
    Engine::Vector2 HeightToSlopeScale{0};
    Engine::Vector2 ChunkLocalMin{0}, ChunkLocalSize{0};
    float Spacing = 1;
    int CountZ = 1;
    float MaxSlopeSq = 0;
    float Layer2FadeStart = 0, Layer2FadeRange = 0.001f;
    Engine::Vector2 Layer1WidthHeight{1, 0.5f}, Layer2WidthHeight{0, 0};
    float SizeVariation = 0, MinPatchHeight = 0.05f;
    std::uint32_t Seed = 1;
    GrassPatchList* Patches = nullptr;

    // Candidate index: appends at most one patch.
    void Execute(int index) const;

    // Bilinear height (0..1) and slope² (metres per metre, squared) at normalised (u, v).
    void SampleHeightmap(float u, float v, float& height, float& slopeSq) const;
    // Bilinear weight 0..1 of the suppressed layer at normalised (u, v).
    float SampleLayer2Weight(float u, float v) const;
};

struct GrassPatchBoundsJob {
    const GrassPatchList* Patches = nullptr;
    Engine::Vector2* YRange = nullptr;
    // Lowest base and highest tip; (largest float, −largest float) for an empty list.
    void Execute() const;
};

} // namespace Frostmere
