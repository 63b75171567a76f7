/*
 * Runs two looping attention effects through tween sequences on the real-time clock. The badge
 * starts from zero scale and pops in, while the button effect punches a target that is already at
 * full size. Both kill the old sequence and reset the transform before building a new one, so a
 * replay never starts from a half-finished pose.
 */
#include "game/ui/AttentionNotification.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "game/ui/UiTweens.h"

namespace Frostmere::UI {

using Engine::Vector3;

void AttentionNotification::Reset() {
    _sequence.Kill();
    GetGameObject().GetTransform().SetLocalScale(Vector3(0));
    GetGameObject().GetTransform().SetLocalRotation(Engine::Quaternion(1, 0, 0, 0));
}

void AttentionNotification::Play() {
    if (!GetGameObject().ActiveSelf()) GetGameObject().SetActive(true);
    // This comes after the activation, so a sequence that enabling may have started is killed here
    // before the new one is built.
    Reset();
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        // Without a tween manager the badge simply stands at full size, as the reset has just
        // scaled it to zero.
        GetGameObject().GetTransform().SetLocalScale(Vector3(1));
        return;
    }
    auto& self = GetGameObject();
    _sequence = tweens->MakeSequence();
    _sequence.SetLoops(doRepeat ? -1 : 1, Engine::LoopType::Restart)
        .SetEase(Engine::Ease::Linear)
        .SetClock(Engine::TweenClock::Real)
        .SetTarget(Engine::Ref<Engine::Object>(this));
    // One pass lasts 0.25 + 0.5 + 1 + 0.5 + 1 + 2 = 5.25 seconds, and a repeat plays the pop-in
    // again too.
    _sequence.Append(Tweens::Scale(*tweens, self, Vector3(1), 0.25f).SetEase(Engine::Ease::OutBack));
    _sequence.AppendInterval(0.5f);
    _sequence.Append(Tweens::PunchScale(*tweens, self, Vector3(0.15f), 1.0f));
    _sequence.AppendInterval(0.5f);
    _sequence.Append(Tweens::PunchRotation(*tweens, self, 30, 1.0f));
    _sequence.AppendInterval(2.0f);
}

void AttentionNotification::Stop() {
    Reset();
    GetGameObject().SetActive(false);
}

void AttentionNotification::OnEnable() {
    if (_playOnEnable) Play();
    OnStateUpdated(true);
}

void AttentionNotification::OnDisable() {
    Reset();
    OnStateUpdated(false);
}

void ButtonCTAAnimation::ResetTarget() {
    Target().GetTransform().SetLocalScale(Vector3(1));
    Target().GetTransform().SetLocalRotation(Engine::Quaternion(1, 0, 0, 0));
}

void ButtonCTAAnimation::Play() {
    // Set before the tween manager is looked up, and left set by OnDisable, so enabling the
    // component again restarts the effect until Stop clears it.
    _isPlaying = true;
    _sequence.Kill();
    ResetTarget();
    auto* tweens = Tweens::Of(*this);
    if (!tweens) return;
    _sequence = tweens->MakeSequence();
    _sequence.SetLoops(-1, Engine::LoopType::Restart)
        .SetEase(Engine::Ease::Linear)
        .SetClock(Engine::TweenClock::Real)
        .SetTarget(Engine::Ref<Engine::Object>(this));
    _sequence.Append(Tweens::PunchScale(*tweens, Target(), Vector3(_punchScaleStrength), _punchScaleDuration));
    _sequence.AppendInterval(_delayAfterScale);
    _sequence.Append(Tweens::PunchRotation(*tweens, Target(), _punchRotationStrength, _punchRotationDuration));
    _sequence.AppendInterval(_delayAfterRotation);
}

void ButtonCTAAnimation::Stop() {
    _isPlaying = false;
    _sequence.Kill();
    ResetTarget();
}

void ButtonCTAAnimation::OnEnable() {
    if (_playOnEnable || _isPlaying) Play();
}

void ButtonCTAAnimation::OnDisable() { _sequence.Kill(); }

} // namespace Frostmere::UI
