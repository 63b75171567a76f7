/*
 * Stateless queries against the physics world. PredictRaycastHit follows free flight under gravity
 * and casts a ray along each piece of the path, while GetNormalTo uses ClosestPoint to aim a ray
 * at one collider and reads the normal from its hit.
 */
#include "game/run/PhysicsUtility.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/Terrain.h"

#include <array>

namespace Frostmere {

using Engine::Vector3;

bool PhysicsUtility::PredictRaycastHit(const Engine::Rigidbody& body, int steps, int stepStride, std::uint32_t layerMask, float,
                                       PredictRaycastHitInfo& info) {
    // Reset up front, so a false return leaves Step at -1 and HasHit false.
    info = PredictRaycastHitInfo();
    Engine::PhysicsWorld* world = body.GetRuntime().GetSystem<Engine::PhysicsWorld>();
    // A stride of 0 would never advance the loop.
    if (!world || steps <= 0 || stepStride <= 0) return false;
    Vector3 p = body.WorldCenterOfMass();
    Vector3 v = body.Velocity();
    const Vector3 g = world->Gravity();
    const float dt = body.GetTime().FixedDeltaTime() * static_cast<float>(stepStride);
    for (int s = 0; s < steps; s += stepStride) {
        // With constant gravity the segment ends lie on the true parabola. From rest with g = -10
        // and dt = 0.1, the drops are 0.05 and then 0.15, together 0.2. Only the straight chords
        // between them cut the curve.
        const Vector3 next = p + v * dt + g * (dt * dt * 0.5f);
        const float d = glm::length(next - p);
        // A segment this short has no usable direction; it skips the cast but still gains speed
        // for the next one.
        const Vector3 direction = d > 1e-5f ? (next - p) / d : Vector3(0);
        Engine::RaycastHit hit;
        if (d > 1e-5f && world->Raycast(p, direction, hit, d, layerMask, Engine::QueryTriggerInteraction::Ignore)) {
            // Step is where the segment starts. At stride 5, a hit halfway along the third segment
            // gives step 10 and fraction 0.5, about 12.5 steps of flight.
            info = PredictRaycastHitInfo(hit, s, glm::length(p - hit.point) / d);
            return true;
        }
        p = next;
        v += g * dt;
    }
    return false;
}

Vector3 PhysicsUtility::ClosestPoint(const Engine::Collider& collider, const Vector3& point) {
    if (const auto* terrain = collider.GetGameObject().GetComponent<Engine::Terrain>())
        return {point.x, terrain->SampleHeight(point) + terrain->Position().y, point.z};
    return collider.ClosestPoint(point);
}

Vector3 PhysicsUtility::GetNormalTo(const Engine::Collider& target, const Vector3& origin, Vector3& hitPoint) {
    hitPoint = ClosestPoint(target, origin);
    Vector3 dir = hitPoint - origin;
    const float distance = glm::length(dir);
    // An origin on the surface gives no direction to normalise.
    dir = distance < 1e-5f ? Engine::Math::Up : dir / distance;
    Engine::PhysicsWorld* world = target.GetRuntime().GetSystem<Engine::PhysicsWorld>();
    if (!world) return Engine::Math::Up;
    // The cast is meant for that collider alone: look through every hit on its layer.
    std::array<Engine::RaycastHit, 8> hits;
    // Twice the distance, so that rounding cannot leave the ray just short of the surface.
    const int count = world->RaycastAll(origin, dir, hits, 2.0f * distance, Engine::Layers::Mask(target.GetGameObject().Layer()),
                                        Engine::QueryTriggerInteraction::Collide);
    for (int i = 0; i < count; ++i)
        if (hits[static_cast<std::size_t>(i)].collider == &target) return hits[static_cast<std::size_t>(i)].normal;
    return Engine::Math::Up;
}

} // namespace Frostmere
