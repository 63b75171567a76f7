#pragma once
#include "engine/physics/detail/PhysicsNative.h"

namespace Engine::PhysicsDetail {

// Makes the Bullet shape of a collider for its current geometry and scale. A shape that cannot
// be built (degenerate sizes, bad meshes or heights) is logged and leaves shapeValid false.
void BuildShape(const Collider& collider, ColliderNative& native, const Vector3& scale);

} // namespace Engine::PhysicsDetail
