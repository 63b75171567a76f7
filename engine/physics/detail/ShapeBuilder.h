#pragma once
#include "engine/physics/detail/EdgeInfoCache.h"
#include "engine/physics/detail/PhysicsNative.h"

#include <filesystem>
#include <vector>

namespace Engine::PhysicsDetail {

// Makes the Bullet shape of a collider for its current geometry and scale. A shape that cannot
// be built (degenerate sizes, bad meshes or heights) is logged and leaves shapeValid false.
// Large meshes and heightfields keep their edge data in edgeCache (none when empty); with
// deferred, their edge data is left to GenerateEdgeInfo over all of them at once.
void BuildShape(const Collider& collider, ColliderNative& native, const Vector3& scale,
                const std::filesystem::path& edgeCache, std::vector<EdgeJob>* deferred = nullptr);

} // namespace Engine::PhysicsDetail
