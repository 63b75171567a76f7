/*
 * Declares the hit and walk components, which share a game object but work without each other, and
 * the controller that switches both by distance. HitableAnimal tells WalkableAnimal about a hit
 * through OnHit, and the controller reaches them through the references in its AnimalLod records.
 * Public fields hold the settings and much of the running state; the cached ones, such as start
 * pose, waypoint positions and squared distances, are filled in Awake, so later changes to their
 * sources need a fresh computation.
 */
#pragma once
// Animals on the hill: they stand or walk their waypoint paths, react to the rider's touch (a
// haptic pulse, a sound, a burst, a knock along the rider's travel and a look back), and are
// hidden and stop simulating far from the camera, with a margin against flicker.
#include "game/world/WorldSound.h"

#include "game/shell/storage/CallbackList.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Frostmere {
class IHaptics;
}

namespace Frostmere::Runtime::Features::LevelsDesign::Animals {

// Loop goes from the last point to the first; PingPong turns round at both ends.
enum class AnimalPathType : std::int32_t { Loop = 0, PingPong = 1 };
// None silences the haptic pulse alone; Medium and Heavy feel the same.
enum class HapticType : std::int32_t { None = 0, Light = 1, Medium = 2, Heavy = 3 };

// Owns the hit state of one animal and has the last word on its collider.
class HitableAnimal final : public Engine::Component, public Engine::IInjectable {
public:
    // Awake looks for the body and collider on the same object if these are empty. The animator
    // and particle are not looked up, and their reactions are skipped when missing.
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::Ref<Engine::Collider> _collider;
    Engine::Ref<Engine::Animator> _animator;
    Engine::Ref<Engine::ParticleSystem> _hitParticle;
    // A mask of layer bits, not a layer number: the default accepts layer 2.
    std::uint32_t _playerLayer = 1u << 2;
    // Used as the speed of the knock in units a second; the body's mass plays no part.
    float _forceMultiplier = 10;
    float _colliderDisableDuration = 2;
    float _lookAtPlayerTurnDuration = 0.2f, _lookAtPlayerHoldDuration = 1, _lookAtVelocityTurnDuration = 0.4f;
    std::string _hitAnimationTrigger = "Hit";
    SoundAsset _hitSound;
    // Used just when _hitSound is not set.
    std::string _hitSoundClip;
    std::shared_ptr<IWorldSoundPlayer> soundPlayer;
    HapticType _hitHaptic = HapticType::Medium;
    // Raised on the first hit after Awake or Restart, not on later ones.
    CallbackList<> OnHit;
    Engine::Vector3 _startPosition{0, 0, 0};
    Engine::Quaternion _startRotation{1, 0, 0, 0};
    bool _wasHit = false;
    // True from a trigger hit until the delay ends or Restart runs; meanwhile SetPhysicsActive
    // leaves the collider alone.
    bool _colliderDisabledByHit = false;
    // The state last asked for by distance, kept so the collider can return to it after a hit.
    bool _physicsActive = true;

    void Inject(Engine::Container& container) override;
    // Keeps a bare pointer, so the haptics object must outlive the animal.
    void Construct(IHaptics& haptics) { _haptics = &haptics; }

    void SetPhysicsActive(bool active);
    void Restart();
    void TestHitFromFront();
    void ResetAnimal() { Restart(); }
    int HapticCount() const { return _haptics_played; }

    void Awake() override;
    void OnDestroy() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnTriggerEnter(Engine::Collider& other) override;
    const char* TypeName() const override { return "HitableAnimal"; }

private:
    void PlayReactions(Engine::Collider& rider);
    void Knock(Engine::Collider& rider);
    void LookSequence(const Engine::Vector3& lookDirection);
    void TurnToVelocity();
    void ScheduleColliderReturn();
    Engine::Tween TurnTo(const Engine::Vector3& direction, float duration);
    // Null until injection; a hit before that passes without a pulse.
    IHaptics* _haptics = nullptr;
    int _haptics_played = 0;
    Engine::Tween _hitReactionSequence;
    std::vector<Engine::Connection> _connections;
};

class WalkableAnimal final : public Engine::Component {
public:
    Engine::Ref<Engine::Animator> _animator;
    // An empty name turns the animator updates off.
    std::string _planarVelocityParameter = "PlanarVelocity";
    std::vector<Engine::Ref<Engine::GameObject>> _waypoints; // a missing one is the animal's own place
    // Speed is in units a second, turning in degrees a second, and each wait is drawn between the
    // two times in seconds.
    float _walkSpeed = 3, _walkRotationSpeed = 180, _waitTimeMin = 1, _waitTimeMax = 3;
    AnimalPathType _pathType = AnimalPathType::Loop;
    float _waypointArrivalDistance = 0.3f;
    std::uint32_t _groundLayer = 1u << 0;
    // Sets both how far above the step the ground ray starts and how far below it reaches.
    float _groundSnapRaycastHeight = 5;
    bool _stopped = false;
    int _currentWaypointIndex = 0;
    // Either 1 or -1, and used by PingPong alone.
    int _pingPongDirection = 1;
    float _waitTimer = 0;
    bool _isWaiting = false;
    // Filled in Awake with one entry per waypoint, in the same order; Update reads these and not
    // the objects.
    std::vector<Engine::Vector3> _waypointPositions;

    bool HasWaypoints() const { return !_waypointPositions.empty(); }
    void StopWalking();
    void ResetWalking();
    // The next waypoint index after arriving.
    void Advance();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    const char* TypeName() const override { return "WalkableAnimal"; }

private:
    void SetPlanarVelocity(float value);
    std::vector<Engine::Connection> _connections;
};

// Holds references, not ownership: a destroyed part is skipped. Both flags start true because
// animals begin switched on, and they must match the applied state, since Evaluate acts just on a
// change.
struct AnimalLod {
    Engine::Ref<Engine::GameObject> _transform;
    std::vector<Engine::Ref<Engine::MeshRenderer>> _renderers;
    Engine::Ref<HitableAnimal> _hitableAnimal;
    Engine::Ref<WalkableAnimal> _walkableAnimal;
    Engine::Ref<Engine::Animator> _animator;
    bool IsVisible = true;
    bool IsSimulating = true;
};

class AnimalsController final : public Engine::Component {
public:
    // The margin is added to both distances for switching off.
    float _visibilityDistance = 300, _simulationDistance = 150, _deactivationMargin = 25;
    std::vector<AnimalLod> _animals;
    // Squared limits, zero until ComputeThresholds runs; call it again after changing a distance
    // or the margin.
    float _sqrVisibilityOn = 0, _sqrVisibilityOff = 0, _sqrSimulationOn = 0, _sqrSimulationOff = 0;
    Engine::Ref<Engine::GameObject> _mainCamera;

    // One evaluation from a viewer's position (the camera's, each frame).
    void Evaluate(const Engine::Vector3& viewer);
    void ComputeThresholds();

    void Awake() override;
    void Start() override;
    void Update() override;
    const char* TypeName() const override { return "AnimalsController"; }

private:
    bool FindCamera();
    void Gather();
    // A frame number; starting at 0 lets the first search run at once.
    std::int64_t _nextCameraSearch = 0;
};

} // namespace Frostmere::Runtime::Features::LevelsDesign::Animals
