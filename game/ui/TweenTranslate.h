/*
 * Gives objects ready-made motions whose public fields can be changed before they play. The
 * scale-in, the wiggle and the bounce start when the component is enabled, while the slide and the
 * punches wait for a call. The slide, scale-in, wiggle and bounce keep a handle to their tweens,
 * so that a new run can stop the last one.
 */
#pragma once
// A panel that slides between two anchored positions.
#include "engine/ui/RectTransform.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

#include <random>

namespace Engine {
class RectTransform;
}

namespace Frostmere::UI {

// Has two resting places, inactive at _startPosition and active at _targetPosition.
class TweenTranslate final : public Engine::Component {
public:
    const char* TypeName() const override { return "TweenTranslate"; }
    // The side the panel is placed on at SetUp, without any motion.
    bool _initState = false;
    Engine::Ease _ease = Engine::Ease::InOutSine;
    float _duration = 0.5f;
    Engine::Vector2 _startPosition{0, 0}, _targetPosition{0, 0};

    // The type of the second argument picks the overload: true switches at once, while 0.5f is a
    // delay. A plain 1 or 0.5 fits both equally and does not compile.
    void SetActive(bool value, bool immediately) { SetActive(value, 0, immediately); }
    void SetActive(bool value, float delay, bool immediately = false);
    void Toggle() { SetActive(!_isActive, 0, false); }
    // Tells which side was last requested; the panel may still be waiting or sliding towards it.
    bool IsActive() const { return _isActive; }
    void Awake() override { SetUp(); }

private:
    void SetUp();
    Engine::Ref<Engine::RectTransform> _rectTransform;
    Engine::Sequence _sequence;
    bool _isActive = false;
};

// Simple motions: a scale-in and an idle wiggle here, the punches and the bounce below.
class ScaleInTween final : public Engine::Component {
public:
    const char* TypeName() const override { return "ScaleInTween"; }
    // Turn this off to start the motion by calling Play instead.
    bool _playOnEnable = true;
    float _duration = 0.3f;
    float _delay = 0;
    Engine::Ease _ease = Engine::Ease::OutBack;
    Engine::Vector3 _startScale{0, 0, 0};
    void Play();
    void OnEnable() override {
        if (_playOnEnable) Play();
    }

private:
    Engine::Tween _tween;
    Engine::Vector3 _targetScale{1, 1, 1};
    // Stays set for the component's life, so a scale given to the object after the first Play is
    // replaced by the cached one on the next.
    bool _targetScaleCached = false;
};

class IdleWiggleTween final : public Engine::Component {
public:
    const char* TypeName() const override { return "IdleWiggleTween"; }
    bool _playOnEnable = true;
    Engine::Vector2 _positionOffset{0, 10};
    float _positionDuration = 1;
    // A fraction of the object's own scale, not an absolute size.
    float _scaleAmount = 0.05f;
    float _scaleDuration = 1.3f;
    void Play();
    // Captures before the first enable, so that OnDisable has real values to restore even if Play
    // was never called.
    void Awake() override { Capture(); }
    void OnEnable() override {
        if (_playOnEnable) Play();
    }
    void OnDisable() override;

private:
    void Capture();
    void StopAndRestore();
    Engine::Vector3 _startLocalPosition{0, 0, 0}, _startLocalScale{1, 1, 1};
    bool _startValuesCached = false;
    Engine::Tween _positionTween, _scaleTween;
};

} // namespace Frostmere::UI

namespace Frostmere {

class PunchScale final : public Engine::Component {
public:
    const char* TypeName() const override { return "PunchScale"; }
    float _force = 0.1f;
    float _duration = 0.25f;
    void Apply();
};

class PunchRotation final : public Engine::Component {
public:
    const char* TypeName() const override { return "PunchRotation"; }
    float _force = 10;
    float _duration = 0.25f;
    void Apply();

private:
    // The seed is fixed, so each instance goes through the same series of directions.
    std::minstd_rand _random{0x9e3779b9u};
};

class BounceUI final : public Engine::Component {
public:
    const char* TypeName() const override { return "BounceUI"; }
    float _startScale = 0.5f;
    // Above 1 so that the object overshoots; the last part of the bounce brings it back to exactly
    // 1.
    float _peakScale = 1.2f;
    float _duration = 0.25f;
    float _delay = 0.05f;
    void PlayBounce();
    void OnEnable() override { PlayBounce(); }

private:
    Engine::Sequence _sequence;
};

} // namespace Frostmere
