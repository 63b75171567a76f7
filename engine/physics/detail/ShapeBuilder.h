#pragma once
#include "engine/physics/detail/EdgeInfoCache.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsNative.h"

#include <vector>

namespace Engine::PhysicsDetail {

// Makes the Bullet shape of a collider for its current geometry and scale. A shape that cannot
// be built (degenerate sizes, bad meshes or heights) is logged and leaves shapeValid false.
// Large meshes and heightfields take their edge data from the settings' shipped folders or keep
// it in their cache; with deferred, it is left to GenerateEdgeInfo over all of them at once.
void BuildShape(const Collider& collider, ColliderNative& native, const Vector3& scale, const PhysicsSettings& settings,
                std::vector<EdgeJob>* deferred = nullptr);

} // namespace Engine::PhysicsDetail
