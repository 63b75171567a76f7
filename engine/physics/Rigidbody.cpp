/*
 * Wraps one Bullet body that exists from construction on, so mass, velocities and forces can be
 * set before any PhysicsWorld holds it. Setters check their input and store it; some write to the
 * Bullet body at once, some flag it for a rebuild by the world, and mass and kinematic changes can
 * do both. Enabling registers with the runtime's world, while disabling or destruction
 * unregisters; a null _world means unregistered. Position, rotation and world centre of mass come
 * from Bullet while the body is in the world and from the Transform otherwise.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsNative.h"

#include <cmath>

namespace Engine {
using namespace PhysicsDetail;

namespace {
bool Finite(float v) { return std::isfinite(v); }
} // namespace

Rigidbody::Rigidbody() : _native(std::make_unique<BodyNative>()) {
    // Starts with an empty shape and a unit inertia. The inertia is not zero, so ApplyMassNow has
    // something to scale before the real shape is known.
    btRigidBody::btRigidBodyConstructionInfo info(_mass, nullptr, &_native->empty, btVector3(1, 1, 1));
    // Drag is held in _drag and _angularDrag and its setters do not pass it to Bullet, so Bullet's
    // own damping starts at zero.
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    info.m_friction = 0.6f;
    _native->body = std::make_unique<btRigidBody>(info);
    // Keeps Bullet from giving the body the world's gravity by itself, which would bypass
    // _useGravity.
    _native->body->setFlags(_native->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Bullet calls the global contact-added callback, set by PhysicsWorld, only for contacts where
    // an object carries this flag.
    _native->body->setCollisionFlags(_native->body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // The proxy leads from the Bullet object back to this component, for filters and contacts.
    _native->body->setUserPointer(&_native->proxy);
    _native->proxy.kind = ProxyKind::Body;
    _native->proxy.body = this;
}

// _world is already null after OnDisable or after the world's own destruction, so the body is
// removed once at most.
Rigidbody::~Rigidbody() {
    if (_world) _world->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    auto* world = GetRuntime().GetSystem<PhysicsWorld>();
    if (!world) {
        Log::WarningOnce("physics.noworld", "[Physics] '{}' has a Rigidbody but the runtime has no PhysicsWorld",
                         GetGameObject().Name());
        return;
    }
    world->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (_world) _world->RemoveBody(*this);
}

// The flag is set here as well because BodyChanged is not reached without a world, and the change
// must not be lost.
void Rigidbody::PropertiesChanged() {
    _native->dirty = true;
    if (_world) _world->BodyChanged(*this);
}

void Rigidbody::SetMass(float mass) {
    if (!Finite(mass) || mass <= 0) {
        Log::Warning("[Physics] Mass {} for '{}' is not a positive number; keeping {}", mass, GetGameObject().Name(), _mass);
        return;
    }
    _mass = mass;
    // A kinematic body only remembers the mass; SetKinematic(false) applies it on release.
    if (!_kinematic) ApplyMassNow();
    PropertiesChanged();
}

void Rigidbody::SetDrag(float drag) {
    if (!Finite(drag) || drag < 0) {
        Log::Warning("[Physics] Drag {} for '{}' is not a number ≥ 0; ignored", drag, GetGameObject().Name());
        return;
    }
    _drag = drag;
}

void Rigidbody::SetAngularDrag(float drag) {
    if (!Finite(drag) || drag < 0) {
        Log::Warning("[Physics] Angular drag {} for '{}' is not a number ≥ 0; ignored", drag, GetGameObject().Name());
        return;
    }
    _angularDrag = drag;
}

void Rigidbody::SetUseGravity(bool useGravity) { _useGravity = useGravity; }

// PhysicsWorld::Reserve does not cover these per-body lists.
void Rigidbody::ReserveColliders(std::size_t count) {
    _native->children.reserve(count);
    _native->triggers.reserve(count);
}

// A real switch, either way, zeroes both velocities, while a repeated value leaves them alone. To
// keep a speed across a release, set it afterwards, since SetVelocity is ignored while kinematic.
void Rigidbody::SetKinematic(bool kinematic) {
    if (_kinematic == kinematic) return;
    _kinematic = kinematic;
    btRigidBody& b = *_native->body;
    // A launch releases the body and kicks it in the same breath: it must take impulses at once,
    // before the world rebuilds it at the next step.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    if (!kinematic) ApplyMassNow();
    PropertiesChanged();
}

// Inertia grows in proportion to mass, and Bullet stores both inverted. From mass 2 and inertia 4
// (inverses 0.5 and 0.25) to mass 6, the ratio is 6 * 0.5 = 3 and the new inertia 3 / 0.25 = 12.
// With no inverse mass the ratio is 1 and the inertia stays. An axis without inverse inertia gets
// a tenth of the mass, so it can turn until the rebuild.
void Rigidbody::ApplyMassNow() {
    btRigidBody& b = *_native->body;
    const btVector3 inv = b.getInvInertiaDiagLocal();
    const float ratio = b.getInvMass() > 0 ? _mass * b.getInvMass() : 1.0f;
    auto axis = [&](float v) { return v > 0 ? ratio / v : _mass * 0.1f; };
    b.setMassProps(_mass, btVector3(axis(inv.x()), axis(inv.y()), axis(inv.z())));
    // Refreshes the world-space inverse inertia, which a torque impulse given right after this
    // reads.
    b.updateInertiaTensor();
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    _detection = mode;
    PropertiesChanged();
}

// Takes effect at once without a rebuild: a frozen axis gets factor 0, and Bullet multiplies
// forces and impulses by it. FreezePositionX | FreezeRotationZ gives linear (0, 1, 1) and angular
// (1, 1, 0).
void Rigidbody::SetConstraints(std::uint32_t constraints) {
    _constraints = constraints;
    using namespace RigidbodyConstraints;
    btRigidBody& b = *_native->body;
    b.setLinearFactor(btVector3(constraints & FreezePositionX ? 0 : 1, constraints & FreezePositionY ? 0 : 1,
                                constraints & FreezePositionZ ? 0 : 1));
    b.setAngularFactor(btVector3(constraints & FreezeRotationX ? 0 : 1, constraints & FreezeRotationY ? 0 : 1,
                                 constraints & FreezeRotationZ ? 0 : 1));
}

void Rigidbody::SetSleepingAllowed(bool allowed) {
    _sleepingAllowed = allowed;
    WithActivation(*_native, [&](btRigidBody& b) {
        // Forced, because Bullet's plain setActivationState refuses to leave DISABLE_DEACTIVATION.
        if (allowed) b.forceActivationState(ACTIVE_TAG);
        else b.setActivationState(DISABLE_DEACTIVATION);
    });
}

bool Rigidbody::IsSleeping() const {
    // While parked, the state to report is the saved one, not the one the Bullet body shows.
    return (_native->parked ? _native->parkedState : _native->body->getActivationState()) == ISLAND_SLEEPING;
}
void Rigidbody::WakeUp() {
    // Passing true wakes static and kinematic objects too, and the call restarts Bullet's sleep
    // timer.
    WithActivation(*_native, [](btRigidBody& b) { b.activate(true); });
}

Vector3 Rigidbody::CenterOfMass() const { return _native->centerOfMass; }

// Only stores the point and asks for a rebuild. CenterOfMass() reads the native value, which is
// not changed here. Without a world nothing is lost, since AddBody marks the body dirty.
void Rigidbody::SetCenterOfMass(const Vector3& localPoint) {
    if (!Math::IsFinite(localPoint)) {
        Log::Warning("[Physics] Centre of mass for '{}' is not a finite point; ignored", GetGameObject().Name());
        return;
    }
    _hasCustomCenterOfMass = true;
    _customCenterOfMass = localPoint;
    if (_world) _world->BodyChanged(*this);
}

void Rigidbody::ResetCenterOfMass() {
    _hasCustomCenterOfMass = false;
    if (_world) _world->BodyChanged(*this);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    // Bullet places a body's origin at its centre of mass, so no offset is needed.
    if (_native->inWorld) return ToGlm(_native->body->getCenterOfMassPosition());
    return GetTransform().TransformPoint(_native->centerOfMass);
}

Vector3 Rigidbody::Velocity() const {
    // A parked kinematic body that has moved gets its velocity from ParkedVelocity, which yields
    // both parts; AngularVelocity() takes the other one.
    if (_kinematic && _native->parked && _native->parkedMoved) {
        btVector3 linear, angular;
        ParkedVelocity(*_native, linear, angular);
        return ToGlm(linear);
    }
    return ToGlm(_native->body->getLinearVelocity());
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    if (!Math::IsFinite(velocity)) {
        Log::WarningOnce("physics.velocity", "[Physics] A velocity that is not finite was given to '{}'; ignored",
                         GetGameObject().Name());
        return;
    }
    if (_kinematic) return;
    _native->body->setLinearVelocity(ToBt(velocity));
    // Setting a velocity does not wake a sleeping body in Bullet, so it is woken here.
    _native->body->activate(true);
}

Vector3 Rigidbody::AngularVelocity() const {
    if (_kinematic && _native->parked && _native->parkedMoved) {
        btVector3 linear, angular;
        ParkedVelocity(*_native, linear, angular);
        return ToGlm(angular);
    }
    return ToGlm(_native->body->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(const Vector3& radiansPerSecond) {
    if (!Math::IsFinite(radiansPerSecond)) {
        Log::WarningOnce("physics.velocity", "[Physics] A velocity that is not finite was given to '{}'; ignored",
                         GetGameObject().Name());
        return;
    }
    if (_kinematic) return;
    _native->body->setAngularVelocity(ToBt(radiansPerSecond));
    _native->body->activate(true);
}

// Adds the speed due to spin at that distance from the centre. With the centre at rest, a spin of
// (0, 2, 0) and a point 3 m along +X, the result is (0, 0, -6).
Vector3 Rigidbody::PointVelocity(const Vector3& worldPoint) const {
    return Velocity() + glm::cross(AngularVelocity(), worldPoint - WorldCenterOfMass());
}

// For mass 4 and a value of 8, Force gives 2 m/s², Acceleration applies 32 N for 8 m/s², Impulse
// adds 2 m/s and VelocityChange adds 8 m/s. The first two gather until the step; the last two show
// in Velocity() at once.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!Math::IsFinite(force)) {
        Log::WarningOnce("physics.force", "[Physics] A force that is not finite was given to '{}'; ignored",
                         GetGameObject().Name());
        return;
    }
    if (_kinematic) return;
    btRigidBody& b = *_native->body;
    const btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force: b.applyCentralForce(f); break;
    case ForceMode::Acceleration: b.applyCentralForce(f * _mass); break;
    case ForceMode::Impulse: b.applyCentralImpulse(f); break;
    // Bullet applies the linear factor to forces and impulses but not to a velocity set directly,
    // so frozen axes are masked by hand.
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor()); break;
    }
    b.activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!Math::IsFinite(torque)) {
        Log::WarningOnce("physics.force", "[Physics] A force that is not finite was given to '{}'; ignored",
                         GetGameObject().Name());
        return;
    }
    if (_kinematic) return;
    btRigidBody& b = *_native->body;
    const btVector3 t = ToBt(torque);
    // Acceleration and velocity change ignore the inertia: scale by the inertia to undo it.
    const btMatrix3x3 inertia = b.getInvInertiaTensorWorld().inverse();
    switch (mode) {
    case ForceMode::Force: b.applyTorque(t); break;
    // The tensor is in world space, like the torque, so the body's rotation is already accounted
    // for.
    case ForceMode::Acceleration: b.applyTorque(inertia * t); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor()); break;
    }
    b.activate(true);
}

// Splits the push into a force through the centre and the torque of its lever arm. A force of (0,
// 0, 10) applied 2 m along +X adds a torque of (0, -20, 0); at the centre itself the torque is
// zero.
void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (!Math::IsFinite(force) || !Math::IsFinite(worldPoint)) {
        Log::WarningOnce("physics.force", "[Physics] A force that is not finite was given to '{}'; ignored",
                         GetGameObject().Name());
        return;
    }
    AddForce(force, mode);
    AddTorque(glm::cross(worldPoint - WorldCenterOfMass(), force), mode);
}

// Strength falls off linearly with the distance to the real position, but the direction is taken
// from a point lowered by upwardsModifier. With force 100, radius 10, modifier 3 and a body 4 m
// along +X, the falloff is 0.6 and the direction (0.8, 0.6, 0), giving (48, 36, 0). It acts on the
// centre, so it adds no spin.
void Rigidbody::AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier, ForceMode mode) {
    if (!Finite(force) || !Math::IsFinite(position) || !Finite(radius) || !Finite(upwardsModifier)) {
        Log::WarningOnce("physics.force", "[Physics] An explosion that is not finite was given to '{}'; ignored",
                         GetGameObject().Name());
        return;
    }
    const Vector3 centre = WorldCenterOfMass();
    const Vector3 origin = position - Vector3(0, upwardsModifier, 0);
    Vector3 away = centre - origin;
    const float distance = glm::length(centre - position);
    // A radius of zero or less means no limit and full strength at any distance.
    if (radius > 0 && distance > radius) return;
    const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    const float length = glm::length(away);
    // A body right at the lowered origin has no direction to take, so it is pushed straight up.
    away = length > 1e-5f ? away / length : Vector3(0, 1, 0);
    AddForce(away * (force * falloff), mode);
}

void Rigidbody::MovePosition(const Vector3& position) {
    if (!Math::IsFinite(position)) {
        Log::WarningOnce("physics.position", "[Physics] A position that is not finite was given to '{}'; ignored",
                         GetGameObject().Name());
        return;
    }
    // Only the target is stored and the pose stays as it is; a later call before it is used
    // replaces it.
    _native->hasMovePosition = true;
    _native->movePosition = position;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    // A rotation of almost no length is refused because normalising it below would divide by
    // nearly zero.
    if (!Math::IsFinite(rotation) || glm::length(rotation) < 1e-6f) {
        Log::WarningOnce("physics.rotation", "[Physics] A rotation that is not finite was given to '{}'; ignored",
                         GetGameObject().Name());
        return;
    }
    _native->hasMoveRotation = true;
    _native->moveRotation = glm::normalize(rotation);
}

Vector3 Rigidbody::Position() const {
    if (!_native->inWorld) return GetTransform().Position();
    // The Bullet transform sits at the centre of mass; undoing the object-to-body offset leads
    // back to the object's origin.
    return ToGlm((_native->body->getWorldTransform() * ObjectToBody(*_native).inverse()).getOrigin());
}

Quaternion Rigidbody::Rotation() const {
    if (!_native->inWorld) return GetTransform().Rotation();
    return ToGlm(_native->body->getWorldTransform().getRotation());
}

// Kinematic bodies and those without interpolation get the current pose unblended. For the rest
// alpha is clamped to 0..1: at 0.25, x going from 2 to 6 gives 3.
Pose Rigidbody::InterpolatedPose(float alpha) const {
    if (_interpolation == RigidbodyInterpolation::None || _kinematic) return _currentPose;
    const float t = Math::Clamp01(alpha);
    return {glm::mix(_previousPose.position, _currentPose.position, t),
            glm::slerp(_previousPose.rotation, _currentPose.rotation, t)};
}

} // namespace Engine
