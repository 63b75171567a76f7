/*
 * Layers sound, haptic and motion feedback over the engine's button: the overrides run the base
 * handler first, then add their effect. A press shrinks the object to 0.9 and a release brings it
 * back to 1. Releasing while not interactable plays the error punch instead of raising OnClicked.
 * Scale and rotation have one tween each, killed before its successor starts.
 */
#include "game/ui/HapticButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/haptics/HapticType.h"
#include "game/ui/UiTweens.h"

namespace Frostmere {

void HapticButton::Awake() {
    Button::Awake();
    // The fields are read at click time, so a sound or haptic set after Awake still counts.
    OnClick.AddPersistentListener([this] {
        if (m_onClickSound) AudioExtension::Play(m_onClickSound, -1, -1);
        if (m_hapticType != Haptic::HapticType::None) EventBus<HapticTapEvent>::Raise(HapticTapEvent(m_hapticType));
    });
}

void HapticButton::ScaleTo(float scale, float duration) {
    auto* tweens = UI::Tweens::Of(*this);
    if (!tweens) return;
    _scaleTween.Kill();
    _scaleTween = UI::Tweens::Scale(*tweens, GetGameObject(), Engine::Vector3(scale, scale, scale), duration)
                      .SetEase(Engine::Ease::OutQuad)
                      .SetClock(Engine::TweenClock::Real);
}

void HapticButton::OnPointerDown(Engine::PointerEventData& data) {
    Button::OnPointerDown(data);
    if (IsInteractable() && _useScale && GetGameObject().GetTransform().LocalScale().x >= 0.9f) ScaleTo(0.9f, 0.15f);
}

// The scale returns even if the button was disabled while held. The 1e-4 tolerance lets a shrink
// that ended at 0.89995 still count as pressed.
void HapticButton::OnPointerUp(Engine::PointerEventData& data) {
    Button::OnPointerUp(data);
    if (IsInteractable()) OnClicked.Invoke(data);
    else PlayErrorAnimation();
    // The press shrank it to 0.9: anything smaller is an entry animation and is left alone.
    if (_useScale && GetGameObject().GetTransform().LocalScale().x >= 0.9f - 1e-4f) ScaleTo(1.0f, 0.35f);
}

void HapticButton::PlayErrorAnimation() {
    if (!_useErrorPunch) return;
    if (_errorPunchSound) AudioExtension::Play(_errorPunchSound, -1, -1);
    auto* tweens = UI::Tweens::Of(*this);
    if (!tweens) return;
    _errorTween.Kill();
    // A punch killed midway can leave the object tilted, and the next would start from that angle.
    UI::Tweens::SetAngleZ(GetGameObject(), 0);
    const float sign = GetRuntime().GetRandom().Range(0, 2) == 0 ? 1.0f : -1.0f;
    _errorTween = UI::Tweens::PunchRotation(*tweens, GetGameObject(), sign * _errorPunchForce, _errorPunchDuration);
}

// With _raycastTargetOnDisable false, the target graphic stops catching pointer rays while
// disabled and catches them again in any other state.
void HapticButton::DoStateTransition(State state, bool instant) {
    Button::DoStateTransition(state, instant);
    if (!_raycastTargetOnDisable)
        if (auto* target = TargetGraphic()) target->SetRaycastTarget(state != State::Disabled);
}

} // namespace Frostmere
