#pragma once
// Inside of a tween: its settings, its place on its own timeline and how it applies itself.
// Game code uses the Tween and Sequence handles; this header is for the tween module.
//
// A tween's timeline is [0, delay + duration * loops]. Goto moves it to a point on that line and
// applies the value there; a sequence drives its children by moving them along theirs.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

#include <functional>
#include <limits>
#include <memory>

namespace Engine {

enum class LoopType { Restart, Yoyo };
// Game time follows the time scale; real time keeps going at scale 0 (menus, pauses).
enum class TweenClock { Game, Real };

namespace Detail {

class TweenCore {
public:
    virtual ~TweenCore() = default;

    float duration = 0;
    float delay = 0;
    int loops = 1; // -1 loops forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    float overshoot = DefaultOvershoot;
    TweenClock clock = TweenClock::Game;
    const void* targetId = nullptr;
    Ref<Object> targetRef;
    bool hasTargetRef = false;
    std::function<void()> onComplete, onUpdate, onKill;

    float position = 0;
    bool started = false;
    bool completed = false;
    bool killed = false;
    bool nested = false; // owned by a sequence, driven by it

    bool IsInfinite() const { return loops < 0; }
    float FullSpan() const {
        return IsInfinite() ? std::numeric_limits<float>::infinity() : delay + duration * static_cast<float>(loops);
    }
    // A tween whose target object is gone must not touch it.
    bool TargetAlive() const { return !hasTargetRef || targetRef.Get() != nullptr; }
    // Moves to a point of the timeline, applying values and firing OnUpdate and OnComplete.
    void Goto(float newPosition);
    // Jumps to the end (the end of a forward loop for endless tweens) and fires OnComplete.
    void CompleteNow();
    // Keeps an endless tween's clock small (whole yoyo pairs off), so it never loses precision.
    void WrapEndless();

protected:
    // First time the tween leaves its delay: start values are read here.
    virtual void OnStart() {}
    // inner is the time inside a loop with yoyo already folded in.
    virtual void MoveTo(int fromLoop, float fromInner, int toLoop, float toInner, bool fresh) = 0;

    float Folded(int loop, float inner) const { return (loopType == LoopType::Yoyo && (loop & 1)) ? duration - inner : inner; }
    float EasedAt(float inner) const { return EvaluateEase(ease, duration > 0 ? inner / duration : 1.0f, overshoot); }

private:
    void Locate(float pos, int& loop, float& inner) const;
};

// A tween that writes one value computed from t: values, punch, shake, delayed calls.
class LeafTween : public TweenCore {
protected:
    void MoveTo(int, float, int, float toInner, bool) override {
        if (TargetAlive()) Apply(toInner);
    }
    virtual void Apply(float inner) = 0;
};

inline float TweenLerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vector2 TweenLerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
inline Vector3 TweenLerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
inline Vector4 TweenLerp(const Vector4& a, const Vector4& b, float t) { return a + (b - a) * t; }
inline Color TweenLerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Quaternion TweenLerp(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, t); }

template <typename T>
class ValueTween final : public LeafTween {
public:
    ValueTween(std::function<T()> getter, std::function<void(const T&)> setter, T end)
        : _getter(std::move(getter)), _setter(std::move(setter)), _end(end) {}

protected:
    void OnStart() override {
        if (TargetAlive()) _start = _getter();
    }
    void Apply(float inner) override { _setter(TweenLerp(_start, _end, EasedAt(inner))); }

private:
    std::function<T()> _getter;
    std::function<void(const T&)> _setter;
    T _start{};
    T _end;
};

} // namespace Detail
} // namespace Engine
