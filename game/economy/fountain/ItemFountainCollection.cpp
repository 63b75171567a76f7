/*
 * Moves the fountain's pieces to their target with jobs over shared memory. PrepareForCollection
 * has to run first: it records where the pieces start, draws their delays and clears their
 * collected flags. ScheduleCollection then advances the timer per call and chains two jobs, one
 * that moves the pieces and writes their matrices, and one that counts the arrivals.
 */
#include "game/economy/fountain/ItemFountainCollection.h"

#include <algorithm>
#include <cstring>

namespace Frostmere::Runtime::Features::ItemFountain {

float CollectionDelayFraction(std::uint32_t state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Puts 23 random bits under the exponent of 1.0, which gives a float in [1, 2); subtracting 1
    // shifts it to [0, 1).
    const std::uint32_t bits = 0x3F800000u | (state >> 9);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f - 1.0f;
}

void SnapshotForCollectionJob::Execute(int i) const {
    const auto at = static_cast<std::size_t>(i);
    FountainCollectionData& c = Collections[at];
    c.IsCollected = false;
    c.StartPosition = Transforms[at].Position;
    c.StartRotation = Transforms[at].Rotation;
    // The index gives neighbouring pieces different states. The added 1 keeps piece 0 with seed 0
    // from starting at state 0, which the shifts can't leave.
    c.Delay = MaxDelay * CollectionDelayFraction(static_cast<std::uint32_t>(i) + RandomSeed + 1u);
}

void CollectToUIJob::Execute(int i) const {
    const auto at = static_cast<std::size_t>(i);
    FountainCollectionData& c = Collections[at];
    if (c.IsCollected) return; // its last matrix, of scale 0, stays
    // With a delay of 0.2 and a duration of 0.5, a timer of 0.45 gives 0.5. Until its delay is
    // over a piece stays at 0, drawn at its start in full size.
    const float m = std::clamp((Timer - c.Delay) / Duration, 0.0f, 1.0f);
    Vector3 position = c.StartPosition;
    Quaternion rotation = c.StartRotation;
    if (m >= 1) {
        position = TargetPosition;
        rotation = TargetRotation;
        c.IsCollected = true;
    } else if (m > 0) {
        const float u = m * m * (3 - 2 * m);
        rotation = SlerpShort(c.StartRotation, TargetRotation, u);
        position = c.StartPosition + (TargetPosition - c.StartPosition) * u;
        // The product u * (1 - u) peaks at 0.25 halfway, so the factor 4 makes the extra height
        // there exactly ArcHeight, and zero at both ends.
        position.y += 4 * ArcHeight * u * (1 - u);
    }
    // The fourth power delays the shrinking: halfway in time the piece still has about 94% of its
    // size.
    const float scale = ItemScale * (1 - m * m * m * m);
    Matrices[at] = ItemMatrix(position, rotation, MeshCorrectionRotation, scale);
}

void CountCollectedJob::Execute() const {
    std::int32_t n = 0;
    for (int i = 0; i < ActiveCount; ++i) n += Collections[static_cast<std::size_t>(i)].IsCollected ? 1 : 0;
    // Stored once after the loop, so a reader never sees a partial count.
    Output->store(n);
}

void ItemFountainCollectionController::PrepareForCollection(float maxStartDelay, std::uint32_t randomSeed) {
    _timer = 0;
    const int count = _memory.ActiveItemCount;
    if (count == 0) return;
    const SnapshotForCollectionJob job{_memory.Transforms, _memory.Collections, maxStartDelay, randomSeed};
    // Waits here, so the snapshot is finished before the caller goes on.
    _jobs.ScheduleParallelFor(count, ItemFountainPhysicsController::ItemsPerBatch, [job](int i) { job.Execute(i); }).Complete();
}

Engine::JobHandle ItemFountainCollectionController::ScheduleCollection(float dt, const Vector3& targetPos,
                                                                       const Quaternion& targetRot,
                                                                       const Quaternion& meshRotationOffset, float duration,
                                                                       float itemScale, float arcHeight,
                                                                       const Engine::JobHandle& dependency) {
    const int count = _memory.ActiveItemCount;
    // Handing back the dependency lets the caller wait on the result even when there is nothing to
    // move.
    if (count == 0) return dependency;
    _timer += dt;
    const CollectToUIJob fly{_memory.Collections, _memory.Matrices, targetPos, targetRot, meshRotationOffset, _timer, duration,
                             itemScale,           arcHeight};
    auto handle = _jobs.ScheduleParallelFor(
        count, ItemFountainPhysicsController::ItemsPerBatch, [fly](int i) { fly.Execute(i); }, dependency);
    const CountCollectedJob countJob{_memory.Collections, count, &_memory.TotalCollectedCount};
    // Runs after the flight job because it reads the flags that job sets; the returned handle
    // covers both.
    return _jobs.Schedule([countJob] { countJob.Execute(); }, handle);
}

} // namespace Frostmere::Runtime::Features::ItemFountain
