#pragma once
// What a component receives in its collision callbacks. Seen from the receiving side: `collider`
// is the other collider, normals point from the other collider towards this one, `impulse` is the
// total impulse the other side applied to this one during the step and `relativeVelocity` is the
// other side's velocity minus this side's at the first contact.
#include "engine/core/Fwd.h"
#include "engine/core/Math.h"

#include <span>

namespace Engine {

class Rigidbody;

struct ContactPoint {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 1, 0};
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    Collider* thisCollider = nullptr;
    std::span<const ContactPoint> contacts;
    Vector3 impulse{0, 0, 0};
    Vector3 relativeVelocity{0, 0, 0};

    int ContactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts[static_cast<std::size_t>(index)]; }
};

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 1, 0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    // Triangle of a mesh or terrain collider, -1 for other shapes.
    int triangleIndex = -1;
};

} // namespace Engine
