#pragma once
// The engine's button with the game's feel: a click sound and haptic, a shrink while pressed,
// and an optional error wiggle when pressed while not interactable.
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "game/shell/haptics/HapticType.h"

namespace Frostmere {

class AudioClipAsset;

class HapticButton : public Engine::Button {
public:
    const char* TypeName() const override { return "HapticButton"; }

    AudioClipAsset* m_onClickSound = nullptr;
    Haptic::HapticType m_hapticType = Haptic::HapticType::Light;
    bool _useScale = true;
    bool _useErrorPunch = false;
    AudioClipAsset* _errorPunchSound = nullptr;
    float _errorPunchForce = 15;
    float _errorPunchDuration = 0.5f;
    bool _raycastTargetOnDisable = true;
    Engine::UiEvent<Engine::PointerEventData&> OnClicked;

    void PlayErrorAnimation();

    void Awake() override;
    void OnPointerDown(Engine::PointerEventData& data) override;
    void OnPointerUp(Engine::PointerEventData& data) override;

protected:
    void DoStateTransition(State state, bool instant) override;

private:
    void ScaleTo(float scale, float duration);

    Engine::Tween _scaleTween, _errorTween;
};

} // namespace Frostmere
