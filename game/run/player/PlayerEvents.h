#pragma once
// Run events that carry the rider's own types.
#include "game/shell/events/IEvent.h"

namespace Frostmere {

class PlayerPhysicsBody;

// The body that represents the rider changed (the sled's, or the crash ragdoll's).
struct PhysicsBodyChangedEvent : IEvent {
    PlayerPhysicsBody* physicsBody = nullptr;
    PhysicsBodyChangedEvent() = default;
    explicit PhysicsBodyChangedEvent(PlayerPhysicsBody* body) : physicsBody(body) {}
};

} // namespace Frostmere
