#pragma once
// Joints tie the body on their object to a connected body (or to the world when none is set).
// Anchor and axis are in this object's local space.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"

#include <memory>

namespace Engine {

class PhysicsWorld;
namespace PhysicsDetail {
struct JointNative;
struct WorldNative;
class JointBuilder;
} // namespace PhysicsDetail

struct JointLimits {
    float min = 0; // degrees
    float max = 0;
};

class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Rigidbody* ConnectedBody() const { return _connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    const Vector3& Anchor() const { return _anchor; }
    void SetAnchor(const Vector3& anchor);
    const Vector3& Axis() const { return _axis; }
    void SetAxis(const Vector3& axis);
    // Whether the two joined bodies still collide with each other.
    bool EnableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool enable);
    // Whether the joint is live in the world (both bodies ready).
    bool IsActive() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    void Changed();

private:
    friend class PhysicsWorld;
    friend struct PhysicsDetail::WorldNative;
    // Says which constraint this joint is; called once both of its bodies are in the world.
    virtual void BuildConstraint(PhysicsDetail::JointBuilder& builder) const = 0;

    Ref<Rigidbody> _connectedBody;
    Vector3 _anchor{0, 0, 0};
    Vector3 _axis{1, 0, 0};
    bool _enableCollision = false;
    PhysicsWorld* _world = nullptr;
    std::unique_ptr<PhysicsDetail::JointNative> _native;
};

// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {
public:
    const char* TypeName() const override { return "FixedJoint"; }

private:
    void BuildConstraint(PhysicsDetail::JointBuilder& builder) const override;
};

// Rotation about the axis only, optionally between limits.
class HingeJoint : public Joint {
public:
    bool UseLimits() const { return _useLimits; }
    const JointLimits& Limits() const { return _limits; }
    void SetLimits(const JointLimits& limits, bool useLimits = true) {
        _limits = limits;
        _useLimits = useLimits;
        Changed();
    }
    const char* TypeName() const override { return "HingeJoint"; }

private:
    void BuildConstraint(PhysicsDetail::JointBuilder& builder) const override;

    JointLimits _limits;
    bool _useLimits = false;
};

// A ball joint for limbs: twist about the axis between two limits, swing about the swing axis
// and the third axis up to symmetric limits (degrees).
class CharacterJoint : public Joint {
public:
    const Vector3& SwingAxis() const { return _swingAxis; }
    void SetSwingAxis(const Vector3& axis) {
        _swingAxis = axis;
        Changed();
    }
    float LowTwistLimit() const { return _lowTwist; }
    float HighTwistLimit() const { return _highTwist; }
    float Swing1Limit() const { return _swing1; }
    float Swing2Limit() const { return _swing2; }
    void SetLimits(float lowTwist, float highTwist, float swing1, float swing2) {
        _lowTwist = lowTwist;
        _highTwist = highTwist;
        _swing1 = swing1;
        _swing2 = swing2;
        Changed();
    }
    const char* TypeName() const override { return "CharacterJoint"; }

private:
    void BuildConstraint(PhysicsDetail::JointBuilder& builder) const override;

    Vector3 _swingAxis{0, 1, 0};
    float _lowTwist = -20;
    float _highTwist = 70;
    float _swing1 = 40;
    float _swing2 = 40;
};

} // namespace Engine
