/*
 * The body is held kinematic from restart until launch, then its damping and centre of mass follow
 * the ground events. UpdateDrag reads the grounded state itself, so that state must be up to date
 * before OnGroundEnter or OnGroundLeave is called.
 */
#include "game/run/player/modules/PlayerRigidbodyStateModule.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/run/player/PlayerController.h"

namespace Frostmere::Player::Modules {

void PlayerRigidbodyStateModule::OnInit() {
    _rigidbody = _playerController->Rigidbody();
    ApplyCenterOfMass();
}

void PlayerRigidbodyStateModule::ApplyCenterOfMass() {
    if (!_rigidbody) return;
    // The configured point is in this module's space while the body wants its own, so it goes
    // through world space.
    const Engine::Vector3 world = GetTransform().TransformPoint(_settings.centerOfMass);
    _rigidbody->SetCenterOfMass(_rigidbody->GetTransform().InverseTransformPoint(world));
}

void PlayerRigidbodyStateModule::SetTrickMode(bool trickMode) {
    if (_trickMode == trickMode) return;
    _trickMode = trickMode;
    UpdateDrag();
}

void PlayerRigidbodyStateModule::UpdateDrag() {
    if (!_rigidbody) return;
    // Ground damping takes precedence; trick mode makes a difference only in the air.
    if (IsGrounded()) _rigidbody->SetAngularDrag(_settings.defaultAngularDrag);
    else _rigidbody->SetAngularDrag(_trickMode ? _settings.trickModeAngularDrag : _settings.airboneAngularDrag);
}

void PlayerRigidbodyStateModule::OnRestart() {
    if (_rigidbody) _rigidbody->SetKinematic(true);
}

void PlayerRigidbodyStateModule::OnLaunch(Engine::Vector3 force) {
    if (!_rigidbody) return;
    // This must come before the push, because a kinematic body does not respond to forces.
    _rigidbody->SetKinematic(false);
    _rigidbody->GetGameObject().SetParent(nullptr, true);
    // The impulse as a velocity change: a body leaving kinematic keeps no mass until the world
    // rebuilds it in the next step, and an impulse would be lost.
    _rigidbody->AddForce(Engine::Vector3(force.x, 0, force.y) / _rigidbody->Mass(), Engine::ForceMode::VelocityChange);
}

// Leaving the ground resets the centre of mass, so each landing has to apply it again.
void PlayerRigidbodyStateModule::OnGroundEnter(float, Engine::Collider*, bool) {
    UpdateDrag();
    ApplyCenterOfMass();
}

void PlayerRigidbodyStateModule::OnGroundLeave(bool) {
    UpdateDrag();
    if (_rigidbody) _rigidbody->ResetCenterOfMass();
}

} // namespace Frostmere::Player::Modules
