#pragma once
// The streamed grass of one terrain without its GPU side: the chunk grid and its seeds, the
// builds in flight on the worker threads, the collection of finished chunks within a real-time
// budget, release by distance, and the per-frame choice of which chunks to draw with which
// material copy. GrassPatchRenderer feeds it the camera and draws what it picks.
#include "game/world/grass/GrassPatchJobs.h"

#include "engine/core/Bounds.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/Frustum.h"
#include "engine/render/InstanceBuffer.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Engine {
class TerrainData;
}

namespace Frostmere {

// The tunable values of a grass patch renderer (defaults are a new component's).
struct GrassPatchSettings {
    float _density = 10;            // patches per square metre
    float _maxDrawDistance = 100;   // metres; also sent to the shader
    float _chunkSize = 32;          // metres; below 1 counts as 1
    float _patchHeight = 0.5f;
    float _patchWidth = 1;
    float _layer2PatchHeight = 0;
    float _layer2PatchWidth = 0;
    float _sizeVariation = 0;
    float _minPatchHeight = 0.05f;
    Engine::Vector2 _windDirection{1, 0.3f};
    float _windSpeed = 1;
    float _windStrength = 0.15f;
    float _minNormalY = 0.7f;
    int _suppressedLayerIndex = 1;
    float _layer2FadeStart = 0;
    float _layer2FadeEnd = 0.3f;
    float _buildDelay = 0;          // game seconds after initialisation
    float _buildBudgetMs = 4;       // real milliseconds a frame for collecting finished chunks
    float _streamMargin = 50;       // metres added to the draw distance to form the build radius
    int _maxConcurrentBuilds = 4;
};

// The GPU side of one built chunk: its records, its draw arguments and its world box.
struct GrassChunk {
    Engine::InstanceBufferPtr patchBuffer;
    Engine::IndirectDrawArgs argsBuffer;
    Engine::Bounds bounds;
    int count = 0;
};

struct ChunkSlot {
    Engine::Vector2 localMin{0}, localSize{0};
    Engine::Vector2 worldMinXZ{0}, worldMaxXZ{0};
    int candidateCount = 0;
    int countZ = 0;
    std::uint32_t seed = 1;
    std::unique_ptr<GrassChunk> live;
    std::unique_ptr<GrassPatchList> patches;
    std::unique_ptr<Engine::Vector2> yRange;
    Engine::JobHandle handle;
    bool building = false, built = false;
};

// What the draw step reads once a frame for every renderer.
struct GrassFrameView {
    bool hasCamera = false;
    Engine::Vector3 cameraPosition{0};
    Engine::Frustum frustum;
    Engine::Vector4 interactionPosition{0};
    float interactionRadius = 0;
    bool hasInteractionRt = false;
};

struct GrassDraw {
    const GrassChunk* chunk;
    bool interactive;
};

class GrassPatchStreaming {
public:
    static constexpr double MaxSlots = 1 << 16;
    static constexpr double MaxCandidatesPerChunk = 1 << 22;
    using Clock = std::function<double()>;  // real seconds, for the collection budget
    GrassPatchStreaming(Engine::JobSystem& jobs, Clock realTime);
    ~GrassPatchStreaming();
    GrassPatchStreaming(const GrassPatchStreaming&) = delete;
    GrassPatchStreaming& operator=(const GrassPatchStreaming&) = delete;

    // Rebuilds the grid over the terrain; builds start at gameTime + _buildDelay.
    void InitializeGrid(const GrassPatchSettings& settings, std::shared_ptr<const Engine::TerrainData> terrain,
                        const Engine::Vector3& terrainPosition, double gameTime);
    // Waits for builds in flight and frees everything.
    void Release();
    bool HasSlots() const { return !_slots.empty(); }

    // One frame: collect, then stream around centre (the terrain's corner without a camera).
    void Update(std::optional<Engine::Vector2> centre, double gameTime);
    void CollectFinishedChunks();
    void UpdateStreaming(std::optional<Engine::Vector2> centre);
    // The live chunks to draw this frame, in slot order, with their material copy.
    void SelectDraws(const GrassFrameView& view, std::vector<GrassDraw>& out) const;

    static bool IntersectsInteractionArea(const Engine::Bounds& bounds, const Engine::Vector3& position, float radius);
    // Whether a chunk box is drawn from this camera: within draw distance and inside the view.
    static bool IsChunkVisible(const Engine::Bounds& bounds, const GrassFrameView& view, float sqrMaxDrawDistance);
    static float SqrDistanceToRect(const Engine::Vector2& p, const Engine::Vector2& min, const Engine::Vector2& max);

    const std::vector<ChunkSlot>& Slots() const { return _slots; }
    const GrassPatchSettings& Settings() const { return _settings; }
    const GrassSamplingData& Sampling() const { return _sampling; }
    int BuildingCount() const { return _buildingCount; }
    int BuiltCount() const { return _builtCount; }
    int LiveChunkCount() const { return _liveChunkCount; }
    int LivePatchCount() const { return _livePatchCount; }
    float BuildRadius() const;
    float ReleaseRadius() const;
    const Engine::Vector4& WindVector() const { return _windVector; }
    float Spacing() const { return _spacing; }
    float MaxSlopeSq() const { return _maxSlopeSq; }

private:
    void FinishChunk(ChunkSlot& slot);
    void CreateChunk(ChunkSlot& slot);
    void ReleaseSlot(ChunkSlot& slot);
    void ScheduleChunk(ChunkSlot& slot);
    ChunkSlot* FindNearestIdleSlot(const Engine::Vector2& centre, float sqrRadius);
    Engine::Bounds CalculateChunkBounds(const ChunkSlot& slot) const;

    Engine::JobSystem& _jobs;
    Clock _realTime;
    GrassPatchSettings _settings;
    std::shared_ptr<const Engine::TerrainData> _terrain;
    std::vector<ChunkSlot> _slots;
    GrassSamplingData _sampling;
    Engine::Vector3 _terrainPosition{0}, _terrainSize{0};
    Engine::Vector4 _windVector{0};
    float _sqrMaxDrawDistance = 0, _spacing = 1, _maxSlopeSq = 0;
    double _buildStartTime = 0;
    int _buildingCount = 0, _builtCount = 0, _liveChunkCount = 0, _livePatchCount = 0;
};

} // namespace Frostmere
