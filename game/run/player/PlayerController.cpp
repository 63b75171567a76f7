/*
 * Keeps the rider's state: crashed or not, stopped or moving, and which physics body stands for
 * the rider. Each physics step measures that body, publishes its speed and decides whether the run
 * has come to rest. Stick input, ground contact and calls such as Launch, Crash and Stop are
 * passed on to the active modules; for those three the event goes out before the modules are told.
 * Awake must come first, since it finds the body and the modules, and Launch is what clears the
 * stopped state.
 */
#include "game/run/player/PlayerController.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/run/GroundChecker.h"
#include "game/run/PhysicsUtility.h"
#include "game/run/RunInterfaces.h"
#include "game/shell/events/RiderEvents.h"
#include "game/run/player/PlayerPhysicsBody.h"
#include "game/run/player/TutorialManagerLegacy.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"

#include <algorithm>

namespace Frostmere {

using Engine::Vector3;

namespace Player {
bool PlayerControllerModule::IsGrounded() const { return _playerController && _playerController->IsGrounded(); }
bool PlayerControllerModule::IsCrashed() const { return _playerController && _playerController->IsCrashed(); }
bool PlayerControllerModule::IsStopped() const { return !_playerController || _playerController->IsStopped(); }
} // namespace Player

void PlayerController::Construct(IRunStickInput* input, bool improvedDetection) {
    const bool bound = _moveConnection.Connected();
    // The old input's handler is released before the pointer is replaced; OnEnable connects only
    // when no connection exists, so otherwise the former input would stay bound.
    if (bound) OnDisable();
    _input = input;
    _isImprovedDetectionEnabled = improvedDetection;
    if (bound || IsActiveAndEnabled()) OnEnable();
}

void PlayerController::Inject(Engine::Container& container) {
    // The improved stop and crash detection is the data set's remote variant, which the game plays.
    Construct(&container.Resolve<IRunStickInput>(), true);
}

template <typename F>
void PlayerController::ForActiveModules(F&& f) {
    for (auto* module : _modules)
        if (module->GetGameObject().ActiveInHierarchy()) f(*module);
}

void PlayerController::Awake() {
    if (_initialised) return;
    _initialised = true;
    _rigidbody = GetGameObject().GetComponent<Engine::Rigidbody>();
    _physicsBody = GetGameObject().GetComponent<PlayerPhysicsBody>();
    if (_groundChecker) {
        _enteredConnection = _groundChecker->OnEntered.Add(
            [this](Engine::Collider* c, bool silent) { OnGroundEnter(c, silent); });
        _leftConnection = _groundChecker->OnLeft.Add([this](bool silent) { OnGroundLeave(silent); });
    }
    GetGameObject().GetComponentsInChildren(_modules, true);
    for (auto* module : _modules) module->Init(*this);
}

void PlayerController::OnEnable() {
    if (_input && !_moveConnection.Connected())
        _moveConnection = _input->OnStickMoved().Add([this](Engine::Vector2 v) { Move(v); });
}

void PlayerController::OnDisable() { _moveConnection.Release(); }

void PlayerController::OnDestroy() {
    if (_groundChecker) {
        _enteredConnection.Release();
        _leftConnection.Release();
    }
}

void PlayerController::Start() { SetCrashed(false); }

void PlayerController::SetCrashed(bool value) {
    // A crash hands over to the ragdoll only if there is one; otherwise the normal body stays in
    // charge. The body is chosen before the early return, so a call that leaves the crash state
    // unchanged, such as one from Start, can still set it.
    PlayerPhysicsBody* wanted = value && _ragdollBody ? _ragdollBody : _physicsBody;
    if (wanted != _actualPhysicsBody) {
        _actualPhysicsBody = wanted;
        EventBus<PhysicsBodyChangedEvent>::Raise(PhysicsBodyChangedEvent(wanted));
    }
    if (_isCrashed == value) return;
    _isCrashed = value;
    if (value) _crashTime = GetTime().GameSeconds();
    EventBus<CrashStateChangedEvent>::Raise(CrashStateChangedEvent(value));
}

Vector3 PlayerController::GetPosition() const {
    if (_actualPhysicsBody) return _actualPhysicsBody->Position();
    return _rigidbody ? _rigidbody->Position() : GetTransform().Position();
}

Vector3 PlayerController::Position() const {
    return _actualPhysicsBody ? _actualPhysicsBody->GetTransform().Position() : GetTransform().Position();
}

Vector3 PlayerController::Velocity() const { return _rigidbody ? _rigidbody->Velocity() : Vector3(0); }

bool PlayerController::IsGrounded() const { return !_groundChecker || _groundChecker->IsOnGround(); }

void PlayerController::FixedUpdate() {
    PlayerPhysicsBody* body = _actualPhysicsBody ? _actualPhysicsBody : _physicsBody;
    if (!body) return;
    body->Measure(); // the same step's velocity whichever component steps first
    Vector3 v = body->Velocity();
    // Sliding backwards counts as standing still.
    if (!_isCrashed && v.z < -0.1f) v = Vector3(0);
    // Index 0 holds the previous step's velocity and index 1 the current one; OnGroundEnter
    // measures a landing against the older.
    _lastVelocities[0] = _lastVelocities[1];
    _lastVelocities[1] = v;
    _speed = body->Speed();
    _verticalSpeed = body->VerticalSpeed();
    EventBus<SpeedChangedEvent>::Raise(SpeedChangedEvent(_speed, _verticalSpeed));

    const double now = GetTime().GameSeconds();
    // For the first second after a launch nothing below can end the run, so a rider still slow at
    // the start is not stopped.
    if (now - _launchTime < 1.0 || _isStopped) return;
    // With the improved detection a crash gets half a second before it can end the run.
    if (_isImprovedDetectionEnabled && now - _crashTime < 0.5) return;

    Engine::PhysicsWorld* world = GetRuntime().GetSystem<Engine::PhysicsWorld>();
    if (!world) return;
    const Vector3 p = body->Position();
    Engine::RaycastHit hit;
    // The probe starts 0.25 above the body and looks down. With something below, or within 1.0 of
    // the body as tested next, BrakeOrStop decides by velocity; with nothing near, a speed under
    // 0.95 stops the run outright.
    if (world->SphereCast(p + Vector3(0, 0.25f, 0), 0.1f, Vector3(0, -1, 0), hit, 1.5f, StopProbeMask)) {
        BrakeOrStop(v);
        return;
    }
    static std::array<Engine::Collider*, 1> s_coll;
    s_coll[0] = nullptr;
    if (world->OverlapSphere(p, 1.0f, s_coll, StopProbeMask) > 0) {
        BrakeOrStop(v);
    } else if (_speed < 0.95f) {
        Stop(false);
    }
}

void PlayerController::BrakeOrStop(const Vector3& v) {
    const float length = glm::length(v);
    // Three bands: at 2.0 or more nothing happens, below 0.5 the run stops, and between them the
    // body is slowed. The velocity passed in may have been zeroed for backward sliding, which
    // lands in the stop band.
    if (length >= 2.0f) return;
    if (length < 0.5f) {
        Stop(false);
        return;
    }
    PlayerPhysicsBody* body = _actualPhysicsBody ? _actualPhysicsBody : _physicsBody;
    // With a step of 0.02, x and z keep 98 % of their speed each step; y is untouched.
    const float keep = 1.0f - Engine::Math::Clamp01(GetTime().FixedDeltaTime());
    Vector3 braked = body->Velocity();
    braked.x *= keep;
    braked.z *= keep;
    body->SetVelocity(braked);
}

void PlayerController::Stop(bool finish) {
    if (_isStopped) return;
    // A finish leaves the velocity alone; only the other kind of stop halts the rigidbody, and a
    // kinematic one is skipped.
    if (!finish && _rigidbody && !_rigidbody->IsKinematic()) _rigidbody->SetVelocity(Vector3(0));
    _isStopped = true;
    EventBus<StopStateChangedEvent>::Raise(StopStateChangedEvent(true, finish));
    OnStopped(finish);
    ForActiveModules([](Player::PlayerControllerModule& m) { m.OnStop(); });
}

void PlayerController::Launch(const Vector3& force) {
    _launchTime = GetTime().GameSeconds();
    _isStopped = false;
    EventBus<StopStateChangedEvent>::Raise(StopStateChangedEvent(false, false));
    ForActiveModules([&](Player::PlayerControllerModule& m) { m.OnLaunch(force); });
}

void PlayerController::Move(const Engine::Vector2& move) {
    if (_isCrashed || _isStopped) return;
    const Vector3 local(move.x, 0, move.y);
    // The w of 0 applies the camera's rotation without its position. The result is not flattened,
    // so a tilted camera can give it a vertical part.
    const Vector3 relative = _camera ? Vector3(_camera->LocalToWorld() * Engine::Vector4(local, 0)) : local;
    ForActiveModules([&](Player::PlayerControllerModule& m) { m.OnMove(move, relative); });
}

void PlayerController::OnGroundEnter(Engine::Collider* collider, bool silent) {
    float impactForce = 0;
    if (collider) {
        Vector3 hitPoint;
        const Vector3 n = PhysicsUtility::GetNormalTo(*collider, GetTransform().Position(), hitPoint);
        // Only the speed into the surface counts: with normal (0, 1, 0) and velocity (0, -6, 10)
        // the force is 6. Moving away gives 0, as does a missing collider.
        impactForce = std::max(0.0f, -glm::dot(n, _lastVelocities[0]));
    }
    ForActiveModules([&](Player::PlayerControllerModule& m) { m.OnGroundEnter(impactForce, collider, silent); });
}

void PlayerController::OnGroundLeave(bool silent) {
    ForActiveModules([&](Player::PlayerControllerModule& m) { m.OnGroundLeave(silent); });
}

void PlayerController::Crash() {
    if (_isCrashed) return;
    SetCrashed(true);
    OnCrashed();
    ForActiveModules([](Player::PlayerControllerModule& m) { m.OnCrash(); });
}

void PlayerController::Restart() {
    // Modules go first, before the object is switched off and on. The rider ends up stopped with
    // finish false, without OnStopped or the modules' OnStop being called, and stays so until
    // Launch.
    ForActiveModules([](Player::PlayerControllerModule& m) { m.OnRestart(); });
    GetGameObject().SetActive(false);
    GetGameObject().SetActive(true);
    SetCrashed(false);
    _isStopped = true;
    EventBus<StopStateChangedEvent>::Raise(StopStateChangedEvent(true, false));
}

void PlayerController::OnGameStateSwitch(GameState state) {
    ForActiveModules([&](Player::PlayerControllerModule& m) { m.OnGameStateSwitch(state); });
}

void PlayerController::SetIceFactor(float factor) {
    if (factor > 0.1f) TutorialManagerLegacy::ShowIceTutorial();
    _iceFactor = factor;
}

} // namespace Frostmere
