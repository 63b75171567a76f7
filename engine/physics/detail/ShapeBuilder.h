#pragma once
#include "engine/physics/detail/PhysicsNative.h"

#include <filesystem>

namespace Engine::PhysicsDetail {

// Makes the Bullet shape of a collider for its current geometry and scale. A shape that cannot
// be built (degenerate sizes, bad meshes or heights) is logged and leaves shapeValid false.
// Large meshes and heightfields keep their edge data in edgeCache (none when empty).
void BuildShape(const Collider& collider, ColliderNative& native, const Vector3& scale,
                const std::filesystem::path& edgeCache);

} // namespace Engine::PhysicsDetail
