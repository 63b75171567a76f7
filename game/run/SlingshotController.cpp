/*
 * Turns the stick's pull into a launch and keeps the rope, sound and haptics in step with it.
 * While the game state is Slingshot, Bind keeps the stick connected, Move stores the pull in
 * _direction, and letting go runs Release, which hands the reversed pull to Launch. Launch checks
 * time, pull length and tickets, then raises SlingshotLaunchedEvent; _launched blocks further
 * pulls until Restart clears it. Upgrade changes come in through SetForce, which refreshes both
 * the force multiplier and the shown level. Update derives the force and weight that the rope
 * reads through the callbacks set in SetLook.
 */
#include "game/run/SlingshotController.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "game/run/player/PlayerController.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/utility/Extensions.h"

#include <algorithm>

namespace Frostmere {

using Engine::Vector2;

// Can run again with other services: Bind(false) has to drop the stick handlers before _input is
// replaced. The stick then stays unconnected until the next change to the Slingshot state.
void SlingshotController::Construct(const Services& services) {
    _upgradeConnection.Release();
    Bind(false);
    _level = &services.level;
    _upgrades = &services.upgrades;
    _ticketsFeature = &services.ticketsFeature;
    _ticketMultiplier = &services.ticketMultiplier;
    _attempts = &services.attempts;
    _wallet = &services.wallet;
    _input = &services.input;
    _feedback = &services.feedback;
    _hapticsDevice = &services.haptics;
    _upgradeConnection = _upgrades->OnUpgradeUpdated().Add([this](UpgradeType type, int value, bool immediately) {
        // The sled's level is part of the force too, so a sled upgrade recomputes it. The value
        // passed here is then the sled's, hence the slingshot's level is read afresh.
        if (type == UpgradeType::Sled) SetForce(_upgrades->Level(UpgradeType::Slingshot), false);
        else if (type == UpgradeType::Slingshot) {
            SetForce(value, immediately);
            if (!immediately) ShakePoles();
        }
    });
    SetForce(_upgrades->Level(UpgradeType::Slingshot), false);
}

void SlingshotController::Inject(Engine::Container& c) {
    Construct({c.Resolve<IRunLevel>(), c.Resolve<IRunUpgrades>(), c.Resolve<ITicketsFeature>(), c.Resolve<ITicketMultiplier>(),
               c.Resolve<IRunAttempts>(), c.Resolve<IRunWallet>(), c.Resolve<IRunStickInput>(), c.Resolve<IRunFeedback>(),
               c.Resolve<IHaptics>()});
}

// Level 1 serves until Construct has supplied the upgrades and set the force again.
void SlingshotController::Awake() { SetForce(_upgrades ? _upgrades->Level(UpgradeType::Slingshot) : 1, false); }

void SlingshotController::OnEnable() {
    _subscriptions.push_back(EventBus<GameStateChangedEvent>::Register(this, &SlingshotController::OnGameStateChanged));
}

void SlingshotController::OnDisable() {
    _subscriptions.clear();
    Bind(false);
}

void SlingshotController::OnDestroy() {
    for (auto& shake : _poleShakes) shake.Kill(true);
    _upgradeConnection.Release();
}

void SlingshotController::OnGameStateChanged(const GameStateChangedEvent& e) { Bind(e.state == GameState::Slingshot); }

void SlingshotController::Bind(bool bind) {
    if (!_input) return;
    if (bind) {
        // A repeated Slingshot state finds the connections live and adds nothing; a second handler
        // would run each press and move twice.
        if (!_pressConnection.Connected())
            _pressConnection = _input->OnStickPressed().Add([this](bool pressed) { Press(pressed); });
        if (!_moveConnection.Connected()) _moveConnection = _input->OnStickMoved().Add([this](Vector2 move) { Move(move); });
    } else {
        _pressConnection.Release();
        _moveConnection.Release();
    }
}

void SlingshotController::Press(bool pressed) {
    if (pressed) {
        if (_hapticsDevice) _hapticsDevice->Light();
    } else {
        Release();
    }
}

void SlingshotController::Move(Vector2 move) {
    if (_launched) return;
    // The length is capped before the forward part is dropped: (0.9, 1.2) becomes (0.6, 0.8) and
    // then (0.6, 0).
    if (glm::length(move) > 1.0f) move = glm::normalize(move);
    const float y = std::min(move.y, 0.0f); // only a backward pull counts
    _hapticPower = glm::length(Vector2(move.x, y));
    _haptics = _hapticPower > HAPTIC_THRESHOLD;
    const Vector2 previous = _direction;
    // Sideways counts a quarter: with the default range of 4 by 6 a full backward pull gives (0,
    // -6), a full sideways one (1, 0).
    _direction = Vector2(move.x * 0.25f * _settings.range.x, y * _settings.range.y);
    // Movement feeds the sound, more so far out: going from (0, -1) to (0, -2) adds 0.25 × 1 × 2 =
    // 0.5. A still stick adds nothing while Update fades the volume.
    _loopVolume = std::min(1.0f, _loopVolume + 0.25f * glm::length(_direction - previous) * glm::length(_direction));
    _ropeDamping = glm::length(_direction) < 1e-6f ? 10.0f : 30.0f;
    // A zero range would divide by zero below, so 1 takes its place. The event carries the pull as
    // a share of the range.
    const Vector2 range(_settings.range.x != 0 ? _settings.range.x : 1.0f, _settings.range.y != 0 ? _settings.range.y : 1.0f);
    EventBus<SlingshotLaunchForceChangedEvent>::Raise(SlingshotLaunchForceChangedEvent(_direction / range));
}

void SlingshotController::Update() {
    const float k = GetTime().FixedDeltaTime() * 1000.0f;
    // The pull's y becomes z. With a fixed step of 0.02 s, k is 20 and a pull of (0, -6) gives
    // -120 along z.
    _ropeForce = Engine::Vector3(_direction.x * k, 0, _direction.y * k);
    // Runs from 3 when slack to 15 at a pull length of 20; a length of 6 gives 3 + 12 × 0.3 = 6.6.
    _ropeWeight = 3.0f + 12.0f * std::min(glm::length(_direction) / 20.0f, 1.0f);
    // A frame longer than a third of a second would take off more than the whole volume, hence the
    // floor at 0.
    _loopVolume = std::max(0.0f, _loopVolume - GetTime().DeltaTime() * 3.0f * _loopVolume);
    if (auto* loop = _loopSource.Get()) {
        loop->SetVolume(_loopVolume);
        loop->SetPitch(0.85f + 0.15f * _loopVolume);
        if (_loopVolume > 0.001f && !loop->IsPlaying()) {
            loop->SetLoop(true);
            loop->Play();
        }
    }
    if (!_launched) PullHaptic();
}

// A pulse every tenth of a second while the rope is pulled, stronger with the pull.
void SlingshotController::PullHaptic() {
    if (!_haptics || !_hapticsDevice) return;
    const double now = GetTime().UnscaledSeconds();
    if (now - _hapticTime <= 0.1) return;
    const float amplitude = _hapticPower * 0.25f * (_hapticPower >= 1 ? 0.5f : 1.0f);
    _hapticsDevice->ConstantPulse(amplitude, 0, 0.1f);
    _hapticTime = now;
}

// The poles jolt when the slingshot grows: upright again, then a short sideways punch each.
void SlingshotController::ShakePoles() {
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    for (auto& shake : _poleShakes) shake.Kill(true);
    _poleShakes.clear();
    if (!tweens) return;
    const auto punch = [&](Engine::GameObject* pole, float degrees) {
        if (!pole) return;
        Engine::Transform& t = pole->GetTransform();
        t.SetRotation(Engine::Quaternion(1, 0, 0, 0));
        // The tween may outlast the pole, so both callbacks check the Ref instead of holding the
        // raw pointer.
        Engine::Ref<Engine::GameObject> ref(pole);
        _poleShakes.push_back(tweens->Punch(
            [ref] { return ref ? Engine::Math::ToEulerDegrees(ref->GetTransform().LocalRotation()) : Engine::Vector3(0); },
            [ref](const Engine::Vector3& e) {
                if (ref) ref->GetTransform().SetLocalRotation(Engine::Math::EulerDegrees(e));
            },
            Engine::Vector3(0, 0, degrees), 0.25f, 10, 1.0f));
    };
    for (auto* pole : _polesLeft) punch(pole, 5);
    for (auto* pole : _polesRight) punch(pole, -5);
}

void SlingshotController::Release() {
    if (_launched) return;
    if (_hapticsDevice) _hapticsDevice->StopContinuous();
    // A pull of (0, -6) launches with (0, 6). The pull is cleared only after Launch has used it,
    // and also when the launch is refused.
    Launch(-_direction);
    _direction = Vector2(0);
}

bool SlingshotController::TicketsFeatureActive() const {
    if (!_ticketsFeature || !_ticketsFeature->IsTicketsFeatureEnabled()) return false;
    // The index counts from zero, so index 4 is level 5 and meets an activation level of 5.
    // Without a level source, level 1 is assumed.
    const int levelNumber = _level ? _level->OverallLevelIndex() + 1 : 1;
    return levelNumber >= _ticketsFeature->TicketsFeatureActivationLevel();
}

void SlingshotController::Launch(Vector2 force) {
    // Cleared ahead of the early returns, so a refused launch ends the pull pulses too.
    _hapticPower = 0;
    _haptics = false;
    // Too early after start-up, or too short a pull: dropped without notice, still armed.
    if (GetTime().GameSeconds() < MIN_LAUNCH_TIME || glm::length(force) < MIN_LAUNCH_FORCE) return;
    if (_feedback) _feedback->PlaySound("slingshot_release");
    const Vector2 launchForce = force * _forceMultiplier;

    const bool feature = TicketsFeatureActive();
    IRunCurrency* tickets = _wallet ? &_wallet->Tickets() : nullptr;
    const int needed = _ticketMultiplier ? _ticketMultiplier->CurrentMultiplier() : 1;
    // A missing wallet counts as too few tickets. The refusal is still announced, with false, but
    // _launched stays false so the player can pull again.
    if (feature && (!tickets || tickets->Value() < needed)) {
        EventBus<SlingshotLaunchedEvent>::Raise(SlingshotLaunchedEvent(false, launchForce));
        if (_feedback) _feedback->PlaySound("slingshot_no_pass");
        return;
    }
    // Set before the event goes out, so its handlers already see Launched() as true and a nested
    // Release returns at once.
    _launched = true;
    if (_ticketMultiplier) _ticketMultiplier->BeginRun();
    if (feature && tickets) {
        if (_level && _level->IsEventActive()) {
            tickets->SubValue(1);
            _wallet->ReportSpend(*tickets, 1, {"run_entry", "farmfest_start_run", "Start Farm Run", "farmfest_main", true});
        } else if (_attempts && _attempts->TotalAttempts() > 0) {
            // The very first attempt is free.
            const int amount = _ticketMultiplier ? _ticketMultiplier->RunMultiplier() : 1;
            tickets->SubValue(amount);
            _wallet->ReportSpend(*tickets, amount, {"slingshot_launch", "Game Over Reward", "Game Over Reward", "level", true});
        }
    }
    EventBus<SlingshotLaunchedEvent>::Raise(SlingshotLaunchedEvent(true, launchForce));
}

// The growth is divided by level / 50 + 1, so at level 50 half of it counts. The sled adds its
// level less one: with a base of 56, a growth of 40 at level 50 and sled level 4, the result is 56
// + 20 + 3 = 79. Sled levels above 10 add no more than 9.
float SlingshotController::ForceMultiplier(const Settings& s, int level, int sledLevel, int cycle) {
    const float growth = Extensions::CalculatePartedLinearGrowth(level, s.forceGrowthValue, std::max(cycle, 1),
                                                                 s.forceSubstepMultiplier);
    return s.forceBase + growth / (static_cast<float>(level) / 50.0f + 1.0f) +
           (static_cast<float>(std::clamp(sledLevel, 0, 10)) - 1.0f);
}

void SlingshotController::SetForce(int level, bool immediately) {
    const int cycle = _upgrades ? _upgrades->CycleSize(UpgradeType::Slingshot) : 5;
    const int sled = _upgrades ? _upgrades->Level(UpgradeType::Sled) : 1;
    _forceMultiplier = ForceMultiplier(_settings, level, sled, cycle);
    // One visual level per full cycle: with a cycle of 5, levels 1 to 5 show 0 and levels 6 to 10
    // show 1.
    _visualLevel = std::max(0, (level - 1) / std::max(cycle, 1));
    ShowLook(immediately);
}

// Hooks the rope to this controller's live values. The level is not shown here; the look receives
// it with the next SetForce.
void SlingshotController::SetLook(SlingshotLook* look) {
    _look = Engine::Ref<SlingshotLook>(look);
    if (!look) return;
    if (auto* rope = look->rope.Get()) {
        rope->externalForce = [this] { return _ropeForce; };
        rope->midPointWeight = [this] { return _ropeWeight; };
        rope->damping = [this] { return _ropeDamping; };
    }
}

// A rise is announced and waits for the showcase; the first level and a fall show at once.
void SlingshotController::ShowLook(bool immediately) {
    auto* look = _look.Get();
    if (!look) return;
    if (immediately) look->SetLevelSilently(_visualLevel);
    else look->SetLevel(_visualLevel);
}

void SlingshotController::Restart(PlayerController& player) {
    _launched = false;
    if (!_playerPosition) return;
    Engine::GameObject& rider = player.GetGameObject();
    // Parent first: the local position and rotation set below are relative to the holder.
    rider.SetParent(&_playerPosition->GetGameObject(), false);
    rider.GetTransform().SetLocalPosition(Engine::Vector3(0));
    rider.GetTransform().SetLocalRotation(Engine::Quaternion(1, 0, 0, 0));
}

} // namespace Frostmere
