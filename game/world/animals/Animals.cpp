/*
 * Turns a rider's touch into an animal's reactions, walks animals along waypoints and switches
 * them on and off by distance from the camera. A contact plays the reactions; a trigger contact
 * also knocks the body loose and takes the collider away for a while. The first hit of a run
 * raises OnHit, which stops the walker on the same object, and RestartEvent puts both back. The
 * collider has two masters, the hit and the distance check, so _colliderDisabledByHit and
 * _physicsActive together decide whether it is on.
 */
#include "game/world/animals/Animals.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/types/IRideLinks.h"
#include "game/world/ParticleUtility.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::Features::LevelsDesign::Animals {
namespace {

using Engine::Vector3;

// Drops the height and scales to length 1, so (3, 5, 4) gives (0.6, 0, 0.8). A nearly vertical or
// zero vector gives zero, which Knock turns into no speed and TurnTo into keeping the present
// rotation.
Vector3 Horizontal(const Vector3& v) {
    const Vector3 h(v.x, 0, v.z);
    const float len = glm::length(h);
    return len > 0.00001f ? h / len : Vector3(0);
}

} // namespace

// --- hits ---

void HitableAnimal::Inject(Engine::Container& container) { Construct(container.Resolve<IHaptics>()); }

void HitableAnimal::Awake() {
    // References that are already set win; the lookups fill just the empty ones.
    if (!_rigidbody) _rigidbody = GetGameObject().GetComponent<Engine::Rigidbody>();
    if (!_collider) _collider = GetGameObject().GetComponent<Engine::Collider>();
    if (!soundPlayer) soundPlayer = std::make_shared<AudioFrontEndSoundPlayer>();
    if (!_hitSound && !_hitSoundClip.empty()) _hitSound = MakeSoundAsset(GetRuntime(), _hitSoundClip, 80);
    // Restart returns to this pose, so it has to be taken before walking or a knock moves the
    // animal.
    _startPosition = GetTransform().Position();
    _startRotation = GetTransform().Rotation();
    // The body stays kinematic until Knock releases it, which leaves the walker free to move the
    // transform directly.
    if (auto* body = _rigidbody.Get()) body->SetKinematic(true);
    _connections.push_back(EventBus<RestartEvent>::Register(this, &HitableAnimal::Restart));
}

void HitableAnimal::OnDestroy() { _connections.clear(); }

// A solid contact gives the reactions alone: no knock, and the collider stays on. The layer number
// is turned into a bit, so layer 2 matches a mask of 4.
void HitableAnimal::OnCollisionEnter(const Engine::Collision& collision) {
    if (collision.collider && (_playerLayer & (1u << collision.collider->GetGameObject().Layer())))
        PlayReactions(*collision.collider);
}

void HitableAnimal::OnTriggerEnter(Engine::Collider& other) {
    if ((_playerLayer & (1u << other.GetGameObject().Layer())) == 0) return;
    // Raised together with switching the collider off, so that SetPhysicsActive does not turn it
    // on again before the delay has run out.
    _colliderDisabledByHit = true;
    if (auto* c = _collider.Get()) c->SetEnabled(false);
    Knock(other);
    PlayReactions(other);
    ScheduleColliderReturn();
}

// Haptics, sound, burst and look back repeat on each accepted contact, while the animation trigger
// and OnHit wait for Restart after the first one.
void HitableAnimal::PlayReactions(Engine::Collider& rider) {
    if (_haptics && _hitHaptic != HapticType::None) {
        // The device offers two strengths: a medium tap is felt as the strong one.
        if (_hitHaptic == HapticType::Light) _haptics->Light();
        else _haptics->Heavy();
        ++_haptics_played;
    }
    if (soundPlayer && _hitSound) soundPlayer->PlayAt(*_hitSound, GetTransform().Position(), 5.0f);
    if (auto* particle = _hitParticle.Get()) {
        // The burst appears on the rider's surface at the point nearest the animal's origin.
        particle->GetTransform().SetPosition(rider.ClosestPoint(GetTransform().Position()));
        ParticleUtility::Play(*particle);
    }
    if (!_wasHit) {
        _wasHit = true;
        if (auto* animator = _animator.Get()) animator->SetTrigger(_hitAnimationTrigger);
        OnHit();
    }
    // Points from the animal to the rider with the height removed, so the animal turns without
    // tilting.
    LookSequence(Horizontal(rider.GetTransform().Position() - GetTransform().Position()));
}

// Takes just the direction of the rider's travel, or the way the rider faces if it has no body. A
// rider moving at (0, -3, 20) with a multiplier of 10 sends the animal off at (0, 0, 10), however
// fast the rider was.
void HitableAnimal::Knock(Engine::Collider& rider) {
    auto* riderBody = rider.AttachedRigidbody();
    const Vector3 travel = Horizontal(riderBody ? riderBody->Velocity() : rider.GetTransform().Forward());
    if (auto* body = _rigidbody.Get()) {
        // Awake and Restart leave the body kinematic, so it is released before it gets its speed.
        body->SetKinematic(false);
        body->SetVelocity(travel * _forceMultiplier);
    }
}

// Builds a rotation tween from the current rotation, or an empty one when there is no tween
// system. The tween targets the game object, which is how Restart finds and ends it.
Engine::Tween HitableAnimal::TurnTo(const Vector3& direction, float duration) {
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    if (!tweens) return {};
    Engine::Ref<Engine::GameObject> self(&GetGameObject());
    const Engine::Quaternion target = glm::length(direction) > 0 ? Engine::Math::LookRotation(direction)
                                                                 : GetTransform().Rotation();
    // The callbacks hold a checked reference instead of this, because the tween can outlive the
    // animal.
    return tweens
        ->To<Engine::Quaternion>([self] { return self ? self->GetTransform().Rotation() : Engine::Quaternion(1, 0, 0, 0); },
                                 [self](const Engine::Quaternion& q) {
                                     if (self) self->GetTransform().SetRotation(q);
                                 },
                                 target, duration)
        .SetTarget(Engine::Ref<Engine::Object>(&GetGameObject()));
}

void HitableAnimal::LookSequence(const Vector3& lookDirection) {
    // A new hit replaces the running sequence, otherwise two of them would turn the animal at
    // once.
    _hitReactionSequence.Kill();
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    if (!tweens) return;
    Engine::Ref<HitableAnimal> self(this);
    auto seq = tweens->MakeSequence();
    // With the default times the turn takes 0.2 s and the hold 1 s, so TurnToVelocity runs 1.2 s
    // after the hit and reads the speed the body has by then.
    seq.Append(TurnTo(lookDirection, _lookAtPlayerTurnDuration)).AppendInterval(_lookAtPlayerHoldDuration);
    seq.AppendCallback([self] {
        if (self) self->TurnToVelocity();
    });
    seq.SetTarget(Engine::Ref<Engine::Object>(&GetGameObject()));
    _hitReactionSequence = seq;
}

void HitableAnimal::TurnToVelocity() {
    auto* body = _rigidbody.Get();
    if (!body) return;
    const Vector3 v = body->Velocity();
    const Vector3 flat(v.x, 0, v.z);
    // The limit is on the squared speed: below 0.1 units a second the direction means little, and
    // the animal keeps facing where it looked.
    if (glm::dot(flat, flat) > 0.01f) TurnTo(flat, _lookAtVelocityTurnDuration);
}

void HitableAnimal::ScheduleColliderReturn() {
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    if (!tweens) return;
    Engine::Ref<HitableAnimal> self(this);
    // Not cancelled by a restart: it leaves the collider as the distance activation wants it.
    tweens->DelayedCall(_colliderDisableDuration, [self] {
        auto* a = self.Get();
        if (!a) return;
        a->_colliderDisabledByHit = false;
        // Follows the latest distance state: an animal that went out of range during the delay
        // keeps its collider off.
        if (auto* c = a->_collider.Get()) c->SetEnabled(a->_physicsActive);
    });
}

// Records the wanted state even while a hit holds the collider off; ScheduleColliderReturn or
// Restart applies it later.
void HitableAnimal::SetPhysicsActive(bool active) {
    _physicsActive = active;
    SetEnabled(active);
    if (!_colliderDisabledByHit)
        if (auto* c = _collider.Get()) c->SetEnabled(active);
}

void HitableAnimal::Restart() {
    _wasHit = false;
    // Tweens are ended before the pose is restored, or a running turn would write its own rotation
    // over the start rotation.
    _hitReactionSequence.Kill();
    // Reaches the turn begun by TurnToVelocity too, which _hitReactionSequence does not hold.
    if (auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>())
        tweens->KillTarget(Engine::Ref<Engine::Object>(&GetGameObject()));
    // Speeds are cleared while the body is still dynamic, and a body that was not knocked is left
    // alone.
    if (auto* body = _rigidbody.Get(); body && !body->IsKinematic()) {
        body->SetVelocity(Vector3(0));
        body->SetAngularVelocity(Vector3(0));
        body->SetKinematic(true);
    }
    _colliderDisabledByHit = false;
    if (auto* c = _collider.Get()) c->SetEnabled(_physicsActive);
    GetTransform().SetPositionAndRotation(_startPosition, _startRotation);
}

// Plays a hit without a rider: a knock along the animal's own forward, then a look the opposite
// way. It leaves out haptics, sound and OnHit and does not set _wasHit, so a real touch afterwards
// still counts as the first.
void HitableAnimal::TestHitFromFront() {
    Restart();
    _colliderDisabledByHit = true;
    if (auto* c = _collider.Get()) c->SetEnabled(false);
    const Vector3 forward = Horizontal(GetTransform().Forward());
    if (auto* body = _rigidbody.Get()) {
        body->SetKinematic(false);
        body->SetVelocity(forward * _forceMultiplier);
    }
    if (auto* particle = _hitParticle.Get()) {
        particle->GetTransform().SetPosition(GetTransform().Position());
        ParticleUtility::Play(*particle);
    }
    if (auto* animator = _animator.Get()) animator->SetTrigger(_hitAnimationTrigger);
    LookSequence(-forward);
    ScheduleColliderReturn();
}

// --- walking ---

void WalkableAnimal::Awake() {
    // Positions are copied once, so moving a waypoint object later does not change the path.
    for (auto& w : _waypoints) _waypointPositions.push_back(w ? w->GetTransform().Position() : GetTransform().Position());
    // An animal without a HitableAnimal simply walks on, as nothing else here stops it.
    if (auto* hitable = GetGameObject().GetComponent<HitableAnimal>())
        _connections.push_back(hitable->OnHit.Add([this] { StopWalking(); }));
    _connections.push_back(EventBus<RestartEvent>::Register(this, &WalkableAnimal::ResetWalking));
}

void WalkableAnimal::OnDestroy() { _connections.clear(); }

void WalkableAnimal::SetPlanarVelocity(float value) {
    if (auto* animator = _animator.Get(); animator && !_planarVelocityParameter.empty())
        animator->SetFloat(_planarVelocityParameter, value);
}

// Holds until ResetWalking; the animator gets zero once here because Update returns early from now
// on.
void WalkableAnimal::StopWalking() {
    _stopped = true;
    SetPlanarVelocity(0);
}

// Restores the walk state alone. The animal's place is put back by HitableAnimal::Restart, which
// listens to the same event.
void WalkableAnimal::ResetWalking() {
    _stopped = false;
    _isWaiting = false;
    _waitTimer = 0;
    _currentWaypointIndex = 0;
    _pingPongDirection = 1;
}

void WalkableAnimal::Advance() {
    const int count = static_cast<int>(_waypointPositions.size());
    // With fewer than two points there is nowhere to go, and the ping-pong turn below would
    // produce index -1 or 1, outside the list.
    if (count < 2) return;
    if (_pathType == AnimalPathType::Loop) {
        _currentWaypointIndex = (_currentWaypointIndex + 1) % count;
        return;
    }
    // With three points the index runs 0, 1, 2, 1, 0, 1. Stepping from 2 gives 3, which flips the
    // direction and lands on 1, so an end point is not visited twice in a row.
    _currentWaypointIndex += _pingPongDirection;
    if (_currentWaypointIndex >= count) {
        _pingPongDirection = -1;
        _currentWaypointIndex = count - 2;
    } else if (_currentWaypointIndex < 0) {
        _pingPongDirection = 1;
        _currentWaypointIndex = 1;
    }
}

void WalkableAnimal::Update() {
    if (_stopped || !HasWaypoints()) return;
    const float dt = GetTime().DeltaTime();
    // The index moves on when the wait ends, not on arrival, and walking resumes in the following
    // frame.
    if (_isWaiting) {
        _waitTimer -= dt;
        if (_waitTimer <= 0) {
            _isWaiting = false;
            Advance();
        }
        return;
    }
    auto& t = GetTransform();
    const Vector3 position = t.Position();
    // HasWaypoints has ruled out an empty list, so the upper bound is at least 0; the clamp covers
    // an index set from outside, as the field is public.
    const Vector3 target = _waypointPositions[static_cast<std::size_t>(
        std::clamp(_currentWaypointIndex, 0, static_cast<int>(_waypointPositions.size()) - 1))];
    // Height is ignored, so a waypoint floating above the ground can still be reached.
    const Vector3 offset(target.x - position.x, 0, target.z - position.z);
    if (glm::dot(offset, offset) <= _waypointArrivalDistance * _waypointArrivalDistance) {
        _isWaiting = true;
        _waitTimer = GetRuntime().GetRandom().Range(_waitTimeMin, _waitTimeMax);
        SetPlanarVelocity(0);
        return;
    }
    // The arrival test has returned for an offset of zero, so the length can be divided by.
    const Vector3 direction = offset / glm::length(offset);
    Vector3 step = position + direction * _walkSpeed * dt;
    if (auto* physics = GetRuntime().GetSystem<Engine::PhysicsWorld>()) {
        Engine::RaycastHit hit;
        // With a height of 5 the ray starts 5 above the step and ends 5 below it. A hit supplies
        // the new height; a miss keeps the old one.
        if (physics->Raycast(step + Vector3(0, _groundSnapRaycastHeight, 0), Vector3(0, -1, 0), hit, 2 * _groundSnapRaycastHeight,
                             _groundLayer, Engine::QueryTriggerInteraction::Ignore))
            step = hit.point;
    }
    const Engine::Quaternion want = Engine::Math::LookRotation(direction);
    const Engine::Quaternion now = t.Rotation();
    const float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(now) * want)));
    const float maxTurn = _walkRotationSpeed * dt;
    // Turns by at most maxTurn: at 180 degrees a second and a 0.02 s frame that is 3.6 degrees, so
    // 90 degrees left gives a fraction of 0.04. The tiny-angle test avoids dividing by almost zero
    // when dt is 0.
    const Engine::Quaternion turned = angle <= maxTurn || angle < 1e-4f ? want : glm::slerp(now, want, maxTurn / angle);
    t.SetPositionAndRotation(step, turned);
    SetPlanarVelocity(_walkSpeed);
}

// --- distance activation ---

void AnimalsController::ComputeThresholds() {
    // A negative margin would put the off distance inside the on distance and bring the flicker
    // back.
    const float margin = std::max(0.0f, _deactivationMargin);
    // Squares spare a root per animal. With the defaults an animal appears within 90000 (300²) and
    // vanishes beyond 105625 (325²); for simulation the pair is 22500 and 30625.
    _sqrVisibilityOn = _visibilityDistance * _visibilityDistance;
    _sqrVisibilityOff = (_visibilityDistance + margin) * (_visibilityDistance + margin);
    _sqrSimulationOn = _simulationDistance * _simulationDistance;
    _sqrSimulationOff = (_simulationDistance + margin) * (_simulationDistance + margin);
}

void AnimalsController::Awake() { ComputeThresholds(); }

void AnimalsController::Gather() {
    std::vector<HitableAnimal*> animals;
    GetGameObject().GetComponentsInChildren(animals, true);
    for (auto* a : animals) {
        AnimalLod lod;
        lod._transform = &a->GetGameObject();
        std::vector<Engine::MeshRenderer*> renderers;
        a->GetGameObject().GetComponentsInChildren(renderers, true);
        // Renderers that are off at this moment are left out, so Evaluate does not reveal
        // something that was hidden on purpose.
        for (auto* r : renderers)
            if (r->Enabled()) lod._renderers.emplace_back(r);
        lod._hitableAnimal = a;
        lod._walkableAnimal = a->GetGameObject().GetComponent<WalkableAnimal>();
        lod._animator = a->GetGameObject().GetComponentInChildren<Engine::Animator>(true);
        _animals.push_back(std::move(lod));
    }
}

// At the first frame, once the animals' own meshes are built.
void AnimalsController::Start() {
    Gather();
    // Evaluates at once, so distant animals are switched off in this same call if the camera is
    // found.
    Update();
}

bool AnimalsController::FindCamera() {
    if (_mainCamera) return true;
    // Looked up again at most once a second while missing.
    if (GetTime().FrameCount() < _nextCameraSearch) return false;
    // The wait is counted in frames: a miss at frame 100 allows the next search at frame 160.
    _nextCameraSearch = GetTime().FrameCount() + 60;
    auto& scenes = GetRuntime().Scenes();
    for (std::size_t i = 0; i < scenes.SceneCount() && !_mainCamera; ++i) {
        std::vector<Engine::Camera*> cameras;
        scenes.SceneAt(i).FindComponents(cameras);
        for (auto* c : cameras)
            if (c->GetGameObject().CompareTag("MainCamera")) {
                _mainCamera = &c->GetGameObject();
                break;
            }
    }
    return static_cast<bool>(_mainCamera);
}

void AnimalsController::Update() {
    // Without a camera the animals keep the state they last had.
    if (!FindCamera()) return;
    Evaluate(_mainCamera->GetTransform().Position());
}

// Compares each animal with the off limit while it is on and with the on limit while it is off. At
// 310 units a visible animal stays visible (96100 is under 105625), but a hidden one stays hidden
// (96100 is over 90000).
void AnimalsController::Evaluate(const Vector3& viewer) {
    for (auto& lod : _animals) {
        auto* object = lod._transform.Get();
        if (!object) continue;
        const Vector3 d = object->GetTransform().Position() - viewer;
        const float d2 = glm::dot(d, d);
        const bool visible = d2 <= (lod.IsVisible ? _sqrVisibilityOff : _sqrVisibilityOn);
        const bool simulating = d2 <= (lod.IsSimulating ? _sqrSimulationOff : _sqrSimulationOn);
        if (visible != lod.IsVisible) {
            lod.IsVisible = visible;
            for (auto& r : lod._renderers)
                if (auto* renderer = r.Get()) renderer->SetEnabled(visible);
        }
        // Independent of visibility: with the default distances an animal 200 units away is drawn
        // but stands still.
        if (simulating != lod.IsSimulating) {
            lod.IsSimulating = simulating;
            // Goes through SetPhysicsActive and not straight to the collider, so a pending hit
            // keeps its say.
            if (auto* a = lod._hitableAnimal.Get()) a->SetPhysicsActive(simulating);
            if (auto* w = lod._walkableAnimal.Get()) w->SetEnabled(simulating);
            if (auto* animator = lod._animator.Get()) animator->SetEnabled(simulating);
        }
    }
}

} // namespace Frostmere::Runtime::Features::LevelsDesign::Animals
