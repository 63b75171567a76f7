#pragma once
#include "engine/physics/Joint.h"
#include "engine/physics/detail/PhysicsNative.h"

#include <memory>

namespace Engine::PhysicsDetail {

// Makes the Bullet constraint of a joint between the body on its object and its connected body
// (or the world). Each joint type says which kind of constraint it is; the frame has x along the
// joint's axis.
class JointBuilder {
public:
    JointBuilder(const Joint& joint, BodyNative& own, BodyNative* other) : _joint(joint), _own(own), _other(other) {}

    // Rotation about the axis only, between limits (degrees) when there are any.
    void Hinge(const JointLimits* limits);
    // Positions locked; rotation about the axis, the swing axis and the third axis between
    // limits (degrees, in that order).
    void SixAxis(const Vector3& swingAxis, const Vector3& lowerLimits, const Vector3& upperLimits);

    std::unique_ptr<btTypedConstraint> Take() { return std::move(_constraint); }

private:
    const Joint& _joint;
    BodyNative& _own;
    BodyNative* _other;
    std::unique_ptr<btTypedConstraint> _constraint;
};

} // namespace Engine::PhysicsDetail
