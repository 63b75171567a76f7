#pragma once
// Small motions for screen elements: an idle glow, a pop-in on enable, a shine sweep, a wiggle,
// and the enable animations (fade, move, scale) with the helper that re-lays out a group while
// it changes size. Screens add them where an element should draw the eye.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Frostmere::UI {

// The graphic's alpha breathes between two values for as long as it is shown.
class IdleGlowTween final : public Engine::Component {
public:
    bool _playOnEnable = true;
    float _minAlpha = 0, _maxAlpha = 1;
    float _duration = 1;
    Engine::Ease _ease = Engine::Ease::InOutSine;
    void Play();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "IdleGlowTween"; }

private:
    void Capture();
    Engine::Ref<Engine::Graphic> _graphic;
    float _startAlpha = 1;
    bool _startValuesCached = false;
    Engine::Tween _alphaTween;
};

// A light sweeping across: the shine rectangle crosses the element from left to right.
class ShineTween final : public Engine::Component {
public:
    bool _playOnEnable = true;
    float _duration = 1;
    bool _loop = false;
    float _loopDelay = 2;
    Engine::Ref<Engine::RectTransform> _shineRect;
    Engine::Ease _ease = Engine::Ease::InSine;
    void Play() { Play(0); }
    void Play(float delay);
    float Duration() const { return _duration; }
    void OnEnable() override;
    const char* TypeName() const override { return "ShineTween"; }

private:
    Engine::Tween _shineTween;
};

// A quick shake of the head: five turns about the view axis that settle back to upright.
class WiggleTween final : public Engine::Component {
public:
    bool _playOnEnable = true;
    float _duration = 1;
    float _amplitudeMultiplier = 1;
    bool _loop = false;
    float _loopDelay = 2;
    void Play();
    void Stop();
    float Duration() const { return _duration; }
    // Whether the game is running (not whether the wiggle plays).
    bool IsPlaying() const;
    void OnEnable() override;
    const char* TypeName() const override { return "WiggleTween"; }

private:
    Engine::Ref<Engine::RectTransform> _rectTransform;
    Engine::Sequence _sequence;
};

} // namespace Frostmere::UI

namespace Frostmere::Runtime::UI {

// Pops the element in from nothing to its authored scale every time it is shown.
class AppearOnEnable final : public Engine::Component {
public:
    float _delay = 0;
    float _duration = 0.25f;
    Engine::Ease _ease = Engine::Ease::OutBack;
    void Awake() override;
    void OnEnable() override;
    const char* TypeName() const override { return "AppearOnEnable"; }

private:
    Engine::Vector3 _targetScale{1, 1, 1};
    Engine::Tween _tween;
};

} // namespace Frostmere::Runtime::UI

namespace ZorOrodUra {

// Re-lays out a group at once, and twice more over the next two frames, so that content that
// changes size while it animates is placed again.
class DynamicLayoutHelper final : public Engine::Component {
public:
    Engine::Ref<Engine::RectTransform> content; // the component's own when empty
    void RebuiltLayout();
    void OnEnable() override;
    void Update() override;
    const char* TypeName() const override { return "DynamicLayoutHelper"; }

private:
    int _pendingFrames = 0;
};

} // namespace ZorOrodUra

namespace Frostmere::ZorOrodUra::UIAnimationHelpers {

// Plays when the element is shown and resets when it is hidden.
class UIEnableAnimation : public Engine::Component {
public:
    void OnEnable() override { AnimateEnable(); }
    void OnDisable() override { ResetAnimation(); }

protected:
    virtual void AnimateEnable() = 0;
    virtual void ResetAnimation() = 0;
};

class UIEnableFadeAnimation final : public UIEnableAnimation {
public:
    Engine::Ref<Engine::CanvasGroup> canvasGroup; // the object's own when empty
    float fadeDuration = 1, fadeDelay = 0;
    Engine::Ease fadeEase = Engine::Ease::OutSine;
    const char* TypeName() const override { return "UIEnableFadeAnimation"; }

protected:
    void AnimateEnable() override;
    void ResetAnimation() override;

private:
    Engine::Tween _fadeTween;
};

class UIEnableMoveAnimation final : public UIEnableAnimation {
public:
    Engine::Ref<Engine::GameObject> pivot; // the component's own when empty
    Engine::Vector3 moveFromLocalOffset{0, 0, 0};
    float moveDuration = 1, moveDelay = 0;
    Engine::Ease moveEase = Engine::Ease::OutCubic;
    void Awake() override;
    const char* TypeName() const override { return "UIEnableMoveAnimation"; }

protected:
    void AnimateEnable() override;
    void ResetAnimation() override;

private:
    Engine::GameObject& Pivot() { return pivot.Get() ? *pivot.Get() : GetGameObject(); }
    Engine::Tween _moveTween;
    Engine::Vector3 _initialPosition{0, 0, 0};
};

class UIEnableScaleAnimation final : public UIEnableAnimation {
public:
    Engine::Ref<::ZorOrodUra::DynamicLayoutHelper> dynamicLayoutHelper;
    Engine::Ref<Engine::GameObject> pivot; // the component's own when empty
    Engine::Vector3 scaleFrom{0, 0, 0}, scaleTo{1, 1, 1};
    float scaleDuration = 1, scaleDelay = 0;
    Engine::Ease scaleEase = Engine::Ease::OutCubic;
    void Awake() override;
    const char* TypeName() const override { return "UIEnableScaleAnimation"; }

protected:
    void AnimateEnable() override;
    void ResetAnimation() override;

private:
    Engine::GameObject& Pivot() { return pivot.Get() ? *pivot.Get() : GetGameObject(); }
    Engine::Tween _scaleTween;
    Engine::Vector3 _recordedPosition{0, 0, 0};
};

} // namespace Frostmere::ZorOrodUra::UIAnimationHelpers
