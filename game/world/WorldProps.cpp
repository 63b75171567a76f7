/*
 * Drives props from frame updates and physics steps. Spin and pulse are written straight to the
 * transform, while torque goes through the rigid body in the physics step. The joint fixer is a
 * small state machine: enabling it moves the prop to its anchor, and later physics steps reattach
 * the joint and give back the earlier pose and velocities.
 */
#include "game/world/WorldProps.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>

namespace Frostmere {

void ConstantRotation::Start() {
    // From here on _euler is the source of the angles, because Euler angles recovered from a
    // quaternion are not unique.
    _euler = Engine::Math::ToEulerDegrees(GetTransform().LocalRotation());
    // At 10 degrees per metre, a prop at z = 3 starts 30 degrees further round y, which staggers a
    // row of them.
    if (_offsetBasedOnZ != 0) _euler.y += _offsetBasedOnZ * GetTransform().Position().z;
    GetTransform().SetLocalRotation(Engine::Math::EulerDegrees(_euler));
}

void ConstantRotation::Update() {
    _euler += _speed * GetTime().DeltaTime();
    GetTransform().SetLocalRotation(Engine::Math::EulerDegrees(_euler));
}

void ConstantRotation::SetRotation(const Engine::Vector3& rotation) {
    _euler = rotation;
    GetTransform().SetLocalRotation(Engine::Math::EulerDegrees(_euler));
}

void ConstantWaving::Update() {
    // A mean of 1 with amplitude 0.2 pulses between 0.8 and 1.2.
    const float s = _scale + _amplitude * static_cast<float>(std::sin(GetTime().GameSeconds() * _frequency));
    GetTransform().SetLocalScale({s, s, s});
}

void ConstantForce::Awake() {
    if (!_rigidbody) _rigidbody = GetGameObject().GetComponent<Engine::Rigidbody>();
}

void ConstantForce::FixedUpdate() {
    if (auto* body = _rigidbody.Get()) body->AddTorque(_force, _forceMode);
}

void JointFixer::SaveAnchor() {
    auto* joint = _joint ? _joint.Get() : GetGameObject().GetComponent<Engine::Joint>();
    Engine::Rigidbody* connected = joint ? joint->ConnectedBody() : nullptr;
    const Engine::Vector3 p = GetTransform().Position();
    // Without a connected body the anchor is a world position; OnEnable makes the same choice when
    // it applies it.
    _anchorPosition = connected ? connected->GetTransform().InverseTransformPoint(p) : p;
}

void JointFixer::SaveRotation() {
    Engine::Vector3 e = Engine::Math::ToEulerDegrees(GetTransform().LocalRotation());
    for (int i = 0; i < 3; ++i) {
        // fmod keeps the sign, so -450 gives -90, which the next line turns into 270.
        e[i] = std::fmod(e[i], 360.0f);
        if (e[i] < 0) e[i] += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360.
        if (e[i] >= 360.0f) e[i] = 0;
    }
    _rotation = e;
}

void JointFixer::OnEnable() {
    if (!_rigidbody) _rigidbody = GetGameObject().GetComponent<Engine::Rigidbody>();
    if (!_joint) _joint = GetGameObject().GetComponent<Engine::Joint>();
    Engine::Transform& t = GetTransform();
    // Remembered before the prop is moved to its anchor below, or there would be nothing to go
    // back to.
    _savedPosition = t.Position();
    _savedRotation = t.Rotation();
    if (auto* body = _rigidbody.Get()) {
        _savedVelocity = body->Velocity();
        _savedAngularVelocity = body->AngularVelocity();
    }
    Engine::Joint* joint = _joint.Get();
    Engine::Rigidbody* connected = joint ? joint->ConnectedBody() : nullptr;
    t.SetPosition(connected ? connected->GetTransform().TransformPoint(_anchorPosition) : _anchorPosition);
    t.SetLocalRotation(Engine::Math::EulerDegrees(_rotation));
    _stage = joint ? Stage::Seated : Stage::Idle;
}

void JointFixer::FixedUpdate() {
    Engine::Joint* joint = _joint.Get();
    if (_stage == Stage::Idle || !joint) return;
    if (_stage == Stage::Seated) {
        // The seated pose has reached the physics world: reattach so the joint rests there.
        Engine::Rigidbody* connected = joint->ConnectedBody();
        // The connected body was read first, since this detach clears it.
        joint->SetConnectedBody(nullptr);
        joint->SetConnectedBody(connected);
        _stage = _savePosition ? Stage::Reattached : Stage::Idle;
        return;
    }
    GetTransform().SetPositionAndRotation(_savedPosition, _savedRotation);
    if (auto* body = _rigidbody.Get()) {
        body->SetVelocity(_savedVelocity);
        body->SetAngularVelocity(_savedAngularVelocity);
    }
    _stage = Stage::Idle;
}

} // namespace Frostmere
