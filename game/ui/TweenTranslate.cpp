/*
 * Runs small interface motions: a slide, a scale-in, an idle wiggle, two punches and a bounce.
 * Each sets a known starting state and then asks Tweens::Of for the manager that plays the motion.
 * The scale-in and the wiggle remember the object's own transform before they first change it, so
 * replays work from the original values and not from a half-finished pose.
 */
#include "game/ui/TweenTranslate.h"

#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Frostmere::UI {

using Engine::Vector3;

void TweenTranslate::SetUp() {
    _rectTransform = GetGameObject().GetComponent<Engine::RectTransform>();
    if (auto* rect = _rectTransform.Get()) rect->SetAnchoredPosition(_initState ? _targetPosition : _startPosition);
    _isActive = _initState;
}

void TweenTranslate::SetActive(bool value, float delay, bool immediately) {
    // SetActive may come before Awake, so the rectangle is looked up here when needed. SetUp also
    // places the panel and sets _isActive, which the next comparison relies on.
    if (!_rectTransform) SetUp();
    // The flag holds the last requested side, so asking again for the same side leaves a running
    // slide and its delay alone, even with immediately set.
    if (value == _isActive) return;
    _isActive = value;
    _sequence.Kill();
    auto* rect = _rectTransform.Get();
    if (!rect) return;
    const Engine::Vector2 destination = value ? _targetPosition : _startPosition;
    auto* tweens = Tweens::Of(*this);
    if (immediately || !tweens) {
        rect->SetAnchoredPosition(destination);
        return;
    }
    _sequence = tweens->MakeSequence();
    _sequence.SetClock(Engine::TweenClock::Game).SetTarget(Engine::Ref<Engine::Object>(this));
    if (delay > 0) _sequence.AppendInterval(delay);
    // The slide starts from wherever the panel is, so a reversal halfway turns round there and
    // again takes the full _duration.
    _sequence.Append(Tweens::Anchored(*tweens, *rect, destination, _duration).SetEase(_ease));
}

void ScaleInTween::Play() {
    // Read on the first play only, before the start scale is written. Reading it on a replay could
    // take a half-grown scale, or the start scale of zero, as the target.
    if (!_targetScaleCached) {
        _targetScale = GetGameObject().GetTransform().LocalScale();
        _targetScaleCached = true;
    }
    _tween.Kill();
    // Applied before the delay begins, so the object waits at its start scale and does not show at
    // full size first.
    GetGameObject().GetTransform().SetLocalScale(_startScale);
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        GetGameObject().GetTransform().SetLocalScale(_targetScale);
        return;
    }
    _tween = Tweens::Scale(*tweens, GetGameObject(), _targetScale, _duration).SetEase(_ease).SetDelay(std::max(0.0f, _delay));
}

void IdleWiggleTween::Capture() {
    if (_startValuesCached) return;
    _startValuesCached = true;
    _startLocalPosition = GetGameObject().GetTransform().LocalPosition();
    _startLocalScale = GetGameObject().GetTransform().LocalScale();
}

void IdleWiggleTween::StopAndRestore() {
    _positionTween.Kill();
    _scaleTween.Kill();
    GetGameObject().GetTransform().SetLocalPosition(_startLocalPosition);
    GetGameObject().GetTransform().SetLocalScale(_startLocalScale);
}

void IdleWiggleTween::Play() {
    Capture();
    // After an earlier run the object may be anywhere in its swing; putting it back first keeps
    // each replay centred on the captured pose.
    StopAndRestore();
    auto* tweens = Tweens::Of(*this);
    if (!tweens) return;
    Engine::Ref<Engine::GameObject> self(&GetGameObject());
    // The squared length is compared, so offsets shorter than about 0.00001 start no tween.
    if (glm::dot(_positionOffset, _positionOffset) >= 1e-10f) {
        _positionTween = tweens
                             ->To<Vector3>([self] { return self ? self->GetTransform().LocalPosition() : Vector3(0); },
                                           [self](const Vector3& p) {
                                               if (self) self->GetTransform().SetLocalPosition(p);
                                           },
                                           _startLocalPosition + Vector3(_positionOffset, 0), _positionDuration)
                             .SetEase(Engine::Ease::InOutSine)
                             .SetLoops(-1, Engine::LoopType::Yoyo)
                             .SetClock(Engine::TweenClock::Real)
                             .SetTarget(Engine::Ref<Engine::Object>(this));
    }
    // The limit shrinks with the amount itself, so ordinary values pass: 0.05 is tested against
    // 0.00000005. Only zero and amounts of a few denormal steps are left out. An amount of 0.05
    // swings the scale between 1 and 1.05 times the original, and a negative one shrinks it.
    const float tiny = std::max(1e-6f * std::fabs(_scaleAmount), std::numeric_limits<float>::denorm_min() * 8);
    if (std::fabs(_scaleAmount) >= tiny && _scaleAmount != 0) {
        _scaleTween = Tweens::Scale(*tweens, GetGameObject(), _startLocalScale * (1 + _scaleAmount), _scaleDuration)
                          .SetEase(Engine::Ease::InOutSine)
                          .SetLoops(-1, Engine::LoopType::Yoyo)
                          .SetClock(Engine::TweenClock::Real);
    }
}

// Disabling ends the endless loops and puts the object back, so it is not left in mid-swing.
void IdleWiggleTween::OnDisable() { StopAndRestore(); }

} // namespace Frostmere::UI

namespace Frostmere {

using Engine::Vector3;
namespace Tweens = UI::Tweens;

void PunchScale::Apply() {
    // The punch works from scale 1, so an object that normally rests at another scale loses it
    // here.
    GetGameObject().GetTransform().SetLocalScale(Vector3(1));
    if (auto* tweens = Tweens::Of(*this)) Tweens::PunchScale(*tweens, GetGameObject(), Vector3(_force), _duration);
}

void PunchRotation::Apply() {
    Tweens::SetAngleZ(GetGameObject(), 0);
    // Its own draws: a punch on screen never moves the game's shared random sequence.
    const float sign = std::uniform_int_distribution<int>(0, 1)(_random) == 0 ? 1.0f : -1.0f;
    if (auto* tweens = Tweens::Of(*this)) Tweens::PunchRotation(*tweens, GetGameObject(), sign * _force, _duration);
}

void BounceUI::PlayBounce() {
    if (!GetGameObject().GetComponent<Engine::RectTransform>()) return;
    _sequence.Kill();
    GetGameObject().GetTransform().SetLocalScale(Vector3(_startScale));
    auto* tweens = Tweens::Of(*this);
    if (!tweens) return;
    _sequence = tweens->MakeSequence();
    _sequence.SetTarget(Engine::Ref<Engine::Object>(this));
    _sequence.AppendInterval(_delay);
    // The delay is not part of _duration, which is split 60 to 40. With the defaults the object
    // waits 0.05, grows from 0.5 to 1.2 in 0.15 and settles at 1 in 0.1, 0.3 in total.
    _sequence.Append(
        Tweens::Scale(*tweens, GetGameObject(), Vector3(_peakScale), 0.6f * _duration).SetEase(Engine::Ease::OutBack));
    _sequence.Append(Tweens::Scale(*tweens, GetGameObject(), Vector3(1), 0.4f * _duration).SetEase(Engine::Ease::InQuad));
}

} // namespace Frostmere
