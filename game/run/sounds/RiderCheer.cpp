/*
 * Decides at take-off whether the rider cheers, and raises a heavy haptic tap on a crash. Leaving
 * the ground passes a set of gates, predicts the flight time and picks a clip, which either starts
 * at once or is parked with a start time for Update to pick up. A crash or a stop cancels both the
 * parked clip and the playing one. The crashed flag then blocks further cheers until a restart or
 * a new init.
 */
#include "game/run/sounds/RiderCheer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/run/PhysicsUtility.h"
#include "game/run/player/PlayerController.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/haptics/HapticType.h"

#include <cmath>

namespace Frostmere::Player::Modules {

void PlayerAirSound::OnInit() {
    _rigidbody = _playerController ? _playerController->Rigidbody() : nullptr;
    _isCrashed = false;
}

void PlayerAirSound::OnEnable() {
    _crashState = EventBus<CrashStateChangedEvent>::Register(this, &PlayerAirSound::OnCrashStateChanged);
}
void PlayerAirSound::OnDisable() { _crashState.Release(); }

void PlayerAirSound::OnCrashStateChanged(const CrashStateChangedEvent& e) {
    // The event reporting the end of a crash is ignored, so recovery alone doesn't allow cheers
    // again.
    if (!e.crashed) return;
    _isCrashed = true;
    StopSound();
}

void PlayerAirSound::OnRestart() {
    StopSound();
    _isCrashed = false;
}

void PlayerAirSound::OnCrash() {
    _isCrashed = true;
    StopSound();
}

void PlayerAirSound::OnStop() { StopSound(); }

bool PlayerAirSound::HasAnySound() const {
    if (_longSound || _woohooSound) return true;
    for (auto* clip : _airSounds)
        if (clip) return true;
    return false;
}

bool PlayerAirSound::IsPlaying() const {
    // A parked cheer counts as playing, so a second take-off during the delay can't replace it.
    // The cooldown below runs from the start of the last clip, so it matters for clips shorter
    // than the cooldown.
    if (_pendingStart >= 0) return true;
    if (auto* source = _currentSource.Get(); source && source->IsPlaying()) return true;
    return GetTime().GameSeconds() - _lastPlayTime < _cooldown;
}

float PlayerAirSound::PredictAirTime() const {
    if (predictOverride) return predictOverride();
    if (!_rigidbody) return -1;
    const float step = GetTime().FixedDeltaTime();
    if (step <= 0) return -1;
    PhysicsUtility::PredictRaycastHitInfo info;
    const int steps = static_cast<int>(std::ceil(_predictMaxDuration / step));
    if (!PhysicsUtility::PredictRaycastHit(*_rigidbody, steps, _predictStepStride, _predictLayer, 0, info)) return -1;
    if (info.Step <= 0) return -1;
    // The fraction covers one stride, not one step: with a 0.02 s step, Step 100, fraction 0.5 and
    // stride 20, the flight is 0.02 * (100 + 10) = 2.2 s.
    return step * (static_cast<float>(info.Step) + info.StepFraction * static_cast<float>(_predictStepStride));
}

AudioClipAsset* PlayerAirSound::SelectClip(float predicted) {
    if (predicted >= _longSoundPrediction && _longSound) return _longSound;
    // One of the set clips, then the woohoo, picked by counting rather than gathering them.
    int count = _woohooSound ? 1 : 0;
    for (auto* clip : _airSounds)
        if (clip) ++count;
    if (count == 0) return nullptr;
    // With two set clips and the woohoo the count is 3: picks 0 and 1 end inside the loop, and
    // pick 2 falls through to the woohoo. Empty entries don't use up the pick, since the null test
    // comes first.
    int pick = GetScene().GetRuntime().GetRandom().Range(0, count);
    for (auto* clip : _airSounds)
        if (clip && pick-- == 0) return clip;
    return _woohooSound;
}

void PlayerAirSound::OnGroundLeave(bool silent) {
    if (!Enabled() || silent || IsStopped() || _isCrashed || IsPlaying() || !HasAnySound()) return;
    const float predicted = PredictAirTime();
    if (predicted < 0 || predicted < _minPrediction) return;
    Engine::Random& random = GetScene().GetRuntime().GetRandom();
    // Only shorter flights are left to chance. With the default settings 1.5 s was already refused
    // above, 3 s rolls against 0.5, and 8 s skips the roll.
    if (predicted < _longSoundPrediction && random.Value() > _chance) return;
    AudioClipAsset* clip = SelectClip(predicted);
    if (!clip) return;
    // The delay depends on the predicted time, not on the clip, so an ordinary clip standing in
    // for an unset long sound waits too.
    if (predicted >= _longSoundPrediction) {
        _pendingClip = clip;
        _pendingStart = GetTime().GameSeconds() + random.Range(_longSoundDelayMin, _longSoundDelayMax);
        return;
    }
    StartSound(clip);
}

void PlayerAirSound::Update() {
    if (_pendingStart < 0 || GetTime().GameSeconds() < _pendingStart) return;
    AudioClipAsset* clip = _pendingClip;
    // Cleared before the checks, so a cheer that comes due while crashed or stopped is dropped
    // rather than tried again.
    _pendingStart = -1;
    _pendingClip = nullptr;
    if (_isCrashed || IsStopped()) return;
    StartSound(clip);
}

void PlayerAirSound::StartSound(AudioClipAsset* clip) {
    Engine::AudioSource* source = nullptr;
    AudioExtension::Play(clip, source);
    _currentSource = source;
    _lastPlayTime = GetTime().GameSeconds();
    _lastStarted = clip;
    ++_starts;
}

void PlayerAirSound::StopSound() {
    _pendingStart = -1;
    _pendingClip = nullptr;
    if (auto* source = _currentSource.Get(); source && source->IsPlaying()) source->Stop();
    _currentSource = nullptr;
}

void PlayerHapticModule::OnCrash() {
    // The game's haptics play it; runs without them have no one listening.
    EventBus<HapticTapEvent>::Raise(HapticTapEvent(Haptic::HapticType::Heavy));
}

} // namespace Frostmere::Player::Modules
