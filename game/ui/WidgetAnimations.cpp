/*
 * Plays small motions on screen elements, mostly started from OnEnable. Each animation keeps its
 * tween or sequence and kills it before starting another, so that a replay does not leave two of
 * them writing the same value. The fade, move and scale animations are started and reset through
 * their base class when the element is shown and hidden. The scale animation also calls the layout
 * helper while it runs, so neighbours follow the changing size.
 */
#include "game/ui/WidgetAnimations.h"

#include "game/ui/UiTweens.h"

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"

namespace Frostmere::UI {

using Engine::Vector3;

// Runs from both Awake and Play but records only once, so the stored alpha is the one from before
// any glow and not a value from the middle of one.
void IdleGlowTween::Capture() {
    if (_startValuesCached) return;
    _startValuesCached = true;
    _graphic = GetGameObject().GetComponent<Engine::Graphic>();
    if (auto* g = _graphic.Get()) _startAlpha = g->GetColor().a;
}

void IdleGlowTween::Awake() { Capture(); }

void IdleGlowTween::Play() {
    Capture();
    _alphaTween.Kill();
    auto* graphic = _graphic.Get();
    auto* tweens = Tweens::Of(*this);
    if (!graphic || !tweens) return;
    Engine::Ref<Engine::Graphic> ref(graphic);
    const auto setAlpha = [ref](const float& a) {
        if (!ref) return;
        Engine::Color c = ref->GetColor();
        c.a = a;
        ref->SetColor(c);
    };
    // The glow starts at the minimum, which the getter then reads as the start. With a duration of
    // 1 it rises for 1 and falls for 1, without end.
    setAlpha(_minAlpha);
    _alphaTween = tweens->To<float>([ref] { return ref ? ref->GetColor().a : 0.0f; }, setAlpha, _maxAlpha, _duration)
                      .SetEase(_ease)
                      .SetLoops(-1, Engine::LoopType::Yoyo)
                      .SetClock(Engine::TweenClock::Real)
                      .SetTarget(Engine::Ref<Engine::Object>(graphic));
}

void IdleGlowTween::OnEnable() {
    if (_playOnEnable) Play();
}

// The tween is killed first so that it cannot write over the restored alpha.
void IdleGlowTween::OnDisable() {
    _alphaTween.Kill();
    if (auto* g = _graphic.Get()) {
        Engine::Color c = g->GetColor();
        c.a = _startAlpha;
        g->SetColor(c);
    }
}

void ShineTween::Play(float delay) {
    _shineTween.Kill();
    auto* shine = _shineRect.Get();
    auto* own = Engine::RectTransform::Of(GetGameObject());
    auto* tweens = Tweens::Of(*this);
    if (!shine || !own || !tweens) return;
    // The sweep runs from one width left to one width right: an element 200 wide takes the shine
    // from -200 to 200. The shine is placed before the delay, so it waits at the left end.
    const float w = own->Size().x;
    shine->SetAnchoredPosition({-w, 0});
    _shineTween = Tweens::Anchored(*tweens, *shine, {w, 0}, _duration).SetEase(_ease).SetDelay(std::max(delay, 0.0f));
    // Looping starts a new Play and not a tween loop, so each pass measures the width again. Only
    // the repeats wait for `_loopDelay`.
    if (_loop) _shineTween.OnComplete([this] { Play(_loopDelay); });
}

void ShineTween::OnEnable() {
    if (_playOnEnable) Play(0);
}

bool WiggleTween::IsPlaying() const { return true; }

void WiggleTween::Play() {
    if (!_rectTransform.Get()) _rectTransform = Engine::RectTransform::Of(GetGameObject());
    _sequence.Kill();
    auto* tweens = Tweens::Of(*this);
    if (!_rectTransform.Get() || !tweens) return;
    // The turns start from fixed angles and not from the current one, so the element has to be
    // upright before the first.
    Tweens::SetAngleZ(GetGameObject(), 0);
    const float m = _amplitudeMultiplier, d = _duration;
    Engine::Ref<Engine::GameObject> ref(&GetGameObject());
    // Each turn is given its own start, equal to the end of the turn before; a gap between the two
    // would show as a jump.
    const auto turn = [&](float from, float to, float length, Engine::Ease ease) {
        return tweens
            ->To<float>([from] { return from; },
                        [ref](const float& a) {
                            if (ref) Tweens::SetAngleZ(*ref.Get(), a);
                        },
                        to, length)
            .SetEase(ease);
    };
    _sequence = tweens->MakeSequence();
    // The shares 0.2, 0.2, 0.2, 0.3 and 0.1 add up to the whole duration. With duration and
    // multiplier 1 the angle is 20 at 0.2, -15 at 0.4, 5 at 0.6, -1 at 0.9 and 0 at 1.
    _sequence.Append(turn(0, 20 * m, 0.2f * d, Engine::Ease::OutSine))
        .Append(turn(20 * m, -15 * m, 0.2f * d, Engine::Ease::InOutSine))
        .Append(turn(-15 * m, 5 * m, 0.2f * d, Engine::Ease::InOutSine))
        .Append(turn(5 * m, -1 * m, 0.3f * d, Engine::Ease::InOutSine))
        .Append(turn(-1 * m, 0, 0.1f * d, Engine::Ease::InSine));
    // The repeat builds a new sequence, so changes to the duration or multiplier take effect from
    // the next round.
    if (_loop) _sequence.AppendInterval(_loopDelay).AppendCallback([this] { Play(); });
    _sequence.SetClock(Engine::TweenClock::Real).SetTarget(Engine::Ref<Engine::Object>(&GetGameObject()));
}

// Turns the element upright from wherever the kill left it. Before the first Play the rectangle is
// not yet looked up, so the rotation is left alone.
void WiggleTween::Stop() {
    _sequence.Kill();
    if (_rectTransform.Get()) Tweens::SetAngleZ(GetGameObject(), 0);
}

void WiggleTween::OnEnable() {
    if (_playOnEnable) Play();
}

} // namespace Frostmere::UI

namespace Frostmere::Runtime::UI {

// Must run before OnEnable sets the scale to zero, or zero would become the target.
void AppearOnEnable::Awake() { _targetScale = GetTransform().LocalScale(); }

void AppearOnEnable::OnEnable() {
    _tween.Kill();
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    // Leaves before the scale is zeroed, since without a tween manager nothing would bring the
    // element back.
    if (!tweens) return;
    GetTransform().SetLocalScale(Engine::Vector3(0));
    _tween = Frostmere::UI::Tweens::Scale(*tweens, GetGameObject(), _targetScale, _duration).SetEase(_ease).SetDelay(_delay);
}

} // namespace Frostmere::Runtime::UI

namespace ZorOrodUra {

// Only the content's own children move: laying out the whole canvas from here would place every
// other window too, before their own owners have set them up.
void DynamicLayoutHelper::RebuiltLayout() {
    Engine::RectTransform* rect = content.Get() ? content.Get() : Engine::RectTransform::Of(GetGameObject());
    auto* ui = GetRuntime().GetSystem<Engine::UiSystem>();
    if (!rect || !ui) return;
    ui->LayoutSubtree(*rect);
}

void DynamicLayoutHelper::OnEnable() {
    RebuiltLayout();
    // Showing the element again sets the count back to two and does not add to it.
    _pendingFrames = 2;
}

void DynamicLayoutHelper::Update() {
    if (_pendingFrames <= 0) return;
    --_pendingFrames;
    RebuiltLayout();
}

} // namespace ZorOrodUra

namespace Frostmere::ZorOrodUra::UIAnimationHelpers {

void UIEnableFadeAnimation::AnimateEnable() {
    if (!canvasGroup.Get()) canvasGroup = GetGameObject().GetComponent<Engine::CanvasGroup>();
    auto* group = canvasGroup.Get();
    if (!group) return;
    _fadeTween.Kill();
    group->SetAlpha(0);
    if (auto* tweens = Frostmere::UI::Tweens::Of(*this))
        _fadeTween = Frostmere::UI::Tweens::Alpha(*tweens, *group, 1, fadeDuration).SetEase(fadeEase).SetDelay(fadeDelay);
}

// The alpha stays where it stopped; the next AnimateEnable starts from 0 in any case.
void UIEnableFadeAnimation::ResetAnimation() { _fadeTween.Kill(); }

// This position is both the end of the move and the place ResetAnimation returns to, so it is
// taken before the pivot is first shifted.
void UIEnableMoveAnimation::Awake() { _initialPosition = Pivot().GetTransform().LocalPosition(); }

// The pivot starts two offsets away from where it rests (the offset from where it stands, then
// the tween's own), and eases home.
void UIEnableMoveAnimation::AnimateEnable() {
    _moveTween.Kill();
    Engine::Transform& t = Pivot().GetTransform();
    // With an offset of -100 in y and a rest at 0, this step gives -100 and the next -200, from
    // where the tween returns to 0.
    t.SetLocalPosition(t.LocalPosition() + moveFromLocalOffset);
    const Engine::Vector3 from = t.LocalPosition() + moveFromLocalOffset;
    t.SetLocalPosition(from);
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (!tweens) {
        t.SetLocalPosition(_initialPosition);
        return;
    }
    Engine::Ref<Engine::GameObject> ref(&Pivot());
    _moveTween = tweens
                     ->To<Engine::Vector3>([ref] { return ref ? ref->GetTransform().LocalPosition() : Engine::Vector3(0); },
                                           [ref](const Engine::Vector3& p) {
                                               if (ref) ref->GetTransform().SetLocalPosition(p);
                                           },
                                           _initialPosition, moveDuration)
                     .SetEase(moveEase)
                     .SetDelay(moveDelay)
                     .SetTarget(Engine::Ref<Engine::Object>(&Pivot()));
}

// AnimateEnable adds its offsets to the current position. Without this return, hiding the element
// in mid-move would shift the start of the next one.
void UIEnableMoveAnimation::ResetAnimation() {
    _moveTween.Kill();
    Pivot().GetTransform().SetLocalPosition(_initialPosition);
}

void UIEnableScaleAnimation::Awake() { _recordedPosition = Pivot().GetTransform().LocalPosition(); }

void UIEnableScaleAnimation::AnimateEnable() {
    _scaleTween.Kill();
    Pivot().GetTransform().SetLocalScale(scaleFrom);
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (!tweens) {
        Pivot().GetTransform().SetLocalScale(scaleTo);
        return;
    }
    // Runs at each step and once more on completion, so the last layout uses the final scale. The
    // helper is optional.
    const auto relayout = [this] {
        if (auto* helper = dynamicLayoutHelper.Get()) helper->RebuiltLayout();
    };
    _scaleTween = Frostmere::UI::Tweens::Scale(*tweens, Pivot(), scaleTo, scaleDuration)
                      .SetEase(scaleEase)
                      .SetDelay(scaleDelay)
                      .OnUpdate(relayout)
                      .OnComplete(relayout);
}

// Puts back the position recorded in Awake; the scale stays as it is, because AnimateEnable sets
// `scaleFrom` on the next show.
void UIEnableScaleAnimation::ResetAnimation() {
    _scaleTween.Kill();
    Pivot().GetTransform().SetLocalPosition(_recordedPosition);
}

} // namespace Frostmere::ZorOrodUra::UIAnimationHelpers
