#include "engine/physics/detail/JointBuilder.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cmath>

namespace Engine::PhysicsDetail {
namespace {

struct Axes {
    Vector3 x, y, z;
};

// x along the axis, y along the swing axis made orthogonal to it (any orthogonal one when they
// are parallel), z completing the right-handed frame.
Axes JointAxes(const Vector3& axis, Vector3 y) {
    const Vector3 x = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vector3(1, 0, 0);
    y = y - x * glm::dot(x, y);
    if (glm::length(y) < 1e-4f) y = std::abs(x.y) < 0.9f ? glm::cross(Vector3(0, 1, 0), x) : glm::cross(Vector3(1, 0, 0), x);
    y = glm::normalize(y);
    return {x, y, glm::cross(x, y)};
}

// A constraint between the two bodies holding them as they are now, or from the first body to
// the world.
template <typename Constraint>
std::unique_ptr<Constraint> Between(BodyNative& own, BodyNative* other, const btTransform& frameA) {
    btRigidBody& rbA = *own.body;
    if (!other) return std::make_unique<Constraint>(rbA, frameA);
    btRigidBody& rbB = *other->body;
    const btTransform jointWorld = rbA.getWorldTransform() * frameA;
    return std::make_unique<Constraint>(rbA, rbB, frameA, rbB.getWorldTransform().inverse() * jointWorld);
}

} // namespace

void JointBuilder::Hinge(const JointLimits* limits) {
    // Bullet's own hinge holds its anchor far better than a six-axis joint with five locks;
    // it turns about its frame's z axis.
    const auto [x, y, z] = JointAxes(_joint.Axis(), Vector3(0, 1, 0));
    const btMatrix3x3 hingeBasis(y.x, z.x, x.x, y.y, z.y, x.y, y.z, z.z, x.z);
    const btTransform hingeA = ObjectToBody(_own).inverse() * btTransform(hingeBasis, ToBt(_joint.Anchor()));
    auto h = Between<btHingeConstraint>(_own, _other, hingeA);
    if (limits) h->setLimit(limits->min * Math::Deg2Rad, limits->max * Math::Deg2Rad);
    _constraint = std::move(h);
}

void JointBuilder::SixAxis(const Vector3& swingAxis, const Vector3& lowerLimits, const Vector3& upperLimits) {
    const auto [x, y, z] = JointAxes(_joint.Axis(), swingAxis);
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    const btTransform frameA = ObjectToBody(_own).inverse() * btTransform(basis, ToBt(_joint.Anchor()));
    auto c = Between<btGeneric6DofSpring2Constraint>(_own, _other, frameA);
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    const float d = Math::Deg2Rad;
    c->setAngularLowerLimit(btVector3(lowerLimits.x * d, lowerLimits.y * d, lowerLimits.z * d));
    c->setAngularUpperLimit(btVector3(upperLimits.x * d, upperLimits.y * d, upperLimits.z * d));
    for (int axis = 0; axis < 6; ++axis) {
        c->setParam(BT_CONSTRAINT_STOP_ERP, 0.9f, axis);
        c->setParam(BT_CONSTRAINT_ERP, 0.9f, axis);
        c->setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
    }
    _constraint = std::move(c);
}

} // namespace Engine::PhysicsDetail
