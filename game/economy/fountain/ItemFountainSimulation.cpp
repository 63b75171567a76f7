/*
 * Moves the pieces through one frame of physics. SchedulePhysics links five steps, each waiting
 * for the one before: build a ray per piece, cast the rays, simulate, write the draw matrices,
 * check whether all pieces rest. A piece goes from airborne to settling, where it turns flat, and
 * then to resting, where the simulator skips it. The steps reach the buffers of
 * ItemFountainMemoryContext through spans, so none may be resized or freed while a chain runs.
 * Counts of landed pieces per grid cell raise the floor for later ones.
 */
#include "game/economy/fountain/ItemFountainSimulation.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::Features::ItemFountain {

namespace {
// Floor height when the ray found nothing, so far down that the piece simply goes on falling.
constexpr float NoGround = -100000.0f;
}

Quaternion EulerRotation(const Vector3& degrees) {
    const Vector3 r = degrees * Engine::Math::Deg2Rad;
    return glm::angleAxis(r.y, Vector3(0, 1, 0)) * glm::angleAxis(r.x, Vector3(1, 0, 0)) * glm::angleAxis(r.z, Vector3(0, 0, 1));
}

// The correction acts first, in the mesh's own axes, then the piece's rotation. Only the three
// basis columns are scaled, so the position in column 3 stays as given.
Matrix4 ItemMatrix(const Vector3& position, const Quaternion& rotation, const Quaternion& correction, float scale) {
    Matrix4 m = glm::mat4_cast(glm::normalize(rotation * correction));
    m[0] *= scale;
    m[1] *= scale;
    m[2] *= scale;
    m[3] = Engine::Vector4(position, 1);
    return m;
}

Quaternion SlerpShort(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion to = b;
    float cosine = glm::dot(a, b);
    // q and -q are the same rotation, so on a negative dot the flipped sign gives the shorter way.
    if (cosine < 0) {
        to = -b;
        cosine = -cosine;
    }
    // Near 1 the sine that the weights are divided by goes to 0, so a plain mix replaces them.
    if (cosine > 0.9995f)
        return glm::normalize(
            Quaternion(glm::mix(a.w, to.w, t), glm::mix(a.x, to.x, t), glm::mix(a.y, to.y, t), glm::mix(a.z, to.z, t)));
    const float angle = std::acos(cosine);
    const float s = std::sin(angle);
    const float wa = std::sin((1 - t) * angle) / s;
    const float wb = std::sin(t * angle) / s;
    return glm::normalize(Quaternion(a.w * wa + to.w * wb, a.x * wa + to.x * wb, a.y * wa + to.y * wb, a.z * wa + to.z * wb));
}

ItemFountainMemoryContext::ItemFountainMemoryContext(int capacity)
    : Transforms(static_cast<std::size_t>(std::max(capacity, 1))), Settles(Transforms.size()), Collections(Transforms.size()),
      Matrices(Transforms.size(), Matrix4(0.0f)), GridStacks(std::max(capacity, 1)), RaycastCommands(Transforms.size()),
      RaycastHits(Transforms.size()), _capacity(std::max(capacity, 1)) {}

// Slots keep their old contents until EmitItem overwrites them. The grid has to be emptied as
// well, or new pieces would land on stacks that are gone.
void ItemFountainMemoryContext::Clear() {
    ActiveItemCount = 0;
    TotalCollectedCount = 0;
    GridStacks.Clear();
}

// Swapping with an empty vector releases the memory, which clear() would keep allocated.
void ItemFountainMemoryContext::Dispose() {
    Clear();
    std::vector<FountainTransformData>().swap(Transforms);
    std::vector<FountainSettleData>().swap(Settles);
    std::vector<FountainCollectionData>().swap(Collections);
    std::vector<Matrix4>().swap(Matrices);
    std::vector<Engine::RaycastCommand>().swap(RaycastCommands);
    std::vector<Engine::RaycastHit>().swap(RaycastHits);
    _capacity = 0;
}

void PrepareRaycastsJob::Execute(int i) const {
    const auto at = static_cast<std::size_t>(i);
    const FountainTransformData& t = Transforms[at];
    Engine::RaycastCommand& c = Commands[at];
    // A rising piece cannot land. If it turns downward within this frame, it has no ground until
    // the next frame's ray.
    if (Settles[at].IsResting || t.Velocity.y > 0) {
        c = Engine::RaycastCommand{{0, 0, 0}, {0, 1, 0}, 0}; // an empty query: hits nothing
        return;
    }
    c.origin = {t.Position.x, t.Position.y + RaycastStartOffset, t.Position.z};
    c.direction = {0, -1, 0};
    c.maxDistance = MaxDistance;
    c.layerMask = LayerMask;
    c.triggers = Engine::QueryTriggerInteraction::Ignore;
}

// A dt of 0.05 gives ceil(2.5) = 3 steps. With the cap of 10, frames beyond 0.2 s get steps longer
// than MAX_TIME_STEP. The negated test also returns 0 for NaN.
int SimulatorJob::SubSteps(float dt) {
    if (!(dt > 0.0001f)) return 0;
    const float quotient = std::ceil(dt / MAX_TIME_STEP);
    if (!std::isfinite(quotient)) return 1;
    return static_cast<int>(std::clamp(quotient, 1.0f, 10.0f));
}

// Cells are centred on multiples of CellSize: at 0.5, x = 0.7 gives 1.4 and so cell 1, and x =
// -0.3 gives cell -1. The cell's y stands for world z.
GridCell SimulatorJob::CellOf(const Vector3& position) const {
    // nearbyint rounds ties to even in the default rounding mode.
    return {static_cast<std::int32_t>(std::nearbyint(position.x / CellSize)),
            static_cast<std::int32_t>(std::nearbyint(position.z / CellSize))};
}

float SimulatorJob::GetCellHeight(GridCell cell, float base) const {
    return base + StepHeight * static_cast<float>(GridStacks->Count(cell));
}

// Takes the slope from the stacks on either side; the cell's own count plays no part. With cells
// of 0.5, steps of 0.1, 3 pieces on the left and 1 on the right, the vector is (0.2, 1, 0) before
// normalising, about 11 degrees toward the lower side.
Vector3 SimulatorJob::CalculateGridNormal(GridCell c, float base) const {
    const float hL = GetCellHeight({c.x - 1, c.y}, base);
    const float hR = GetCellHeight({c.x + 1, c.y}, base);
    const float hD = GetCellHeight({c.x, c.y - 1}, base);
    const float hU = GetCellHeight({c.x, c.y + 1}, base);
    return glm::normalize(Vector3(hL - hR, 2 * CellSize, hD - hU));
}

// Walks downhill, moving only to a neighbour at least two pieces lower: from a stack of 3 it goes
// to a 1 but not to a 2. The 20 rounds bound the walk.
GridCell SimulatorJob::FindLowestNeighbor(GridCell c) const {
    for (int round = 0; round < 20; ++round) {
        GridCell best = c;
        std::int32_t min = GridStacks->Count(c);
        for (const GridCell n :
             {GridCell{c.x, c.y + 1}, GridCell{c.x, c.y - 1}, GridCell{c.x - 1, c.y}, GridCell{c.x + 1, c.y}}) {
            const std::int32_t count = GridStacks->Count(n);
            if (count < min - 1) {
                best = n;
                min = count;
            }
        }
        if (best == c) return c;
        c = best;
    }
    return c;
}

// Only the count goes downhill; the piece itself stays where it landed.
void SimulatorJob::RegisterItemToGrid(const Vector3& position) const {
    GridStacks->Increment(FindLowestNeighbor(CellOf(position)));
}

void SimulatorJob::CalculateTargetRotation(const FountainTransformData& t, FountainSettleData& s, Vector3 normal) {
    const Vector3 up = t.Rotation * Vector3(0, 1, 0);
    const Vector3 forward = t.Rotation * Vector3(0, 0, 1);
    if (glm::dot(up, normal) < 0) normal = -normal; // lie down on the face nearer the ground
    // Removing the part of forward that lies along the normal keeps the piece's heading as it lies
    // down. If almost nothing is left there is no heading to normalise, and world z stands in.
    Vector3 f = forward - normal * glm::dot(forward, normal);
    f = glm::dot(f, f) < 0.001f ? Vector3(0, 0, 1) : glm::normalize(f);
    const Vector3 right = glm::normalize(glm::cross(normal, f));
    const Vector3 lookUp = glm::cross(f, right);
    s.TargetRotation = glm::normalize(glm::quat_cast(glm::mat3(right, lookUp, f)));
}

void SimulatorJob::SimulateAirborne(FountainTransformData& t, FountainSettleData& s, float dt, float restSpeedSq,
                                    float groundHeight, const Vector3& groundNormal) const {
    t.Velocity.y += Gravity * dt;
    t.Position += t.Velocity * dt;

    const float theta = t.SpinSpeed * Engine::Math::Deg2Rad * dt;
    const float half = std::sin(theta * 0.5f);
    const Quaternion spin(std::cos(theta * 0.5f), t.SpinAxis.x * half, t.SpinAxis.y * half, t.SpinAxis.z * half);
    // Multiplying on the left turns the piece about an axis fixed in world space, not one that
    // tumbles with it.
    t.Rotation = glm::normalize(spin * t.Rotation);

    const GridCell cell = CellOf(t.Position);
    const std::int32_t k = GridStacks->Count(cell);
    const float floor = groundHeight + StepHeight * static_cast<float>(k);
    if (!(t.Position.y <= floor && t.Velocity.y <= 0)) return;

    t.Position.y = floor;
    // This is the full speed before the bounce, so a piece that still moves fast sideways bounces
    // on instead of settling.
    if (glm::dot(t.Velocity, t.Velocity) < restSpeedSq) {
        s.IsSettling = true;
        t.Velocity = {0, 0, 0};
        // The normal is taken before the piece is registered, because its count may go to a
        // neighbour and change the slope.
        const Vector3 normal = k > 0 ? CalculateGridNormal(cell, groundHeight) : groundNormal;
        CalculateTargetRotation(t, s, normal);
        RegisterItemToGrid(t.Position);
        return;
    }
    t.Velocity.y = std::abs(t.Velocity.y) * BounceRestitution;
    t.Velocity.x *= Friction;
    t.Velocity.z *= Friction;
    t.SpinSpeed *= Friction;
}

// The exponential makes the turn independent of frame length: two half steps cover the same share
// as one full step. At SettleSpeed 10 and 0.016 s, k is about 0.15.
void SimulatorJob::HandleSettling(FountainTransformData& t, FountainSettleData& s, float dt) const {
    const float k = 1 - std::exp(-SettleSpeed * dt);
    t.Rotation = SlerpShort(t.Rotation, s.TargetRotation, k);
    // The absolute value accepts q and -q alike. At 0.999 about 5 degrees remain, and the piece
    // snaps over them.
    if (std::abs(glm::dot(t.Rotation, s.TargetRotation)) > 0.999f) {
        t.Rotation = s.TargetRotation;
        s.IsSettling = false;
        s.IsResting = true;
    }
}

// Handles the pieces one after another in a single job because they share the grid: a landing
// raises the floor for pieces later in the same pass.
void SimulatorJob::Execute() const {
    const int n = SubSteps(DeltaTime);
    if (n == 0) return;
    const float subDt = DeltaTime / static_cast<float>(n);
    // Gravity adds |Gravity * subDt| in each sub-step, so the limit stays at twice that or more;
    // otherwise a piece on the floor might never count as slow. At -20 and 0.02 s the doubled
    // value is 0.8, so 1.5 applies.
    const float restSpeed = std::max(1.5f, 2 * std::abs(Gravity * subDt));
    const float restSpeedSq = restSpeed * restSpeed;
    for (int i = 0; i < ActiveCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        FountainSettleData s = Settles[at];
        if (s.IsResting) continue;
        FountainTransformData t = Transforms[at];
        if (s.IsSettling) {
            HandleSettling(t, s, DeltaTime);
        } else {
            const Engine::RaycastHit& hit = Hits[at];
            const float groundHeight = hit.collider ? hit.point.y : NoGround;
            const Vector3 groundNormal = hit.collider ? hit.normal : Vector3(0, 1, 0);
            // The ray cast at the start of the frame serves all sub-steps, even as the piece moves
            // sideways.
            for (int step = 0; step < n && !s.IsSettling; ++step)
                SimulateAirborne(t, s, subDt, restSpeedSq, groundHeight, groundNormal);
        }
        Transforms[at] = t;
        Settles[at] = s;
    }
}

void UpdateMatricesJob::Execute(int i) const {
    const auto at = static_cast<std::size_t>(i);
    const FountainTransformData& t = Transforms[at];
    Matrices[at] = ItemMatrix(t.Position, t.Rotation, MeshCorrectionRotation, ItemScale);
}

// Stops at the first piece that is not resting. With no active pieces the result would be true,
// but the chain is not scheduled then.
void CheckRestingStateJob::Execute() const {
    bool all = true;
    for (int i = 0; i < ActiveCount && all; ++i) all = Settles[static_cast<std::size_t>(i)].IsResting;
    *Result = all;
}

ItemFountainPhysicsController::ItemFountainPhysicsController(ItemFountainMemoryContext& memory, Engine::JobSystem& jobs,
                                                             const Engine::PhysicsWorld& physics)
    : _memory(memory), _jobs(jobs), _physics(physics) {}

PrepareRaycastsJob ItemFountainPhysicsController::Prepare(const ItemFountainConfig& config) const {
    return {_memory.Transforms,
            _memory.Settles,
            _memory.RaycastCommands,
            config.GroundLayerMask,
            std::max(config.ItemDiameter, config.ItemThickness),
            100.0f};
}

SimulatorJob ItemFountainPhysicsController::Simulator(float dt, const ItemFountainConfig& config) const {
    SimulatorJob job;
    job.Transforms = _memory.Transforms;
    job.Settles = _memory.Settles;
    job.Hits = _memory.RaycastHits;
    job.GridStacks = &_memory.GridStacks;
    job.ActiveCount = _memory.ActiveItemCount;
    job.DeltaTime = dt;
    job.Gravity = config.Gravity;
    job.BounceRestitution = config.Bounce;
    job.Friction = 0.8f;
    job.SettleSpeed = config.SettleSpeed;
    job.CellSize = config.ItemDiameter;
    job.StepHeight = config.ItemThickness;
    return job;
}

UpdateMatricesJob ItemFountainPhysicsController::Matrices(const ItemFountainConfig& config) const {
    return {_memory.Transforms, _memory.Matrices, EulerRotation(config.MeshRotationOffset), config.ItemScale};
}

CheckRestingStateJob ItemFountainPhysicsController::CheckResting() const {
    return {_memory.Settles, _restingStateResult.get(), _memory.ActiveItemCount};
}

// The lambdas hold the jobs by value because they run after this call returns. The piece count is
// fixed here, so a piece added later joins the next chain. With nothing to simulate the dependency
// comes back unchanged and the resting flag keeps its last value.
Engine::JobHandle ItemFountainPhysicsController::SchedulePhysics(float dt, const ItemFountainConfig& config,
                                                                 const Engine::JobHandle& dependency) {
    const int count = _memory.ActiveItemCount;
    if (dt <= 0.0001f || count == 0 || !_restingStateResult) return dependency;
    const auto n = static_cast<std::size_t>(count);
    const PrepareRaycastsJob prepare = Prepare(config);
    auto handle = _jobs.ScheduleParallelFor(count, ItemsPerBatch, [prepare](int i) { prepare.Execute(i); }, dependency);
    handle = _physics.ScheduleRaycastBatch(_jobs, std::span(_memory.RaycastCommands).first(n),
                                           std::span(_memory.RaycastHits).first(n), RaysPerBatch, handle);
    const SimulatorJob simulator = Simulator(dt, config);
    handle = _jobs.Schedule([simulator] { simulator.Execute(); }, handle);
    const UpdateMatricesJob matrices = Matrices(config);
    handle = _jobs.ScheduleParallelFor(count, ItemsPerBatch, [matrices](int i) { matrices.Execute(i); }, handle);
    const CheckRestingStateJob check = CheckResting();
    return _jobs.Schedule([check] { check.Execute(); }, handle);
}

// Works on the same buffers as the scheduled chain, so no chain may be running during this call.
void ItemFountainPhysicsController::RunPhysicsInline(float dt, const ItemFountainConfig& config) {
    const int count = _memory.ActiveItemCount;
    if (dt <= 0.0001f || count == 0 || !_restingStateResult) return;
    const auto n = static_cast<std::size_t>(count);
    const PrepareRaycastsJob prepare = Prepare(config);
    for (int i = 0; i < count; ++i) prepare.Execute(i);
    _physics.RaycastBatch(std::span<const Engine::RaycastCommand>(_memory.RaycastCommands).first(n),
                          std::span(_memory.RaycastHits).first(n));
    Simulator(dt, config).Execute();
    const UpdateMatricesJob matrices = Matrices(config);
    for (int i = 0; i < count; ++i) matrices.Execute(i);
    CheckResting().Execute();
}

} // namespace Frostmere::Runtime::Features::ItemFountain
