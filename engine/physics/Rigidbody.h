#pragma once
// A simulated body made of the colliders on its object and on descendants without their own
// body. Dynamic bodies write their pose back to the Transform after every step; kinematic bodies
// follow their Transform (or MovePosition / MoveRotation) and push dynamic ones aside.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Engine {

class PhysicsWorld;
namespace PhysicsDetail {
struct WorldNative;
struct BodyNative;
} // namespace PhysicsDetail

class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return _mass; }
    // A mass that is not a positive finite number is logged and ignored.
    void SetMass(float mass);
    // Linear and angular drag: each step the velocity is divided by (1 + step × drag).
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);
    bool IsKinematic() const { return _kinematic; }
    void SetKinematic(bool kinematic);
    RigidbodyInterpolation Interpolation() const { return _interpolation; }
    void SetInterpolation(RigidbodyInterpolation mode) { _interpolation = mode; }
    CollisionDetectionMode DetectionMode() const { return _detection; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);
    std::uint32_t Constraints() const { return _constraints; }
    void SetConstraints(std::uint32_t constraints);
    // Sleeping stays off for bodies that must never stop reacting (the rider).
    bool SleepingAllowed() const { return _sleepingAllowed; }
    void SetSleepingAllowed(bool allowed);
    bool IsSleeping() const;
    void WakeUp();
    // Room for this many colliders on the body, made while loading for a body enabled mid-ride.
    void ReserveColliders(std::size_t count);

    // Centre of mass in the object's local space; by default the centre of the colliders.
    Vector3 CenterOfMass() const;
    void SetCenterOfMass(const Vector3& localPoint);
    void ResetCenterOfMass();
    Vector3 WorldCenterOfMass() const;

    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& radiansPerSecond);
    // Velocity of the body at a world point (linear plus the angular part).
    Vector3 PointVelocity(const Vector3& worldPoint) const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    // Pushes away from `position`, fading to nothing at `radius`; the upwards modifier lowers
    // the apparent centre of the explosion so bodies are thrown up as well.
    void AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Kinematic bodies move there during the next step, pushing what they meet; dynamic bodies
    // are placed there at the start of the next step and keep their velocity.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    // Pose of the object as the physics sees it.
    Vector3 Position() const;
    Quaternion Rotation() const;
    // Poses before and after the latest step, for rendering between steps.
    const Pose& PreviousPose() const { return _previousPose; }
    const Pose& CurrentPose() const { return _currentPose; }
    // The current pose when interpolation is off.
    Pose InterpolatedPose(float alpha) const;

    PhysicsWorld* World() const { return _world; }

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "Rigidbody"; }

private:
    friend class PhysicsWorld;
    friend struct PhysicsDetail::WorldNative;
    void PropertiesChanged();
    void ApplyMassNow();

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _kinematic = false;
    bool _sleepingAllowed = true;
    bool _hasCustomCenterOfMass = false;
    RigidbodyInterpolation _interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode _detection = CollisionDetectionMode::Discrete;
    std::uint32_t _constraints = RigidbodyConstraints::None;
    Vector3 _customCenterOfMass{0, 0, 0};
    Pose _previousPose;
    Pose _currentPose;
    PhysicsWorld* _world = nullptr;
    std::unique_ptr<PhysicsDetail::BodyNative> _native;
};

} // namespace Engine
