/*
 * Runs the rocket boost from trigger to fade-out. A press spends a charge and a pickup does not,
 * but both go through UseBooster, which sets the time left and calls Begin for the opening
 * impulse, flames and sound. FixedUpdate then pushes the sled through Step until the time runs out
 * and End picks the next state. Launch, restart, crash and stop reset or cut short this cycle,
 * while Update handles the sound fade and the vibration. Configure has to come before OnInit,
 * which builds the vibration and applies the first level from what it was given.
 */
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
#include "game/config/DatabaseController.h"
#include "game/run/RunInterfaces.h"
#include "game/run/collectables/CollectableEvents.h"
#include "game/run/collectables/CollectableSounds.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/booster/RocketBoosterUpgradable.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/haptics/ContinuousHaptic.h"
#include "game/shell/haptics/IContinuousHaptic.h"
#include "game/shell/haptics/HapticFeedback.h"
#include "game/shell/utility/Extensions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace Frostmere::Player::Modules {

using Collectables = Runtime::Features::Collectables::BoosterCollectableEvent;
using Runtime::Database::DatabaseController;

namespace {
// One value of the "Booster" data set. Without the data set the designer's value holds; a row
// that is missing, unreadable or out of range keeps it too, said once in the log, so a broken
// remote table can neither switch the booster off nor make it launch the sled into orbit.
float Tuned(const char* item, float designer, float lowest, float highest) {
    // Having no data set at all is a normal case and stays out of the log.
    if (!DatabaseController::TryGetDataSet("Booster")) return designer;
    const std::optional<std::string> cell = DatabaseController::GetString("Booster", item, "value");
    float value = 0;
    bool sound = false;
    if (cell) {
        const char* end = cell->data() + cell->size();
        const auto [at, error] = std::from_chars(cell->data(), end, value);
        // The whole cell must parse: "1.5" passes, "1.5s" stops before the end and is refused.
        // from_chars also accepts "inf" and "nan", hence the finite check.
        sound = error == std::errc() && at == end && std::isfinite(value) && value >= lowest && value <= highest;
    }
    if (sound) return value;
    Engine::Log::WarningOnce(std::string("booster.tuning.") + item, "[PlayerBoosterModule] Booster '{}' is {}; {} is used", item,
                             cell ? "'" + *cell + "', out of " + std::to_string(lowest) + ".." + std::to_string(highest)
                                  : std::string("missing"),
                             designer);
    return designer;
}
} // namespace

float PlayerBoosterModule::BaseDuration() const { return Tuned("base_duration", _baseDuration, 0.1f, 10); }
float PlayerBoosterModule::DurationGrowthRate() const { return Tuned("duration_growth", _durationGrowthRate, 0, 5); }
float PlayerBoosterModule::BaseForce() const { return Tuned("base_force", _baseForce, 0.1f, 100); }
float PlayerBoosterModule::ForceGrowthRate() const { return Tuned("force_growth", _forceGrowthRate, 0, 50); }
float PlayerBoosterModule::UpgradeDegradationFactor() const {
    return Tuned("upgrade_degradation", _upgradeDegradationFactor, 0.01f, 1.5f);
}

PlayerBoosterModule::PlayerBoosterModule() = default;
PlayerBoosterModule::~PlayerBoosterModule() = default;

void PlayerBoosterModule::Inject(Engine::Container& container) {
    // Headless runs and tests without the shell have no haptics. The double booster comes with
    // the consumable boosters; without them the booster runs single.
    Configure(&container.Resolve<IRunUpgrades>(), container.TryResolve<IConsumableBoosterService>(),
              container.TryResolve<HapticFeedback>());
}

void PlayerBoosterModule::Configure(IRunUpgrades* upgrades, IConsumableBoosterService* doubleBooster, HapticFeedback* haptics) {
    _haptics = haptics;
    // Dropping the old subscription first keeps a second Configure from leaving this module
    // listening to the previous upgrades.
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
    // With no such action _boostAction stays null, so OnInit will try to bind again.
    if (!action) return;
    _boostAction = action;
    _boostCallback = action->OnPerformed([this](const Engine::InputCallbackContext& c) { Boost(c.ReadButton()); });
}

int PlayerBoosterModule::BoosterLevel() const { return _upgrades ? _upgrades->Level(UpgradeType::Booster) : 0; }

// Level 0 gives the base alone. With the default tuning level 3 gives 1.5 + 3 * 0.3 * 0.95^3,
// about 2.27 s. The factor also limits growth: at 0.95 level 20 adds no more than level 19, since
// 20/19 * 0.95 is 1, and higher levels add less.
float PlayerBoosterModule::CalculateDuration(int level) const {
    return BaseDuration() +
           static_cast<float>(level) * DurationGrowthRate() * std::pow(UpgradeDegradationFactor(), static_cast<float>(level));
}

// Same curve as the duration: by default level 1 gives 9 + 1.5 * 0.95 = 10.425.
float PlayerBoosterModule::CalculateForce(int level) const {
    return BaseForce() +
           static_cast<float>(level) * ForceGrowthRate() * std::pow(UpgradeDegradationFactor(), static_cast<float>(level));
}

// Blends between the full push and the push divided by the excess speed. By default, on the
// ground, a push of 9 at speed 40 becomes 9 + 0.5 * (9 / 10 - 9) = 4.95. The divisor never drops
// below 1, so up to speed 31 the push stays whole and there is no division by zero.
float PlayerBoosterModule::ForceAt(float speed, bool grounded) const {
    float a = _forceOverride.value_or(_force);
    if (!grounded) a *= _airForceMultiplier;
    return a + std::clamp(_degradationFactor, 0.0f, 1.0f) * (a / std::max(speed - _speedToDegradation, 1.0f) - a);
}

float PlayerBoosterModule::Force() const { return ForceAt(_playerController ? _playerController->Speed() : 0.0f, IsGrounded()); }

// The event goes out on every call, even if the state is unchanged, and after the field is set, so
// a listener that asks State() gets the new value.
void PlayerBoosterModule::SetState(BoosterState state) {
    _state = state;
    EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(state));
}

// Caches duration and force for this level; later boosts use these unless a pickup overrides them.
// A changed data set therefore shows in them only after the next call.
void PlayerBoosterModule::ApplyLevel(int level, bool immediately) {
    SetState(level > 0 ? BoosterState::Available : BoosterState::Unavailable);
    _duration = CalculateDuration(level);
    _force = CalculateForce(level);
    if (!_upgradable) return;
    if (immediately) _upgradable->SetLevelSilently(level);
    else _upgradable->SetLevel(level);
}

void PlayerBoosterModule::OnInit() {
    _rigidbody = _playerController ? _playerController->Rigidbody() : nullptr;
    _loopSound = Runtime::Features::Collectables::CollectableSounds::Get("booster");
    _boostEndSound = Runtime::Features::Collectables::CollectableSounds::Get("booster_end");
    // Input bound earlier through BindInput is kept, and the check below likewise avoids a second
    // pickup subscription.
    if (!_boostAction && _playerController) BindInput(GetRuntime().GetSystem<Engine::InputSystem>());
    if (!_boosterCollected.Connected())
        _boosterCollected = EventBus<Collectables>::Register(this, &PlayerBoosterModule::OnBoosterCollected);
    if (_haptics) {
        _haptic = std::make_unique<Haptic::ContinuousHaptic>(*_haptics, -1.0f, 0.1f);
        _haptic->SetAmplitude(_amplitude);
        _haptic->SetFrequency(_frequency);
    }
    ApplyLevel(BoosterLevel(), true);
}

void PlayerBoosterModule::Update() {
    // Comes before the early return, so the sound also fades when there is no vibration to drive.
    FadeLoop(GetTime().DeltaTime());
    if (_abVersion || !_haptic || !_haptics->IsInitialized()) return;
    if (_boostTimeLeft > 0) _haptic->Play();
    else _haptic->Stop();
}

void PlayerBoosterModule::OnDestroy() {
    _boosterCollected.Release();
    _upgradeConnection.Release();
    _boostCallback.Release();
    _boostAction = nullptr;
    StopLoop();
    if (_haptic) _haptic->Stop();
}

// Clearing the pointer and the fade together makes FadeLoop idle until the next boost.
void PlayerBoosterModule::StopLoop() {
    if (_audioSource) _audioSource->Stop();
    _audioSource = nullptr;
    _fadeLeft = 0;
}

// The loop's volume falls linearly to silence, then the loop stops and its source goes back.
void PlayerBoosterModule::FadeLoop(float dt) {
    if (_fadeLeft <= 0 || !_audioSource) return;
    // A negative frame time must not lengthen the fade. With 0.1 s of the 0.25 s left, the volume
    // below is 40% of the starting one.
    _fadeLeft -= std::max(dt, 0.0f);
    if (_fadeLeft <= 0) {
        StopLoop();
        return;
    }
    _audioSource->SetVolume(_volume * _fadeLeft / LoopFadeSeconds);
}

void PlayerBoosterModule::ThrowOffRockets(const Engine::Vector3& velocity) {
    if (auto* rockets = _upgradable ? _upgradable->CurrentUpgrade() : nullptr) rockets->DetachRockets(velocity);
    // The end sound does not depend on a rocket visual being set.
    if (_boostEndSound) AudioExtension::Play(_boostEndSound);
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

// Stores the given level's values for one boost, leaving the cached upgrade values alone.
// UseBooster consumes the duration at once; the force and the visual level have to last until End,
// because the force is read again on every step.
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
    // Rockets thrown off by an earlier boost must be back before the visual level and the flames
    // are set. That is the case after the last charge, and for a free boost without the upgrade.
    if (_state == BoosterState::Ended || (!consume && BoosterLevel() <= 0)) ResetRockets();
    if (_savedVisualLevel && _upgradable) _upgradable->SetVisualLevelSilently(*_savedVisualLevel);
    // The time is replaced, not added: a pickup during a boost restarts the clock.
    _boostTimeLeft = _durationOverride.value_or(_duration);
    _durationOverride.reset();
    Begin(consume);
    ++_uses;
    // OnLaunch zeroes _uses but leaves this count running across launches.
    ++_usesPerSession;
}

Engine::Vector3 PlayerBoosterModule::Direction() const {
    if (!_rigidbody) return {0, 0, 1};
    const Engine::Quaternion rotation = _rigidbody->Rotation();
    const Engine::Vector3 forward = rotation * Engine::Vector3(0, 0, 1);
    // Without a camera, the camera-relative mode falls back to the body's own forward.
    if (_relativeTo == RelativeTo::Body || !_playerController || !_playerController->Camera()) return forward;
    const Engine::Vector3 up = rotation * Engine::Vector3(0, 1, 0);
    const Engine::Vector3 cameraForward = _playerController->Camera()->Forward();
    if (glm::length(up) < std::numeric_limits<float>::epsilon()) return cameraForward;
    const Engine::Vector3 n = glm::normalize(up);
    // Removes the part along the body's up axis, so the push follows the camera's heading without
    // lifting or pressing the sled. With up (0, 1, 0), a camera forward of (0, -0.6, 0.8) becomes
    // (0, 0, 0.8), then (0, 0, 1) once normalized. A camera looking straight along up leaves
    // nothing to normalize, so the body's forward is used.
    const Engine::Vector3 projected = cameraForward - n * glm::dot(cameraForward, n);
    const float length = glm::length(projected);
    return length > 1e-6f ? projected / length : forward;
}

void PlayerBoosterModule::Begin(bool consume) {
    if (consume) --_charges;
    SetState(BoosterState::Active);
    if (auto* rockets = _upgradable ? _upgradable->CurrentUpgrade() : nullptr) rockets->SetParticlesActive(true);
    StopLoop(); // the loop restarts from its beginning, also over a fade still running
    if (_loopSound) AudioExtension::Play(_loopSound, _audioSource);
    if (_audioSource) {
        _audioSource->SetLoop(true); // it loops until the boost ends and its fade is over
        // Remembered as the level the fade scales down from; FadeLoop changes the source's own
        // volume.
        _volume = _audioSource->Volume();
    }
    if (_abVersion && _haptics && _haptics->IsInitialized()) {
        // The front end's own continuous vibration, for the whole boost and then some.
        auto& continuous = _haptics->Continuous();
        continuous.SetAmplitude(_amplitude);
        continuous.SetFrequency(_frequency);
        continuous.Play(60.0f);
    }
    // Force() already includes a pickup's override, speed and air, so the kick scales with them: a
    // push of 9 gives an impulse of 18 by default.
    const float impulse = Force() * _impulseMultiplier;
    if (_rigidbody && !_rigidbody->IsKinematic()) _rigidbody->AddForce(Direction() * impulse, Engine::ForceMode::Impulse);
    if (_debug) {
        Engine::Log::Info("[PlayerBoosterModule]: Begin");
        Engine::Log::Info("[PlayerBoosterModule]: Impulse: {}", impulse);
    }
}

void PlayerBoosterModule::End() {
    // These two lines run in any state, because a crash or stop calls End even when no boost is
    // active. The rest is for an active boost only.
    _forceOverride.reset();
    if (_haptics) _haptics->StopContinuous();
    if (_state != BoosterState::Active) return;
    if (auto* rockets = _upgradable ? _upgradable->CurrentUpgrade() : nullptr) rockets->SetParticlesActive(false);
    if (_savedVisualLevel) {
        // The pickup's look gives way to the player's own level before any rockets are thrown.
        if (_upgradable) _upgradable->SetVisualLevelSilently(BoosterLevel());
        _savedVisualLevel.reset();
    }
    // The rockets keep three quarters of it themselves.
    const Engine::Vector3 velocity = _rigidbody ? _rigidbody->Velocity() : Engine::Vector3(0);
    // Without the upgrade the boost came from a pickup, so the charge count is ignored and the
    // booster becomes unavailable again. Otherwise a launch with two charges returns to Available
    // after the first press and reaches Ended after the second.
    if (BoosterLevel() <= 0) {
        ThrowOffRockets(velocity);
        if (_upgradable) _upgradable->SetVisualLevelSilently(0);
        SetState(BoosterState::Unavailable);
    } else if (_charges != 0) {
        SetState(BoosterState::Available);
    } else {
        SetState(BoosterState::Ended);
        ThrowOffRockets(velocity);
    }
    // The loop keeps playing here; FadeLoop stops it once the fade has run out.
    if (_audioSource) _fadeLeft = LoopFadeSeconds;
    if (_haptics) _haptics->Light();
    if (_debug) Engine::Log::Info("[PlayerBoosterModule]: End");
}

float PlayerBoosterModule::Step(float dt) {
    if (_boostTimeLeft <= 0) return 0;
    _boostTimeLeft -= dt;
    // Read before End can clear the override, so the last step of a pickup boost still pushes with
    // the pickup's force.
    const float force = Force();
    if (_debug) Engine::Log::Info("[PlayerBoosterModule]: Force: {}", force);
    if (_boostTimeLeft <= 0 && _boostTimeLeft > -1) End();
    return force;
}

void PlayerBoosterModule::FixedUpdate() {
    const float force = Step(GetTime().FixedDeltaTime());
    // The direction is worked out anew each step, so the push follows the sled as it turns.
    if (force > 0 && _rigidbody && !_rigidbody->IsKinematic())
        _rigidbody->AddForce(Direction() * force, static_cast<Engine::ForceMode>(_forceMode));
}

void PlayerBoosterModule::OnLaunch(Engine::Vector3) {
    _inRun = true;
    _uses = 0;
    // Charges are set, not added, so unused ones do not carry over to the next launch.
    _charges = _doubleBoosterService && _doubleBoosterService->HasDoubleCharge() ? 2 : 1;
    SetState(BoosterLevel() > 0 ? BoosterState::Available : BoosterState::Unavailable);
}

void PlayerBoosterModule::OnRestart() {
    _inRun = false;
    SetState(BoosterLevel() > 0 ? BoosterState::Available : BoosterState::Unavailable);
    // A time below zero makes Step return 0 without passing through End, so a restart throws no
    // rockets and plays no end sound.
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
    // Cuts off time still left but keeps a value already below zero, such as the -1 from a
    // restart. After a crash this handler changes little, as End finds no active boost.
    _boostTimeLeft = std::min(_boostTimeLeft, 0.0f);
}

} // namespace Frostmere::Player::Modules
