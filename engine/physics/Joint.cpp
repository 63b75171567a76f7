/*
 * Manages a joint's membership of the PhysicsWorld and lets each joint type describe its
 * constraint. OnEnable adds the joint, while OnDisable and the destructor remove it. Accepted
 * setter values go through Changed, which notifies the world only if the joint is in one.
 * BuildConstraint passes the type's limits to a JointBuilder.
 */
#include "engine/physics/Joint.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/JointBuilder.h"
#include "engine/physics/detail/PhysicsNative.h"

namespace Engine {

Joint::Joint() : _native(std::make_unique<PhysicsDetail::JointNative>()) {}

Joint::~Joint() {
    if (_world) _world->RemoveJoint(*this);
}

void Joint::OnEnable() {
    auto* world = GetRuntime().GetSystem<PhysicsWorld>();
    if (!world) {
        Log::WarningOnce("physics.noworld", "[Physics] '{}' has a joint but the runtime has no PhysicsWorld",
                         GetGameObject().Name());
        return;
    }
    // A missing Rigidbody only causes a warning; the joint is still added to the world.
    if (!GetGameObject().GetComponent<Rigidbody>())
        Log::Warning("[Physics] {} on '{}' needs a Rigidbody on the same object", TypeName(), GetGameObject().Name());
    world->AddJoint(*this);
}

void Joint::OnDisable() {
    if (_world) _world->RemoveJoint(*this);
}

void Joint::Changed() {
    if (_world) _world->JointChanged(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    _connectedBody = body;
    Changed();
}

void Joint::SetAnchor(const Vector3& anchor) {
    if (!Math::IsFinite(anchor)) return;
    _anchor = anchor;
    Changed();
}

void Joint::SetAxis(const Vector3& axis) {
    // A zero-length axis has no direction to turn about, so the previous axis is kept.
    if (!Math::IsFinite(axis) || glm::length(axis) < 1e-6f) {
        Log::Warning("[Physics] Joint axis on '{}' must be a non-zero direction; ignored", GetGameObject().Name());
        return;
    }
    _axis = axis;
    Changed();
}

void Joint::SetEnableCollision(bool enable) {
    _enableCollision = enable;
    Changed();
}

bool Joint::IsActive() const { return _native->constraint != nullptr; }

void FixedJoint::BuildConstraint(PhysicsDetail::JointBuilder& builder) const {
    // Lower and upper limits are both zero on all three angles, which leaves no rotation.
    builder.SixAxis(Vector3(0, 1, 0), Vector3(0, 0, 0), Vector3(0, 0, 0));
}

// A null pointer tells the builder that the hinge has no limits.
void HingeJoint::BuildConstraint(PhysicsDetail::JointBuilder& builder) const { builder.Hinge(_useLimits ? &_limits : nullptr); }

void CharacterJoint::BuildConstraint(PhysicsDetail::JointBuilder& builder) const {
    // Twist keeps separate ends while each swing is mirrored: the defaults give -20 to 70 for
    // twist and -40 to 40 for both swings.
    builder.SixAxis(_swingAxis, Vector3(_lowTwist, -_swing1, -_swing2), Vector3(_highTwist, _swing1, _swing2));
}

} // namespace Engine
