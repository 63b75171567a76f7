#pragma once
// The item fountain's simulation: fixed per-piece buffers and the chain of worker jobs that, each
// frame, probes the ground under every falling piece, integrates, bounces, lands and stacks the
// pieces on a grid of counted cells, turns them flat, writes their draw matrices and tells
// whether all of them rest. Nothing here allocates once the buffers exist.
#include "engine/core/Math.h"
#include "engine/jobs/JobSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/economy/fountain/GridStacks.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Frostmere::Runtime::Features::ItemFountain {

using Engine::Matrix4;
using Engine::Quaternion;
using Engine::Vector3;

struct FountainTransformData {
    Vector3 Position{0, 0, 0};
    Vector3 Velocity{0, 0, 0};
    Quaternion Rotation{1, 0, 0, 0};
    Vector3 SpinAxis{0, 1, 0};
    float SpinSpeed = 0; // degrees per second
};

struct FountainSettleData {
    Quaternion TargetRotation{1, 0, 0, 0};
    bool IsSettling = false;
    bool IsResting = false;
};

struct FountainCollectionData {
    Vector3 StartPosition{0, 0, 0};
    Quaternion StartRotation{1, 0, 0, 0};
    float Delay = 0;
    bool IsCollected = false;
};

struct ItemFountainConfig {
    Vector3 MeshRotationOffset{0, 0, 0}; // Euler degrees, applied z, then x, then y
    float ItemScale = 1;
    float ItemDiameter = 0.5f;
    float ItemThickness = 0.1f;
    float Gravity = -20;
    float Bounce = 0.3f;
    float SettleSpeed = 10;
    std::uint32_t GroundLayerMask = Engine::Layers::DefaultRaycastLayers;
};

// R = Ry * Rx * Rz of Euler angles in degrees.
Quaternion EulerRotation(const Vector3& degrees);
// Translation * rotation(normalise(rotation * correction)) * uniform scale.
Matrix4 ItemMatrix(const Vector3& position, const Quaternion& rotation, const Quaternion& correction, float scale);
// Spherical interpolation along the shorter arc; normalised linear when the two nearly agree.
Quaternion SlerpShort(const Quaternion& a, const Quaternion& b, float t);

class ItemFountainMemoryContext {
public:
    explicit ItemFountainMemoryContext(int capacity = 5000);
    ItemFountainMemoryContext(const ItemFountainMemoryContext&) = delete;
    ItemFountainMemoryContext& operator=(const ItemFountainMemoryContext&) = delete;

    int Capacity() const { return _capacity; }
    void Clear();
    void Dispose();

    std::vector<FountainTransformData> Transforms;
    std::vector<FountainSettleData> Settles;
    std::vector<FountainCollectionData> Collections;
    std::atomic<std::int32_t> TotalCollectedCount{0};
    std::vector<Matrix4> Matrices;
    ItemFountain::GridStacks GridStacks;
    std::vector<Engine::RaycastCommand> RaycastCommands;
    std::vector<Engine::RaycastHit> RaycastHits;
    std::int32_t ActiveItemCount = 0;

private:
    int _capacity;
};

// The jobs' bodies, callable on their own for tests and the single-thread figure.
struct PrepareRaycastsJob {
    std::span<const FountainTransformData> Transforms;
    std::span<const FountainSettleData> Settles;
    std::span<Engine::RaycastCommand> Commands;
    std::uint32_t LayerMask = 0;
    float RaycastStartOffset = 0;
    float MaxDistance = 100;
    void Execute(int i) const;
};

struct SimulatorJob {
    static constexpr float MAX_TIME_STEP = 0.02f;
    std::span<FountainTransformData> Transforms;
    std::span<FountainSettleData> Settles;
    std::span<const Engine::RaycastHit> Hits;
    ItemFountain::GridStacks* GridStacks = nullptr;
    int ActiveCount = 0;
    float DeltaTime = 0;
    float Gravity = 0;
    float BounceRestitution = 0;
    float Friction = 0.8f;
    float SettleSpeed = 0;
    float CellSize = 1;
    float StepHeight = 0;

    // How many sub-steps a frame of dt takes (0 when nothing is simulated).
    static int SubSteps(float dt);
    void Execute() const;

    // The single steps, for tests.
    GridCell CellOf(const Vector3& position) const;
    float GetCellHeight(GridCell cell, float base) const;
    Vector3 CalculateGridNormal(GridCell cell, float base) const;
    GridCell FindLowestNeighbor(GridCell cell) const;
    void RegisterItemToGrid(const Vector3& position) const;
    void SimulateAirborne(FountainTransformData& t, FountainSettleData& s, float dt, float restSpeedSq, float groundHeight,
                          const Vector3& groundNormal) const;
    static void CalculateTargetRotation(const FountainTransformData& t, FountainSettleData& s, Vector3 normal);
    void HandleSettling(FountainTransformData& t, FountainSettleData& s, float dt) const;
};

struct UpdateMatricesJob {
    std::span<const FountainTransformData> Transforms;
    std::span<Matrix4> Matrices;
    Quaternion MeshCorrectionRotation{1, 0, 0, 0};
    float ItemScale = 1;
    void Execute(int i) const;
};

struct CheckRestingStateJob {
    std::span<const FountainSettleData> Settles;
    bool* Result = nullptr;
    int ActiveCount = 0;
    void Execute() const;
};

class ItemFountainPhysicsController {
public:
    ItemFountainPhysicsController(ItemFountainMemoryContext& memory, Engine::JobSystem& jobs,
                                  const Engine::PhysicsWorld& physics);
    ItemFountainPhysicsController(const ItemFountainPhysicsController&) = delete;
    ItemFountainPhysicsController& operator=(const ItemFountainPhysicsController&) = delete;

    // The frame's chain after dependency; the caller completes it before it touches a buffer.
    Engine::JobHandle SchedulePhysics(float dt, const ItemFountainConfig& config, const Engine::JobHandle& dependency = {});
    // The same steps on the calling thread (the single-thread figure of the benchmark).
    void RunPhysicsInline(float dt, const ItemFountainConfig& config);
    // Valid once the last chain has completed.
    bool AreAllItemsResting() const { return _restingStateResult && *_restingStateResult; }
    void Dispose() { _restingStateResult.reset(); }

    static constexpr int ItemsPerBatch = 64;
    static constexpr int RaysPerBatch = 32;

private:
    PrepareRaycastsJob Prepare(const ItemFountainConfig& config) const;
    SimulatorJob Simulator(float dt, const ItemFountainConfig& config) const;
    UpdateMatricesJob Matrices(const ItemFountainConfig& config) const;
    CheckRestingStateJob CheckResting() const;

    ItemFountainMemoryContext& _memory;
    Engine::JobSystem& _jobs;
    const Engine::PhysicsWorld& _physics;
    std::unique_ptr<bool> _restingStateResult = std::make_unique<bool>(false);
};

} // namespace Frostmere::Runtime::Features::ItemFountain
