/*
 * Turns a take-off into an air trick. Leaving the ground predicts the flight time, a random trick
 * that suits it is picked, and its duration multiplier is worked out before it is queued on the
 * tricks processor. The processor is advanced every physics step, and its events switch the
 * rigidbody's trick mode and the particle trail on and off. A landing that is not silent clears
 * the tricks.
 */
#include "game/run/player/modules/PlayerAirborneTricksModule.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/run/PhysicsUtility.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/modules/PlayerRigidbodyStateModule.h"
#include "game/run/player/tricks/TrickInstance.h"
#include "game/run/player/tricks/TrickExtensions.h"
#include "game/run/player/tricks/TrickSO.h"
#include "game/run/player/tricks/TricksSequenceSO.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"

#include <cmath>

namespace Frostmere::Player::Modules {

using namespace Frostmere::Player::Tricks;

const std::vector<const TrickDataSO*>& PlayerAirborneTricksModule::DefaultTricks() {
    static const auto make = [](const char* name, float duration, Engine::Vector3 degrees, std::uint8_t ease) {
        auto trick = std::make_unique<TrickSO>(name);
        trick->_duration = duration;
        trick->_velocity = degrees;
        trick->_ease = ease;
        return trick;
    };
    static const std::unique_ptr<TrickSO> spin = make("Spin", 1.0f, {0, 360, 0}, Ease::InOutQuad);
    static const std::unique_ptr<TrickSO> roll = make("BarrelRoll", 1.2f, {0, 0, 360}, Ease::InOutQuad);
    static const std::unique_ptr<TrickSO> flip = make("BackFlip", 1.6f, {-360, 0, 0}, Ease::InOutQuad);
    static const std::unique_ptr<TrickSO> bigSpin = make("DoubleSpin", 2.2f, {0, 720, 0}, Ease::OutBounce);
    // The sequence and the list below hold plain pointers to the statics above. Statics are
    // destroyed in reverse order of construction, so the tricks outlive both; keep this order when
    // adding one.
    static const std::unique_ptr<TricksSequenceSO> combo = [] {
        auto sequence = std::make_unique<TricksSequenceSO>("SpinRoll");
        sequence->_tricks = {spin.get(), roll.get()};
        return sequence;
    }();
    static const std::vector<const TrickDataSO*> all{spin.get(), roll.get(), flip.get(), bigSpin.get(), combo.get()};
    return all;
}

double PlayerAirborneTricksModule::Now() const { return GetTime().GameSeconds(); }

void PlayerAirborneTricksModule::OnInit() {
    _rigidbody = _playerController->Rigidbody();
    _tricksProcessor = std::make_unique<TricksProcessor>(_rigidbody, GetRuntime().GetRandom());
    // The handlers read _rigidbodyStateModule when they fire, so it may still be null here; it is
    // looked up further down.
    _trickConnections.push_back(_tricksProcessor->OnTricksStarted.Add([this] {
        if (_rigidbodyStateModule) _rigidbodyStateModule->SetTrickMode(true);
        SetTrail(_tricksProcessor->UseParticles());
        _isTrickMode = true;
    }));
    _trickConnections.push_back(
        _tricksProcessor->OnTrickCompleted.Add([](const TrickInstance&) { EventBus<AirTrickPerformedEvent>::Raise(); }));
    _trickConnections.push_back(_tricksProcessor->OnTricksCleared.Add([this] {
        if (_rigidbodyStateModule) _rigidbodyStateModule->SetTrickMode(false);
        SetTrail(false);
        _isTrickMode = false;
    }));
    _playerController->TryGetModule(_rigidbodyStateModule);
    // Tricks assigned before OnInit stay; the built-in set only fills an empty list.
    if (_tricks.empty()) _tricks = DefaultTricks();
}

float PlayerAirborneTricksModule::CalculateDurationMultiplier(const TrickDataSO& trick, float airTime) const {
    return trick.CalculateDurationMultiplier(airTime, _trickDurationOffset);
}

// Casts the body's path ahead for at most _predictMaxDuration seconds. With a 0.02 s physics step
// the default 10 s is 500 steps.
float PlayerAirborneTricksModule::PredictAirboneTime() const {
    if (!_rigidbody) return -1;
    const float step = GetTime().FixedDeltaTime();
    const int steps = static_cast<int>(std::ceil(_predictMaxDuration / step));
    PhysicsUtility::PredictRaycastHitInfo info;
    if (!PhysicsUtility::PredictRaycastHit(*_rigidbody, steps, _predictStepStride, _predictLayer,
                                           _debug ? _predictDebugDuration : -1.0f, info))
        return -1;
    if (info.Step <= 0) return -1;
    // StepFraction is a share of one stride, not of one step. With a 0.02 s step and stride 20, a
    // hit at step 100 with fraction 0.5 is 0.02 * (100 + 10) = 2.2 s.
    return step * (static_cast<float>(info.Step) + info.StepFraction * static_cast<float>(_predictStepStride));
}

void PlayerAirborneTricksModule::OnGroundLeave(bool silent) {
    if (silent) {
        if (_debug) Engine::Log::Info("[AirboneTricks]: silent ground leave");
        return;
    }
    if (IsStopped()) {
        if (_debug) Engine::Log::Info("[AirboneTricks]: air tricks module is stopped!");
        return;
    }
    DecideTrick(PredictAirboneTime());
}

// Goes from the cheapest refusal to the random pick, so a running trick is left alone and no
// random number is drawn for a flight that is too short. A negative time means no contact was
// predicted. At the default threshold 1.9 s is refused and 2.0 s goes on.
void PlayerAirborneTricksModule::DecideTrick(float airTime) {
    if (!_tricksProcessor) return;
    if (_tricksProcessor->IsBusy()) {
        if (_debug) Engine::Log::Info("[AirboneTricks]: air tricks module is busy!");
        return;
    }
    if (airTime < 0) {
        if (_debug) Engine::Log::Info("[AirboneTricks]: Airtime is negative");
        return;
    }
    if (airTime < _trickThreshold) {
        if (_debug) Engine::Log::Info("[AirboneTricks]: Airtime is too low to do tricks: {}/{}", airTime, _trickThreshold);
        return;
    }
    if (_debug) Engine::Log::Info("[AirboneTricks]: Airtime is sufficien: searching for trick!");
    const TrickDataSO* trick = nullptr;
    if (!TrickExtensions::TryGetRandomTrick(_tricks, airTime, _trickDiffThreshold, trick, _trickChance, GetRuntime().GetRandom()))
        return;
    if (_debug) {
        const float multiplier = CalculateDurationMultiplier(*trick, airTime);
        Engine::Log::Info(
            "[AirboneTricks]: Doing {} with duration {} and duration multiplier {} - final trick duration {} `cuz airTime {}",
            trick->Name(), trick->Duration(), multiplier, multiplier * trick->Duration(), airTime);
    }
    ChainTrick(trick, 1.0f, airTime);
}

void PlayerAirborneTricksModule::ChainTrick(const TrickDataSO* trick, float durationMultiplier, float airTime) {
    if (!trick || !_tricksProcessor) return;
    // An air time of 0 means the caller's multiplier stands; any other value replaces it, as with
    // the 1.0 that DecideTrick passes.
    if (airTime != 0) durationMultiplier = CalculateDurationMultiplier(*trick, airTime);
    if (_debug) Engine::Log::Info("[AirboneTricks]: Chaining {}", trick->Name());
    _tricksProcessor->Add(*trick, durationMultiplier, Now());
}

void PlayerAirborneTricksModule::OnGroundEnter(float, Engine::Collider*, bool silent) {
    SetTrail(false);
    // A silent landing turns the trail off but leaves the queued tricks in place.
    if (!silent && _tricksProcessor) _tricksProcessor->Clear();
}

void PlayerAirborneTricksModule::FixedUpdate() {
    if (!_tricksProcessor) return;
    if (!IsStopped()) _tricksProcessor->Update(Now());
    // Once the rider is falling with no trick running, the trail ends before touchdown.
    if (_rigidbody && _rigidbody->Velocity().y < 0 && !_tricksProcessor->IsBusy() && _trailEmiting) SetTrail(false);
}

void PlayerAirborneTricksModule::SetTrail(bool on) {
    if (on == _trailEmiting) return;
    // The authored rates are read before the first write, because the loop below overwrites them.
    // Scaling from the stored rate keeps _emission from compounding: 10 becomes 20, then 0, then
    // 20 again. Null entries get a 0 placeholder so the indexes of both lists match.
    if (_trailBaseRates.size() != _trickFX.size()) {
        _trailBaseRates.clear();
        for (auto* fx : _trickFX) _trailBaseRates.push_back(fx ? fx->emission.rateOverTime : 0.0f);
    }
    for (std::size_t i = 0; i < _trickFX.size(); ++i)
        if (_trickFX[i]) _trickFX[i]->emission.rateOverTime = on ? _trailBaseRates[i] * _emission : 0.0f;
    _trailEmiting = on;
}

} // namespace Frostmere::Player::Modules
