#pragma once
// Private to engine/physics: the Bullet objects behind the components, and conversions.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::PhysicsDetail {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

enum class ProxyKind : std::uint8_t { Static, Trigger, Body };

// Hung on every Bullet collision object as its user pointer.
struct Proxy {
    ProxyKind kind = ProxyKind::Static;
    Collider* collider = nullptr; // standalone objects
    Rigidbody* body = nullptr;    // the body of a compound, or the body a trigger rides on
    int layer = 0;
    std::uint32_t layerBits = 1; // layers of every collider behind this object, for queries
    bool trigger = false;
    std::uint32_t triggerLayers = 0xffffffffu; // a trigger's: the layers it meets
    bool dynamic = false;  // a non-kinematic body, or a trigger riding on one
    bool moving = false;   // has any body, kinematic included
};

inline Proxy* ProxyOf(const btCollisionObject* object) {
    return object ? static_cast<Proxy*>(object->getUserPointer()) : nullptr;
}

struct ColliderNative {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::unique_ptr<btTriangleInfoMap> triangleInfo;
    std::shared_ptr<const CollisionMesh> mesh;
    std::shared_ptr<const std::vector<float>> heights;
    std::vector<int> meshIndices; // Bullet wants int indices
    btTransform shapeOffset = btTransform::getIdentity(); // shape frame in the collider's frame
    Vector3 builtScale{1, 1, 1};
    bool shapeBuilt = false;
    bool shapeValid = false;

    std::uint64_t serial = 0; // registration order in the world
    std::unique_ptr<btCollisionObject> object; // when standalone (static or trigger)
    Proxy proxy;
    bool inWorld = false;
    std::uint32_t seenVersion = 0xffffffffu;
    Rigidbody* attached = nullptr;
    btTransform localToBody = btTransform::getIdentity(); // shape frame relative to the body's object
};

struct BodyNative {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<Collider*> children; // compound children, in order
    std::vector<Collider*> triggers; // triggers riding on this body
    Proxy proxy;
    Vector3 centerOfMass{0, 0, 0}; // in the object's frame
    bool inWorld = false;
    bool dirty = true;
    std::uint32_t seenVersion = 0xffffffffu;
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    Vector3 movePosition{0, 0, 0};
    Quaternion moveRotation{1, 0, 0, 0};
    btVector3 sweepStart{0, 0, 0};
    btTransform sweepStartPose = btTransform::getIdentity(); // centre-of-mass frame at the step's start
    btVector3 velocityBefore{0, 0, 0};
    btVector3 angularVelocityBefore{0, 0, 0};
    // A kinematic body with no shape that holds no moving body up (a ragdoll's bones before a
    // crash) is parked asleep: Bullet then skips its bounds and its velocity every step.
    // parkedState is the activation state it has meanwhile; once it has moved parked, its
    // velocity is worked out when asked, from its last two poses and the step between them.
    bool parked = false;
    bool parkedMoved = false;
    bool held = false; // by a joint to a moving body; WorldNative::ParkIdleBodies' scratch
    int parkedState = 0;
    float parkedStep = 0;
};

// The velocity Bullet would have given a parked body at its last step.
inline void ParkedVelocity(const BodyNative& n, btVector3& linear, btVector3& angular) {
    btTransformUtil::calculateVelocity(n.body->getInterpolationWorldTransform(), n.body->getWorldTransform(), n.parkedStep,
                                       linear, angular);
}

// Calls f with the body in the activation state it would have if it were not parked.
template <typename F>
void WithActivation(BodyNative& n, F&& f) {
    if (!n.parked) return f(*n.body);
    n.body->forceActivationState(n.parkedState);
    f(*n.body);
    n.parkedState = n.body->getActivationState();
    n.body->forceActivationState(ISLAND_SLEEPING);
}

inline void Park(BodyNative& n) {
    if (n.parked) return;
    n.parkedState = n.body->getActivationState();
    n.body->forceActivationState(ISLAND_SLEEPING);
    n.parked = true;
    n.parkedMoved = false;
}

// Back to what Bullet would have had: the pose it last saw, and a kinematic body's velocity.
inline void Unpark(BodyNative& n, bool kinematic) {
    if (!n.parked) return;
    btRigidBody& rb = *n.body;
    if (kinematic && n.parkedMoved) {
        btVector3 linear, angular;
        ParkedVelocity(n, linear, angular);
        rb.setLinearVelocity(linear);
        rb.setAngularVelocity(angular);
        rb.setInterpolationLinearVelocity(linear);
        rb.setInterpolationAngularVelocity(angular);
    }
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    rb.forceActivationState(n.parkedState);
    n.parked = n.parkedMoved = false;
}

struct JointNative {
    std::unique_ptr<btTypedConstraint> constraint;
    bool dirty = true;
};

// The object frame of a body from its centre-of-mass frame and back.
inline btTransform ObjectToBody(const BodyNative& n) { return btTransform(btQuaternion::getIdentity(), ToBt(n.centerOfMass)); }

} // namespace Engine::PhysicsDetail
