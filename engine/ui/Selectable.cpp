/*
 * Reduces pointer flags, the control's own switch and its canvas groups to one state, and shows
 * that state on the target graphic. Pointer handlers only set a flag and call RefreshState, which
 * starts a transition when the computed state differs. Update polls the groups and advances the
 * tint fade that DoStateTransition began.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace Engine {

void Selectable::SetInteractable(bool v) {
    if (v == _interactable) return;
    _interactable = v;
    RefreshState(false);
}

bool Selectable::IsInteractable() const { return _interactable && CanvasGroup::EffectOn(GetGameObject()).interactable; }

// The sprite the image has at this moment becomes the normal one, so it must be assigned before
// this call.
void Selectable::SetTargetGraphic(Graphic* g) {
    _target = g;
    auto* image = dynamic_cast<Image*>(g);
    _normalSprite = image ? image->GetSprite() : nullptr;
    DoStateTransition(_state, true);
}

// The order sets the priority: disabled hides everything else. A press that slides off shows
// Normal, and Pressed again if the pointer returns before release.
Selectable::State Selectable::ComputeState() const {
    if (!IsInteractable()) return State::Disabled;
    if (_pointerDown && _pointerInside) return State::Pressed;
    if (_pointerInside) return State::Highlighted;
    return State::Normal;
}

void Selectable::RefreshState(bool instant) {
    State next = ComputeState();
    // Repeated events with the same outcome don't restart a running fade.
    if (next == _state) return;
    _state = next;
    DoStateTransition(_state, instant);
}

void Selectable::DoStateTransition(State state, bool instant) {
    Graphic* target = _target.Get();
    if (!target) return;
    if (_transition == Transition::ColorTint) {
        const Color* c = &_colors.normal;
        if (state == State::Highlighted) c = &_colors.highlighted;
        if (state == State::Pressed) c = &_colors.pressed;
        if (state == State::Disabled) c = &_colors.disabled;
        // The multiplier scales alpha too: 2 turns a disabled alpha of 0.5 into 1.
        Color to{c->r * _colors.colorMultiplier, c->g * _colors.colorMultiplier, c->b * _colors.colorMultiplier,
                 c->a * _colors.colorMultiplier};
        // Starting from the tint on screen lets a new state interrupt a fade without a jump.
        _tintFrom = target->Tint();
        _tintTo = to;
        // 1 means finished, so Update leaves the tint alone. A duration of 0 or less takes this
        // path too.
        _fade = instant || _colors.fadeDuration <= 0 ? 1.0f : 0.0f;
        if (_fade >= 1) target->SetTint(to);
    } else if (_transition == Transition::SpriteSwap) {
        if (auto* image = dynamic_cast<Image*>(target)) {
            // A state without its own sprite falls back to the normal one.
            const Sprite* s = _normalSprite;
            if (state == State::Highlighted && _spriteState.highlighted) s = _spriteState.highlighted;
            if (state == State::Pressed && _spriteState.pressed) s = _spriteState.pressed;
            if (state == State::Disabled && _spriteState.disabled) s = _spriteState.disabled;
            image->SetSprite(s);
        }
    }
}

void Selectable::Update() {
    // Canvas groups change interactability without telling anyone.
    bool group = CanvasGroup::EffectOn(GetGameObject()).interactable;
    if (group != _groupInteractable) {
        _groupInteractable = group;
        RefreshState(false);
    }
    if (_fade >= 1) return;
    Graphic* target = _target.Get();
    if (!target) return;
    // Unscaled time lets fades run while the game is paused. With a duration of 0.1 s, a frame of
    // 0.02 s adds 0.2.
    _fade += GetTime().UnscaledDeltaTime() / _colors.fadeDuration;
    target->SetTint(LerpColor(_tintFrom, _tintTo, Math::Clamp01(_fade)));
}

void Selectable::OnEnable() {
    // Recorded here so that the first Update doesn't mistake the current group setting for a
    // change.
    _groupInteractable = CanvasGroup::EffectOn(GetGameObject()).interactable;
    _state = ComputeState();
    DoStateTransition(_state, true);
}

void Selectable::OnDisable() {
    // A hover or press must not survive until the control is enabled again.
    _pointerDown = _pointerInside = false;
    _state = State::Normal;
    DoStateTransition(_state, true);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _pointerInside = true;
    RefreshState(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    _pointerInside = false;
    RefreshState(false);
}

void Selectable::OnPointerDown(PointerEventData&) {
    _pointerDown = true;
    RefreshState(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
    _pointerDown = false;
    RefreshState(false);
}

} // namespace Engine
