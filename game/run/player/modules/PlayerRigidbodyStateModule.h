/*
 * Control comes from the controller's events rather than a per-step update; SetTrickMode is the
 * one input that can change damping between them.
 */
#pragma once
// Owns the rider body's kinematic flag, centre of mass, angular damping and the launch impulse.
#include "game/run/player/PlayerControllerModule.h"

namespace Engine {
class Rigidbody;
}

namespace Frostmere::Player::Modules {

class PlayerRigidbodyStateModule final : public PlayerControllerModule {
public:
    struct Settings {
        float defaultAngularDrag = 5.0f;
        float airboneAngularDrag = 0.05f;
        float trickModeAngularDrag = 10.0f;
        // Given in the module's space and used on the ground; a point below the origin makes the
        // sled harder to tip over.
        Engine::Vector3 centerOfMass{0, -1, 0};
    };
    void Configure(const Settings& settings) { _settings = settings; }

    void SetTrickMode(bool trickMode);
    void UpdateDrag();

    void OnInit() override;
    void OnRestart() override;
    void OnLaunch(Engine::Vector3 force) override;
    void OnGroundEnter(float impactForce, Engine::Collider* collider, bool silent) override;
    void OnGroundLeave(bool silent) override;

private:
    void ApplyCenterOfMass();

    Settings _settings;
    // Not owned, and null until OnInit; the methods that use it check for that.
    Engine::Rigidbody* _rigidbody = nullptr;
    bool _trickMode = false;
};

} // namespace Frostmere::Player::Modules
