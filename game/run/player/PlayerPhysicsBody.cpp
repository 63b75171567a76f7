#include "game/run/player/PlayerPhysicsBody.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/run/GroundChecker.h"

namespace Frostmere {

void PlayerPhysicsBody::Awake() {
    if (!_rigidbody) _rigidbody = GetGameObject().GetComponent<Engine::Rigidbody>();
}

Engine::Vector3 PlayerPhysicsBody::Velocity() const { return _rigidbody ? _rigidbody->Velocity() : Engine::Vector3(0); }

Engine::Vector3 PlayerPhysicsBody::Position() const { return _rigidbody ? _rigidbody->Position() : GetTransform().Position(); }

bool PlayerPhysicsBody::IsGrounded() const { return _groundChecker && _groundChecker->IsOnGround(); }

void PlayerPhysicsBody::SetVelocity(const Engine::Vector3& velocity) {
    if (_rigidbody) _rigidbody->SetVelocity(velocity);
}

void PlayerPhysicsBody::Measure() {
    if (!_rigidbody) Awake();
    const Engine::Vector3 v = Velocity();
    // The speed is the length of the velocity; the vertical speed is its world-up part, which
    // the camera and the speed gauge need (a frame built on v itself would always give 0).
    _speed = glm::length(v);
    _verticalSpeed = v.y;
}

} // namespace Frostmere
