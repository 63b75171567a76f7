#pragma once
// One body that can represent the rider (the sled's, or the crash ragdoll's): measures its speed
// every physics step.
#include "game/shell/types/IPhysicsBody.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {
class Rigidbody;
}

namespace Frostmere {

class GroundChecker;

class PlayerPhysicsBody final : public Engine::Component, public IPhysicsBody {
public:
    // |v|: the whole speed of the body.
    float Speed() const { return _speed; }
    // The world-up part of the velocity (positive when climbing).
    float VerticalSpeed() const { return _verticalSpeed; }

    Engine::Vector3 Velocity() const override;
    Engine::Vector3 Position() const override;
    bool IsGrounded() const override;
    Engine::GameObject& BodyObject() override { return GetGameObject(); }
    void SetVelocity(const Engine::Vector3& velocity);
    Engine::Rigidbody* Body() const { return _rigidbody; }
    void SetGroundChecker(GroundChecker* checker) { _groundChecker = checker; }

    // Recomputes the speeds from the body's current velocity.
    void Measure();

    void Awake() override;
    void FixedUpdate() override { Measure(); }

private:
    GroundChecker* _groundChecker = nullptr;
    Engine::Rigidbody* _rigidbody = nullptr;
    float _speed = 0;
    float _verticalSpeed = 0;
};

} // namespace Frostmere
