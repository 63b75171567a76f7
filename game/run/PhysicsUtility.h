#pragma once
// Flight prediction and surface queries of the rider: where a body in free flight first hits
// something, and the surface normal and closest point of a collider (terrains included).
#include "engine/core/Math.h"
#include "engine/physics/Collision.h"

#include <cstdint>

namespace Engine {
class Collider;
class Rigidbody;
} // namespace Engine

namespace Frostmere {

class PhysicsUtility {
public:
    struct PredictRaycastHitInfo {
        Engine::RaycastHit Hit;
        int Step = -1;
        float StepFraction = 1.0f;
        bool HasHit = false;
        PredictRaycastHitInfo() = default;
        PredictRaycastHitInfo(const Engine::RaycastHit& hit, int step, float fraction)
            : Hit(hit), Step(step), StepFraction(fraction), HasHit(true) {}
    };

    // Walks the ballistic path of the body in segments of `stepStride` physics steps up to
    // `steps` steps; true with the first hit.
    static bool PredictRaycastHit(const Engine::Rigidbody& body, int steps, int stepStride, std::uint32_t layerMask,
                                  float debugDuration, PredictRaycastHitInfo& info);
    // The normal of the collider's surface facing `origin`; world up when the ray misses.
    static Engine::Vector3 GetNormalTo(const Engine::Collider& target, const Engine::Vector3& origin, Engine::Vector3& hitPoint);
    // Terrains answer with the point on their surface straight above or below.
    static Engine::Vector3 ClosestPoint(const Engine::Collider& collider, const Engine::Vector3& point);
};

} // namespace Frostmere
