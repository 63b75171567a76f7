#pragma once
// The fountain's flight to the currency's icon: each piece waits a random moment, then follows
// an arc to the icon, turning to face the camera and shrinking to nothing as it arrives.
#include "game/economy/fountain/ItemFountainSimulation.h"

namespace Frostmere::Runtime::Features::ItemFountain {

// The xorshift draw of a piece's start delay in [0, 1).
float CollectionDelayFraction(std::uint32_t seed);

struct SnapshotForCollectionJob {
    std::span<const FountainTransformData> Transforms;
    std::span<FountainCollectionData> Collections;
    float MaxDelay = 0;
    std::uint32_t RandomSeed = 1;
    void Execute(int i) const;
};

struct CollectToUIJob {
    std::span<FountainCollectionData> Collections;
    std::span<Matrix4> Matrices;
    Vector3 TargetPosition{0, 0, 0};
    Quaternion TargetRotation{1, 0, 0, 0};
    Quaternion MeshCorrectionRotation{1, 0, 0, 0};
    float Timer = 0;
    float Duration = 0.5f;
    float ItemScale = 1;
    float ArcHeight = 5;
    void Execute(int i) const;
};

struct CountCollectedJob {
    std::span<const FountainCollectionData> Collections;
    int ActiveCount = 0;
    std::atomic<std::int32_t>* Output = nullptr;
    void Execute() const;
};

class ItemFountainCollectionController {
public:
    ItemFountainCollectionController(ItemFountainMemoryContext& memory, Engine::JobSystem& jobs) : _memory(memory), _jobs(jobs) {}
    void PrepareForCollection(float maxStartDelay, std::uint32_t randomSeed);
    Engine::JobHandle ScheduleCollection(float dt, const Vector3& targetPos, const Quaternion& targetRot,
                                         const Quaternion& meshRotationOffset, float duration, float itemScale, float arcHeight,
                                         const Engine::JobHandle& dependency = {});
    float Timer() const { return _timer; }

private:
    ItemFountainMemoryContext& _memory;
    Engine::JobSystem& _jobs;
    float _timer = 0;
};

} // namespace Frostmere::Runtime::Features::ItemFountain
