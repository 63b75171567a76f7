/*
 * Drives the button's look from its selectable state and its effects from clicks. Awake records
 * the face's resting offsets, and DoStateTransition moves the face, its colour and the shadow's
 * alpha between that pose and the pressed one. Clicks and submits both end in Press, which chooses
 * between the active and inactive feedback. Drags are passed on to the nearest scroll view above
 * the button.
 */
#include "game/ui/TweenButton.h"

#include "engine/ui/PointerEventData.h"

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/haptics/HapticType.h"
#include "game/ui/UiTweens.h"

namespace Frostmere::UI {

using Engine::Vector2;

// Call this with the face in its raised pose, because the offsets it has now become the resting
// pose. Clearing _inited makes Awake measure again, so a second Setup with another face does not
// keep the old face's offsets.
void TweenButton::Setup(Engine::Image* face, Engine::Image* shadow, Engine::Text* label, SelectableColor colors,
                        Vector2 fullRect) {
    _forground = face;
    _shadow = shadow;
    _label = label;
    _colors = colors;
    _fullrect = fullRect;
    SetTransition(Transition::None);
    _inited = false;
    Awake();
}

void TweenButton::Awake() {
    Selectable::Awake();
    if (_inited) return;
    if (auto* face = _forground.Get()) {
        auto* rect = face->GetRectTransform();
        _defaultOffsetMin = rect->OffsetMin();
        _defaultOffsetMax = rect->OffsetMax();
        // Only the bottom edge moves here: a face resting at offset min (4, 10) is pressed to (4,
        // 0), keeping its left edge.
        _pressedOffsetMin = {_defaultOffsetMin.x, 0};
        _inited = true;
    }
    // The search starts at the parent and stops at the first scroll view, so with nested lists the
    // innermost one gets the drags.
    for (auto* o = GetGameObject().Parent(); o; o = o->Parent())
        if (auto* scroll = o->GetComponent<Engine::ScrollRect>()) {
            _parentScrollRect = scroll;
            break;
        }
}

void TweenButton::DoStateTransition(State state, bool instant) {
    // The old sequence is stopped before anything else, or it would go on writing offsets and
    // colours over the new state.
    _transitionSequence.Kill();
    auto* face = _forground.Get();
    // Until Awake has measured a face the default offsets are still zero, and applying them would
    // misplace it.
    if (!face || !_inited) return;
    const bool normal = IsNormal(state);
    const Engine::Ease ease = normal ? _transitionOutEase : _transitionInEase;
    const Engine::Color color = state == State::Disabled ? _colors.disabled
                                                         : (state == State::Pressed ? _colors.pressed : _colors.normal);
    // Disabled shares the pressed pose and differs only in colour. In that pose the top right
    // offset is _fullrect and the shadow's alpha is 0; in the normal states the measured offsets
    // return and the alpha goes back to 1.
    const Vector2 offsetMin = normal ? _defaultOffsetMin : _pressedOffsetMin;
    const Vector2 offsetMax = normal ? _defaultOffsetMax : _fullrect;
    const float shadowAlpha = normal ? 1.0f : 0.0f;
    auto* rect = face->GetRectTransform();
    auto* tweens = Tweens::Of(*this);
    // Without a tween manager the button still reaches its final look, just with no motion.
    if (instant || !tweens) {
        rect->SetOffsetMin(offsetMin);
        rect->SetOffsetMax(offsetMax);
        face->SetColor(color);
        if (auto* shadow = _shadow.Get()) shadow->SetTint(Engine::WithAlpha(shadow->Tint(), shadowAlpha));
        return;
    }
    // The tween lambdas hold these refs and test them on each call, since the face or its
    // rectangle may be destroyed while the sequence is still running.
    Engine::Ref<Engine::RectTransform> r(rect);
    Engine::Ref<Engine::Image> f(face);
    _transitionSequence = tweens->MakeSequence();
    _transitionSequence.SetClock(Engine::TweenClock::Real).SetTarget(Engine::Ref<Engine::Object>(this));
    _transitionSequence.Append(tweens
                                   ->To<Vector2>([r] { return r ? r->OffsetMin() : Vector2(0); },
                                                 [r](const Vector2& v) {
                                                     if (r) r->SetOffsetMin(v);
                                                 },
                                                 offsetMin, _transitionDuration)
                                   .SetEase(ease));
    // Joined rather than appended, so both corners, the colour and the shadow change together over
    // one _transitionDuration.
    _transitionSequence.Join(tweens
                                 ->To<Vector2>([r] { return r ? r->OffsetMax() : Vector2(0); },
                                               [r](const Vector2& v) {
                                                   if (r) r->SetOffsetMax(v);
                                               },
                                               offsetMax, _transitionDuration)
                                 .SetEase(ease));
    _transitionSequence.Join(tweens
                                 ->To<Engine::Color>([f] { return f ? f->GetColor() : Engine::Color(1, 1, 1, 1); },
                                                     [f](const Engine::Color& c) {
                                                         if (f) f->SetColor(c);
                                                     },
                                                     color, _transitionDuration)
                                 .SetEase(ease));
    if (auto* shadow = _shadow.Get()) {
        Engine::Ref<Engine::Image> s(shadow);
        _transitionSequence.Join(tweens
                                     ->To<float>([s] { return s ? s->Tint().a : 0.0f; },
                                                 [s](const float& a) {
                                                     if (s) s->SetTint(Engine::WithAlpha(s->Tint(), a));
                                                 },
                                                 shadowAlpha, _transitionDuration)
                                     .SetEase(ease));
    }
}

// A button that is not interactable still answers a press, with its own haptic, sound and event.
// One that is inactive in the hierarchy or not enabled does nothing at all.
void TweenButton::Press() {
    if (!GetGameObject().ActiveInHierarchy() || !Enabled()) return;
    if (IsInteractable()) {
        EventBus<HapticTapEvent>::Raise(HapticTapEvent(_hapticType));
        AudioExtension::Play(_sound, -1, -1);
        _onClick.Invoke();
    } else {
        EventBus<HapticTapEvent>::Raise(HapticTapEvent(_hapticInactiveType));
        AudioExtension::Play(_soundInactive, -1, -1);
        _onClickUninteractable.Invoke();
    }
}

void TweenButton::OnPointerClick(Engine::PointerEventData& data) {
    if (data.button == Engine::PointerButton::Primary) Press();
}

void TweenButton::SetText(const std::string& text) {
    if (auto* label = _label.Get()) label->SetText(text);
}

void TweenButton::SetActive(bool value) { GetGameObject().SetActive(value); }

// The button handles drags itself, so it hands all three phases to the scroll view; a list can
// then be scrolled by a drag that begins on one of its buttons. With no scroll view above, the
// drag is ignored.
void TweenButton::OnBeginDrag(Engine::PointerEventData& data) {
    if (auto* scroll = _parentScrollRect.Get()) scroll->OnBeginDrag(data);
}
void TweenButton::OnDrag(Engine::PointerEventData& data) {
    if (auto* scroll = _parentScrollRect.Get()) scroll->OnDrag(data);
}
void TweenButton::OnEndDrag(Engine::PointerEventData& data) {
    if (auto* scroll = _parentScrollRect.Get()) scroll->OnEndDrag(data);
}

} // namespace Frostmere::UI
