#pragma once
// The rider's root component. It does not steer or push: it gathers the rider's modules and
// fans the run's moments out to them, detects when the rider has come to rest, switches between
// the sled's body and the crash ragdoll's, and reports speed, stop, crash and body changes.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/di/IInjectable.h"
#include "game/run/player/PlayerControllerModule.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/types/GameState.h"

#include <array>
#include <vector>

namespace Engine {
class Collider;
class Rigidbody;
} // namespace Engine

namespace Frostmere {

class GroundChecker;
class IRunStickInput;
class PlayerPhysicsBody;

class PlayerController final : public Engine::Component, public Engine::IInjectable {
public:
    // The stop test's probe: layers 0 and 7.
    static constexpr std::uint32_t StopProbeMask = 129;

    CallbackList<bool> OnStopped; // (finish)
    CallbackList<> OnCrashed;

    void Construct(IRunStickInput* input, bool improvedDetection);
    void Inject(Engine::Container& container) override;

    // Scene set-up, before the object wakes.
    void SetGroundChecker(GroundChecker* checker) { _groundChecker = checker; }
    void SetColliders(std::vector<Engine::Collider*> colliders) { Colliders = std::move(colliders); }
    void SetCamera(Engine::Transform* camera) { _camera = camera; }
    void SetImprovedDetection(bool enabled) { _isImprovedDetectionEnabled = enabled; }

    void Launch(const Engine::Vector3& force);
    void Move(const Engine::Vector2& move);
    void Stop(bool finish);
    void Crash();
    void Restart();
    void OnGameStateSwitch(GameState state);
    void OnGroundEnter(Engine::Collider* collider, bool silent);
    void OnGroundLeave(bool silent);
    void SetIceFactor(float factor);
    // The crash ragdoll's body; without one a crash keeps the sled's body.
    void SetRagdoll(PlayerPhysicsBody* ragdollBody) { _ragdollBody = ragdollBody; }

    Engine::Vector3 GetPosition() const;
    Engine::Vector3 Position() const;
    Engine::Vector3 Velocity() const;
    bool IsGrounded() const;
    bool IsCrashed() const { return _isCrashed; }
    bool IsStopped() const { return _isStopped; }
    float Speed() const { return _speed; }
    float VerticalSpeed() const { return _verticalSpeed; }
    float IceFactor() const { return _iceFactor; }
    bool IsImprovedDetectionEnabled() const { return _isImprovedDetectionEnabled; }
    Engine::Rigidbody* Rigidbody() const { return _rigidbody; }
    PlayerPhysicsBody* ActualPhysicsBody() const { return _actualPhysicsBody; }
    GroundChecker* GetGroundChecker() const { return _groundChecker; }
    Engine::Transform* Camera() const { return _camera; }
    std::vector<Engine::Collider*> Colliders;

    template <typename T>
    bool TryGetModule(T*& module) const {
        for (auto* m : _modules)
            if (auto* t = dynamic_cast<T*>(m)) {
                module = t;
                return true;
            }
        module = nullptr;
        return false;
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;
    void FixedUpdate() override;

private:
    void SetCrashed(bool value);
    void BrakeOrStop(const Engine::Vector3& v);
    template <typename F>
    void ForActiveModules(F&& f);

    GroundChecker* _groundChecker = nullptr;
    IRunStickInput* _input = nullptr;
    Engine::Transform* _camera = nullptr;
    Engine::Rigidbody* _rigidbody = nullptr;
    PlayerPhysicsBody* _physicsBody = nullptr;
    PlayerPhysicsBody* _ragdollBody = nullptr;
    PlayerPhysicsBody* _actualPhysicsBody = nullptr;
    std::vector<Player::PlayerControllerModule*> _modules;
    std::array<Engine::Vector3, 2> _lastVelocities{Engine::Vector3(0), Engine::Vector3(0)};
    double _launchTime = -1e9;
    double _crashTime = -1e9;
    float _speed = 0;
    float _verticalSpeed = 0;
    float _iceFactor = 0;
    bool _isImprovedDetectionEnabled = true;
    bool _isCrashed = false;
    bool _isStopped = true;
    bool _initialised = false;
    Engine::Connection _enteredConnection, _leftConnection, _moveConnection;
};

} // namespace Frostmere
