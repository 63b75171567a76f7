#pragma once
// What the world sees of the rider's active physics body: where it is, how fast it goes, and the
// object the cameras follow. The run's body (and the ragdoll after a crash) implements it.
#include "engine/core/Math.h"

namespace Engine {
class GameObject;
}

namespace Frostmere {

class IPhysicsBody {
public:
    virtual ~IPhysicsBody() = default;
    virtual Engine::Vector3 Velocity() const = 0;
    virtual Engine::Vector3 Position() const = 0;
    virtual bool IsGrounded() const = 0;
    virtual Engine::GameObject& BodyObject() = 0;
};

} // namespace Frostmere
