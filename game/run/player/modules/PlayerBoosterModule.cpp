#include "game/run/player/modules/PlayerBoosterModule.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/di/Container.h"
#include "game/run/RunInterfaces.h"
#include "game/run/collectables/CollectableEvents.h"
#include "game/run/collectables/CollectableSounds.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/booster/RocketBoosterVisual.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/haptics/ContinuousHaptic.h"
#include "game/shell/haptics/HapticFeedback.h"
#include "game/shell/utility/Extensions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Frostmere::Player::Modules {

using Collectables = Runtime::Features::Collectables::BoosterCollectableEvent;

PlayerBoosterModule::PlayerBoosterModule() = default;
PlayerBoosterModule::~PlayerBoosterModule() = default;

void PlayerBoosterModule::Inject(Engine::Container& container) {
    // The double booster comes with the consumable boosters; without them the booster runs single.
    Configure(&container.Resolve<IRunUpgrades>(), container.TryResolve<IConsumableBoosterService>());
}

void PlayerBoosterModule::Configure(IRunUpgrades* upgrades, IConsumableBoosterService* doubleBooster) {
    _upgradeConnection.Release();
    _upgrades = upgrades;
    _doubleBoosterService = doubleBooster;
    if (_upgrades)
        _upgradeConnection = _upgrades->OnUpgradeUpdated().Add(
            [this](UpgradeType type, int level, bool immediately) { OnUpgradeUpdated(type, level, immediately); });
}

void PlayerBoosterModule::BindInput(Engine::InputSystem* input) {
    _input = input;
    if (!_input) return;
    Engine::InputAction* action = _input->FindAction("Player/Boost");
    if (!action) return;
    _boostAction = action;
    _boostCallback = action->OnPerformed([this](const Engine::InputCallbackContext& c) { Boost(c.ReadButton()); });
}

int PlayerBoosterModule::BoosterLevel() const { return _upgrades ? _upgrades->Level(UpgradeType::Booster) : 0; }

float PlayerBoosterModule::CalculateDuration(int level) const {
    return _baseDuration + static_cast<float>(level) * _durationGrowthRate *
                               std::pow(_upgradeDegradationFactor, static_cast<float>(level));
}

float PlayerBoosterModule::CalculateForce(int level) const {
    return _baseForce +
           static_cast<float>(level) * _forceGrowthRate * std::pow(_upgradeDegradationFactor, static_cast<float>(level));
}

float PlayerBoosterModule::ForceAt(float speed, bool grounded) const {
    float a = _forceOverride.value_or(_force);
    if (!grounded) a *= _airForceMultiplier;
    return a + std::clamp(_degradationFactor, 0.0f, 1.0f) * (a / std::max(speed - _speedToDegradation, 1.0f) - a);
}

float PlayerBoosterModule::Force() const {
    return ForceAt(_playerController ? _playerController->Speed() : 0.0f, IsGrounded());
}

void PlayerBoosterModule::SetState(BoosterState state) {
    _state = state;
    EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(state));
}

void PlayerBoosterModule::ApplyLevel(int level, bool immediately) {
    SetState(level > 0 ? BoosterState::Available : BoosterState::Unavailable);
    _duration = CalculateDuration(level);
    _force = CalculateForce(level);
    if (_upgradable) _upgradable->SetLevel(level, immediately);
}

void PlayerBoosterModule::OnInit() {
    _rigidbody = _playerController ? _playerController->Rigidbody() : nullptr;
    _loopSound = Runtime::Features::Collectables::CollectableSounds::Get("booster");
    if (!_boostAction && _playerController) BindInput(GetRuntime().GetSystem<Engine::InputSystem>());
    if (!_boosterCollected.Connected())
        _boosterCollected = EventBus<Collectables>::Register(this, &PlayerBoosterModule::OnBoosterCollected);
    _haptic = std::make_unique<Haptic::ContinuousHaptic>(-1.0f, 0.1f);
    _haptic->SetAmplitude(_amplitude);
    _haptic->SetFrequency(_frequency);
    ApplyLevel(BoosterLevel(), true);
}

void PlayerBoosterModule::Update() {
    // Headless runs and tests have no haptics front end.
    if (!_haptic || !HapticFeedback::IsInitialized()) return;
    if (_boostTimeLeft > 0) _haptic->Play();
    else _haptic->Stop();
}

void PlayerBoosterModule::OnDestroy() {
    _boosterCollected.Release();
    _upgradeConnection.Release();
    _boostCallback.Release();
    _boostAction = nullptr;
    if (_haptic && HapticFeedback::IsInitialized()) _haptic->Stop();
}

void PlayerBoosterModule::OnUpgradeUpdated(UpgradeType type, int level, bool immediately) {
    if (type == UpgradeType::Booster) ApplyLevel(level, immediately);
}

void PlayerBoosterModule::OnBoosterCollected(const Collectables& e) { UseBoosterAtLevel(e.level, false); }

void PlayerBoosterModule::Boost() {
    // Outside a run (menu, slingshot, after the stop) or on a crashed rider a press does nothing:
    // it must neither spend a charge nor count as a use.
    if (!_inRun || _state != BoosterState::Available) return;
    UseBooster(true);
}

void PlayerBoosterModule::Boost(bool pressed) {
    if (pressed) Boost();
}

void PlayerBoosterModule::UseBoosterAtLevel(int level, bool consume) {
    _durationOverride = CalculateDuration(level);
    _forceOverride = CalculateForce(level);
    _savedVisualLevel = level;
    UseBooster(consume);
}

void PlayerBoosterModule::ResetRockets() {
    if (_upgradable) _upgradable->ResetRockets();
}

void PlayerBoosterModule::UseBooster(bool consume) {
    if (_state == BoosterState::Ended || (!consume && BoosterLevel() <= 0)) ResetRockets();
    if (_savedVisualLevel && _upgradable) _upgradable->SetLevel(*_savedVisualLevel, true);
    _boostTimeLeft = _durationOverride.value_or(_duration);
    _durationOverride.reset();
    Begin(consume);
    ++_uses;
    ++_usesPerSession;
}

Engine::Vector3 PlayerBoosterModule::Direction() const {
    if (!_rigidbody) return {0, 0, 1};
    const Engine::Quaternion rotation = _rigidbody->Rotation();
    const Engine::Vector3 forward = rotation * Engine::Vector3(0, 0, 1);
    if (_relativeTo == RelativeTo::Body || !_playerController || !_playerController->Camera()) return forward;
    const Engine::Vector3 up = rotation * Engine::Vector3(0, 1, 0);
    const Engine::Vector3 cameraForward = _playerController->Camera()->Forward();
    if (glm::length(up) < std::numeric_limits<float>::epsilon()) return cameraForward;
    const Engine::Vector3 n = glm::normalize(up);
    const Engine::Vector3 projected = cameraForward - n * glm::dot(cameraForward, n);
    const float length = glm::length(projected);
    return length > 1e-6f ? projected / length : forward;
}

void PlayerBoosterModule::Begin(bool consume) {
    if (consume) --_charges;
    SetState(BoosterState::Active);
    if (_upgradable) _upgradable->StartParticles();
    if (_audioSource) _audioSource->Stop();
    _audioSource = nullptr;
    if (_loopSound) AudioExtension::Play(_loopSound, _audioSource);
    const float impulse = Force() * _impulseMultiplier;
    if (_rigidbody && !_rigidbody->IsKinematic()) _rigidbody->AddForce(Direction() * impulse, Engine::ForceMode::Impulse);
    if (_debug) {
        Engine::Log::Info("[PlayerBoosterModule]: Begin");
        Engine::Log::Info("[PlayerBoosterModule]: Impulse: {}", impulse);
    }
}

void PlayerBoosterModule::End() {
    _forceOverride.reset();
    if (_state != BoosterState::Active) return;
    if (_upgradable) _upgradable->StopParticles();
    if (_savedVisualLevel) {
        if (_upgradable) _upgradable->SetLevel(BoosterLevel(), true);
        _savedVisualLevel.reset();
    }
    const Engine::Vector3 velocity = _rigidbody ? _rigidbody->Velocity() * 0.75f : Engine::Vector3(0);
    if (BoosterLevel() <= 0) {
        if (_upgradable) {
            _upgradable->ThrowOff(velocity);
            _upgradable->SetLevel(0, true);
        }
        SetState(BoosterState::Unavailable);
    } else if (_charges != 0) {
        SetState(BoosterState::Available);
    } else {
        SetState(BoosterState::Ended);
        if (_upgradable) _upgradable->ThrowOff(velocity);
    }
    if (_audioSource) _audioSource->Stop();
    _audioSource = nullptr;
    if (HapticFeedback::IsInitialized()) HapticFeedback::Light();
    if (_debug) Engine::Log::Info("[PlayerBoosterModule]: End");
}

float PlayerBoosterModule::Step(float dt) {
    if (_boostTimeLeft <= 0) return 0;
    _boostTimeLeft -= dt;
    const float force = Force();
    if (_debug) Engine::Log::Info("[PlayerBoosterModule]: Force: {}", force);
    if (_boostTimeLeft <= 0 && _boostTimeLeft > -1) End();
    return force;
}

void PlayerBoosterModule::FixedUpdate() {
    const float force = Step(GetTime().FixedDeltaTime());
    if (force > 0 && _rigidbody && !_rigidbody->IsKinematic())
        _rigidbody->AddForce(Direction() * force, static_cast<Engine::ForceMode>(_forceMode));
}

void PlayerBoosterModule::OnLaunch(Engine::Vector3) {
    _inRun = true;
    _uses = 0;
    _charges = _doubleBoosterService && _doubleBoosterService->IsDoubleBoosterActive() ? 2 : 1;
    SetState(BoosterLevel() > 0 ? BoosterState::Available : BoosterState::Unavailable);
}

void PlayerBoosterModule::OnRestart() {
    _inRun = false;
    SetState(BoosterLevel() > 0 ? BoosterState::Available : BoosterState::Unavailable);
    _boostTimeLeft = -1;
    ResetRockets();
}

void PlayerBoosterModule::OnCrash() {
    _inRun = false;
    End();
    // A boost cut short keeps no push: the sled must not be driven on after the crash.
    _boostTimeLeft = std::min(_boostTimeLeft, 0.0f);
}

void PlayerBoosterModule::OnStop() {
    _inRun = false;
    End();
    _boostTimeLeft = std::min(_boostTimeLeft, 0.0f);
}

} // namespace Frostmere::Player::Modules
