/*
 * Reports riding as small value records, each raised on the EventBus of its own type. Continuous
 * readings such as speed and air time carry their current numbers, state changes carry the new
 * state, and one-off happenings are empty. Only the physics body record refers to an object
 * outside itself.
 */
#pragma once
// Events of the rider while riding: speed, steering, air time, crashes, the booster.
#include "game/shell/events/IEvent.h"
#include "game/shell/types/BoosterState.h"
#include "game/shell/types/IPhysicsBody.h"

#include "engine/core/Math.h"

namespace Frostmere {

// Every physics step; speed is the length of the active body's velocity (m/s).
struct SpeedChangedEvent : IEvent {
    // A vector length, so it carries no direction.
    float speed = 0.0f;
    float verticalSpeed = 0.0f;

    SpeedChangedEvent() = default;
    SpeedChangedEvent(float newSpeed, float newVerticalSpeed) : speed(newSpeed), verticalSpeed(newVerticalSpeed) {}
};

struct SteeredEvent : IEvent {
    Engine::Vector2 input{0.0f, 0.0f};
    float inputSteering = 0.0f;

    SteeredEvent() = default;
    SteeredEvent(Engine::Vector2 stick, float steering) : input(stick), inputSteering(steering) {}
};

struct AirTimeUpdatedEvent : IEvent {
    float distance = 0.0f;
    float duration = 0.0f;
    int reward = 0;

    AirTimeUpdatedEvent() = default;
    // Distance comes before duration, and swapping the two floats still compiles: (12.5f, 1.5f,
    // 30) means distance 12.5, duration 1.5, reward 30.
    AirTimeUpdatedEvent(float d, float t, int r) : distance(d), duration(t), reward(r) {}
};

// Same fields as the update record but a separate type, so listeners to the end are not called for
// updates.
struct AirTimeEndedEvent : IEvent {
    float distance = 0.0f;
    float duration = 0.0f;
    int reward = 0;

    AirTimeEndedEvent() = default;
    AirTimeEndedEvent(float d, float t, int r) : distance(d), duration(t), reward(r) {}
};

struct AirTrickPerformedEvent : IEvent {};

struct JumpedEvent : IEvent {};

struct CrashStateChangedEvent : IEvent {
    // The new state: one event type serves both entering and leaving a crash.
    bool crashed = false;

    CrashStateChangedEvent() = default;
    explicit CrashStateChangedEvent(bool isCrashed) : crashed(isCrashed) {}
};

struct PlayerCrushEvent : IEvent {};

struct StopStateChangedEvent : IEvent {
    bool stopped = false;
    bool finished = false;

    StopStateChangedEvent() = default;
    // Two bools told apart by position only: (true, false) is stopped but not finished.
    StopStateChangedEvent(bool isStopped, bool isFinished) : stopped(isStopped), finished(isFinished) {}
};

struct LevelCompletedEvent : IEvent {};

struct BoosterStateChangedEvent : IEvent {
    BoosterState state = BoosterState::Unavailable;

    BoosterStateChangedEvent() = default;
    explicit BoosterStateChangedEvent(BoosterState newState) : state(newState) {}
};

struct PlayerMagnetStateChangedEvent : IEvent {
    bool IsActive = false;

    PlayerMagnetStateChangedEvent() = default;
    explicit PlayerMagnetStateChangedEvent(bool active) : IsActive(active) {}
};

// The rider's physics body was created or replaced (the ragdoll after a crash).
struct PhysicsBodyChangedEvent : IEvent {
    // Borrowed, and null in a default record; a listener that keeps it must swap it at the next
    // event.
    IPhysicsBody* physicsBody = nullptr;

    PhysicsBodyChangedEvent() = default;
    explicit PhysicsBodyChangedEvent(IPhysicsBody* body) : physicsBody(body) {}
};

} // namespace Frostmere
