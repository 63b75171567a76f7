/*
 * Builds the rider's visible parts and drives them from player events. A look from the wardrobe,
 * either the current one or a later selection, reaches SetSkin or SetSled, which destroys the old
 * model, builds a new one under its holder and raises a changed event. Each new sled is also
 * handed to the skin module, so that hands and legs aim at its holds. Crash, stop and restart move
 * the skin between riding, ragdoll and idle, while per-frame updates handle the lean, the stand-up
 * delay, the board's punch and the menu's animation triggers.
 */
#include "game/run/rider/RiderModules.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/di/Container.h"
#include "game/run/player/PlayerController.h"
#include "game/run/rider/IKController.h"
#include "game/run/rider/IRiderWardrobe.h"
#include "game/run/rider/Ragdoll.h"
#include "game/run/rider/RiderModels.h"
#include "game/run/rider/Skin.h"
#include "game/run/rider/Sled.h"
#include "game/run/RunInterfaces.h"
#include "game/economy/customization/Catalogues.h"
#include "game/shell/events/EventBus.h"

#include <cmath>

namespace Frostmere {

// Both looks are fixed here in code, without a catalogue lookup; a look field not set here keeps
// its own default.
DefaultRiderWardrobe::DefaultRiderWardrobe() {
    _skin.id = "skin_default";
    _skin.coat = {0.15f, 0.35f, 0.75f};
    _skin.trim = {0.85f, 0.12f, 0.15f};
    _skin.face = {0.95f, 0.8f, 0.65f};
    _skin.hat = {0.9f, 0.9f, 0.2f};
    _skin.hatShape = Customization::HatShape::Bobble;
    _skin.accessory = Customization::Accessory::Scarf;
    _sled.id = "sled_default";
    _sled.deck = {0.62f, 0.36f, 0.18f};
    _sled.runners = {0.75f, 0.78f, 0.82f};
    _sled.accent = {0.85f, 0.12f, 0.15f};
}

} // namespace Frostmere

namespace Frostmere::Player::Modules {

using Engine::Vector3;

void PlayerSkinModule::Inject(Engine::Container& container) { Construct(container.Resolve<IRiderWardrobe>()); }

// An enable that came before the wardrobe was known could not subscribe, so an active module runs
// OnEnable again here. The current look may be answered later, even after this module is gone; the
// weak pointer to _alive expires with the module and the answer is then dropped.
void PlayerSkinModule::Construct(IRiderWardrobe& wardrobe) {
    _wardrobe = &wardrobe;
    if (IsActiveAndEnabled()) OnEnable();
    wardrobe.CurrentSkin([this, alive = std::weak_ptr<bool>(_alive)](const Customization::SkinLook& look) {
        if (!alive.expired()) SetSkin(look);
    });
}

// The skin follows the selection only while the module is on.
void PlayerSkinModule::OnEnable() {
    // The Connected test keeps a second call, from Construct or a repeated enable, from
    // subscribing twice and building each selected skin twice.
    if (_wardrobe && !_selection.Connected())
        _selection = _wardrobe->OnSkinSelected([this](const Customization::SkinLook& look) { SetSkin(look); });
}

void PlayerSkinModule::OnDisable() { _selection.Release(); }

// Replaces the model and everything cached from it: ragdoll, IK controller, scale and id. Without
// a holder the look is dropped, so SetHolder has to come first.
void PlayerSkinModule::SetSkin(const Customization::SkinLook& look) {
    if (!_skinHolder) return;
    if (_skin) {
        // An active ragdoll is switched off before its skin is destroyed.
        if (_ragdoll && _ragdoll->IsActive()) _ragdoll->SetActive(false);
        Engine::Destroy(_skin->GetGameObject());
    }
    RiderModel model = BuildRider(*_skinHolder, look, _ragdollLayer);
    _skin = model.skin;
    _skinId = look.id;
    // Kept so that OnCrash can undo a landing squash that is still changing the scale.
    _initScale = _skin->GetTransform().LocalScale();
    _ragdoll = _skin->GetRagdoll();
    _ragdoll->SetActive(false);
    WireRagdoll();
    _ikController = _skin->GetIKController();
    // The new IK controller knows nothing of the sled yet, so it is aimed before it may be
    // switched on below.
    AimIK();
    // A skin swapped in during the slingshot or the run missed the state switch that seats the
    // rider, so it takes the ride pose and IK at once, without a blend.
    if (_gameState == GameState::Slingshot || _gameState == GameState::Play) {
        _skin->Ride(true);
        if (_ikController) _ikController->SetActive(true, true);
    }
    EventBus<Customization::SkinChangedEvent>::Raise(Customization::SkinChangedEvent(look));
}

// Needs both the ragdoll and the player controller. SetSkin and OnInit both call it, so the wiring
// is done whichever of the two becomes available last.
void PlayerSkinModule::WireRagdoll() {
    if (!_ragdoll || !_playerController) return;
    _ragdoll->SetIgnoreColliders(_playerController->Colliders);
    _playerController->SetRagdoll(_ragdoll->PhysicsBody());
}

void PlayerSkinModule::SetSled(Sled* sled) {
    _sled = sled;
    AimIK();
}

// Does nothing until both the IK controller and a sled exist. It runs again after either is
// replaced, because the targets belong to one particular sled.
void PlayerSkinModule::AimIK() {
    if (!_ikController || !_sled) return;
    _ikController->SetHandsTargets(_sled->LeftHandIK, _sled->RightHandIK);
    _ikController->SetLegsTargets(_sled->LeftLegIK, _sled->RightLegIK);
}

void PlayerSkinModule::OnInit() {
    if (_ragdoll) WireRagdoll();
}

void PlayerSkinModule::OnRestart() {
    _relativeMove = Vector3(0);
    _targetUp = Vector3(0, 1, 0);
    // Cancels a stand-up still counting down from the last run.
    _standUpIn = -1;
    if (_ragdoll) {
        _ragdoll->SetActive(false);
        _ragdoll->ResetParent();
    }
    if (_skin) {
        // ExitRide returns early when a crash has already ended the ride, so the idle pose is set
        // separately on the next line to cover that case too.
        _skin->ExitRide(true);
        _skin->SetRidePosition(false, true);
        _skin->ClearTrails();
    }
    if (_ikController) _ikController->SetActive(false, true);
}

void PlayerSkinModule::OnMove(Engine::Vector2, Vector3 relativeMove) { _relativeMove = relativeMove; }

// While the ragdoll is active, landings are not passed on, so no squash starts on a crashed rider.
void PlayerSkinModule::OnGroundEnter(float impactForce, Engine::Collider* collider, bool silent) {
    if (_skin && !(_ragdoll && _ragdoll->IsActive())) _skin->OnGroundEnter(impactForce, collider, silent);
}

// The state is stored even when there is no skin, because SetSkin reads it to pose a model that
// arrives later. Play changes nothing here: the pose and IK set at the slingshot carry on.
void PlayerSkinModule::OnGameStateSwitch(GameState state) {
    _gameState = state;
    if (!_skin) return;
    if (state == GameState::Menu) {
        _skin->ExitRide(false);
        if (_ikController) _ikController->SetActive(false, true);
    } else if (state == GameState::Slingshot) {
        _skin->Ride(false);
        AimIK();
        if (_ikController) _ikController->SetActive(true, false);
    }
}

void PlayerSkinModule::OnCrash() {
    if (!_skin) return;
    _skin->OnCrash();
    if (_ragdoll && _playerController) {
        // The ragdoll is activated first and then given the player's velocity, so the body carries
        // on at the speed of the crash.
        _ragdoll->SetActive(true);
        _ragdoll->SetVelocity(_playerController->Velocity());
    }
    _skin->GetTransform().SetLocalScale(_initScale);
    if (_ikController) _ikController->SetActive(false, true);
}

void PlayerSkinModule::OnStop() {
    if (!_skin) return;
    _skin->OnCrash();
    // Starts the quarter-second delay that Update counts down before the ragdoll stands up.
    // Without an active ragdoll there is nothing to raise.
    if (_ragdoll && _ragdoll->IsActive()) _standUpIn = 0.25f;
}

void PlayerSkinModule::Update() {
    const float dt = GetTime().DeltaTime();
    // A negative value means no stand-up is pending. Counting below zero triggers StandUp once and
    // also leaves the timer in that idle state.
    if (_standUpIn >= 0) {
        _standUpIn -= dt;
        if (_standUpIn < 0 && _ragdoll) {
            _ragdoll->StandUp();
            if (_ikController) _ikController->SetActive(false, true);
        }
    }
    if (!_skinHolder) return;
    // Lean into the steering.
    auto& holder = _skinHolder->GetTransform();
    const auto& own = GetTransform();
    const Vector3 up = own.Up();
    // Tilts the up vector sideways by at most half its length: full steering gives a lean of
    // atan(0.5), about 26.6 degrees, and a steer of 0.5 gives about 14.
    _targetUp = glm::normalize(up + own.Rotation() * Vector3(0.5f * std::clamp(_relativeMove.x, -1.0f, 1.0f), 0, 0));
    Vector3 forward = own.Forward();
    // Removes the part of forward that lies along the leaned up vector, so the two are
    // perpendicular for LookRotation. A remainder near zero has no direction to normalise, hence
    // the early return.
    forward -= _targetUp * glm::dot(forward, _targetUp);
    if (glm::length(forward) < 1e-4f) return;
    const Engine::Quaternion target = Engine::Math::LookRotation(glm::normalize(forward), _targetUp);
    Engine::Quaternion current = holder.Rotation();
    // A quaternion and its negative are the same rotation; flipping the sign makes the blend take
    // the shorter way round.
    if (glm::dot(current, target) < 0) current = -current;
    // Covers 5 * dt of the remaining turn each frame, about 8% at 60 frames a second. The clamp
    // keeps a long frame from overshooting: from 0.2 s on, it lands on the target.
    holder.SetRotation(glm::normalize(glm::lerp(current, target, Engine::Math::Clamp01(5 * dt))));
}

void PlayerSledModule::Inject(Engine::Container& container) {
    Construct(container.Resolve<IRiderWardrobe>(), &container.Resolve<IRunUpgrades>());
}

// Clearing the connections first lets Construct run again without doubled callbacks. Upgrades are
// optional; without them UpdateSledVisual returns and the sled keeps the level it was built with.
void PlayerSledModule::Construct(IRiderWardrobe& wardrobe, IRunUpgrades* upgrades) {
    _connections.clear();
    _upgrades = upgrades;
    if (upgrades)
        _connections.push_back(upgrades->OnUpgradeUpdated().Add(
            [this](UpgradeType type, int level, bool immediately) { OnUpgradeUpdated(type, level, immediately); }));
    _connections.push_back(wardrobe.OnSledSelected([this](const Customization::SledLook& look) { SetSled(look); }));
    wardrobe.CurrentSled([this, alive = std::weak_ptr<bool>(_alive)](const Customization::SledLook& look) {
        if (!alive.expired()) SetSled(look);
    });
}

void PlayerSledModule::SetSled(const Customization::SledLook& look) {
    if (!_boardHolder) return;
    if (_sled) Engine::Destroy(_sled->GetGameObject());
    _sled = &BuildSled(*_boardHolder, look);
    // A freshly built sled does not know the upgrade level, so it is applied again after every
    // swap.
    UpdateSledVisual(false);
    // The skin on this rider follows its own sled directly; others hear of the change.
    if (_skinModule) _skinModule->SetSled(_sled);
    EventBus<Customization::SledChangedEvent>::Raise(Customization::SledChangedEvent(look));
}

void PlayerSledModule::UpdateSledVisual(bool immediately) {
    if (!_sled || !_upgrades) return;
    const int visual = VisualLevel(_upgrades->Level(UpgradeType::Sled), _upgrades->CycleSize(UpgradeType::Sled));
    if (immediately) _sled->SetLevelSilently(visual);
    else _sled->SetLevel(visual);
}

// With a cycle of 5, reaching level 4 stays in visual level 0 and punches the board, while
// reaching level 6 moves from visual 0 to 1 and does not. Level 1 never punches.
void PlayerSledModule::OnUpgradeUpdated(UpgradeType type, int level, bool immediately) {
    if (type != UpgradeType::Sled) return;
    UpdateSledVisual(immediately);
    const int cycle = _upgrades ? _upgrades->CycleSize(UpgradeType::Sled) : 5;
    // Within a cycle the board gets a small punch; a new cycle's own look change plays instead.
    if (!immediately && level >= 2 && VisualLevel(level, cycle) == VisualLevel(level - 1, cycle) && _boardHolder) {
        _boardHolder->GetTransform().SetLocalScale(Vector3(1));
        _punchElapsed = 0;
    }
}

void PlayerSledModule::Update() {
    if (_punchElapsed < 0 || !_boardHolder) return;
    _punchElapsed += GetTime().DeltaTime();
    const float t = Engine::Math::Clamp01(_punchElapsed / 0.25f);
    // Five full swings in 0.25 s, fading out linearly. The first peak, at t = 0.05, gives a scale
    // of about 1.071; at t = 1 the fade factor is zero, so the board ends at its normal size.
    const float k = 0.075f * std::sin(t * 10 * 3.14159265f) * (1 - t);
    _boardHolder->GetTransform().SetLocalScale(Vector3(1 + k));
    if (t >= 1) _punchElapsed = -1;
}

void PlayerSledModule::OnGroundEnter(float impactForce, Engine::Collider*, bool silent) {
    if (_sled) _sled->OnLand(impactForce, silent);
}

void PlayerSledModule::FixedUpdate() {
    if (!_sled || !_playerController) return;
    _sled->SetVerticalSpeed(_playerController->VerticalSpeed());
    _sled->SetSpeed(_playerController->Speed());
}

// The skin is looked up on each call because SetSkin replaces it; with no skin or animator the
// trigger is dropped.
void PlayerAnimationsModule::Trigger(const char* name) {
    Skin* skin = _skinModule ? _skinModule->CurrentSkin() : nullptr;
    if (skin && skin->GetAnimator()) skin->GetAnimator()->SetTrigger(name);
}

// In the menu "Reset" fires at once and then again after random waits of 5 to 10 seconds, which
// Update counts down. Any other state stops that timer.
void PlayerAnimationsModule::OnGameStateSwitch(GameState state) {
    if (state == GameState::Menu) {
        Trigger("Reset");
        _resetIn = std::uniform_real_distribution<float>(5, 10)(_random);
    } else {
        Trigger("Ride");
        _resetIn = -1;
    }
}

void PlayerAnimationsModule::Update() {
    if (_resetIn < 0) return;
    _resetIn -= GetTime().DeltaTime();
    if (_resetIn >= 0) return;
    Trigger("Reset");
    _resetIn = std::uniform_real_distribution<float>(5, 10)(_random);
}

// The holders are set as soon as the modules are added, before a look can arrive through
// Construct, since SetSkin and SetSled ignore looks without one. Both other modules get the skin
// module, one to pass on its sled, the other to reach the current animator.
void AddRiderPresentation(Engine::GameObject& rider, Engine::GameObject& modules, int ragdollLayer) {
    Engine::GameObject& skinHolder = rider.CreateChild("SkinHolder");
    skinHolder.GetTransform().SetLocalPosition(SkinHolderPosition);
    Engine::GameObject& boardHolder = rider.CreateChild("BoardHolder");
    auto& skin = modules.CreateChild("Skin").AddComponent<PlayerSkinModule>();
    skin.SetHolder(skinHolder, ragdollLayer);
    auto& sled = modules.CreateChild("Sled").AddComponent<PlayerSledModule>();
    sled.SetHolder(boardHolder);
    sled.SetSkinModule(&skin);
    modules.CreateChild("Animations").AddComponent<PlayerAnimationsModule>().SetSkinModule(&skin);
}

} // namespace Frostmere::Player::Modules
