#pragma once
// Base of the rider's modules: the controller initialises each once and then fans the run's
// moments out to them through these hooks.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/shell/types/GameState.h"

namespace Engine {
class Collider;
}

namespace Frostmere {
class PlayerController;
}

namespace Frostmere::Player {

class PlayerControllerModule : public Engine::Component {
public:
    bool IsGrounded() const;
    bool IsCrashed() const;
    bool IsStopped() const;

    void Init(PlayerController& controller) {
        _playerController = &controller;
        OnInit();
    }

    virtual void OnInit() {}
    virtual void OnRestart() {}
    virtual void OnMove(Engine::Vector2 /*move*/, Engine::Vector3 /*relativeMove*/) {}
    virtual void OnLaunch(Engine::Vector3 /*force*/) {}
    virtual void OnGroundEnter(float /*impactForce*/, Engine::Collider* /*collider*/, bool /*silent*/) {}
    virtual void OnGroundLeave(bool /*silent*/) {}
    virtual void OnGameStateSwitch(GameState /*state*/) {}
    virtual void OnCrash() {}
    virtual void OnStop() {}

protected:
    PlayerController* _playerController = nullptr;
};

} // namespace Frostmere::Player
