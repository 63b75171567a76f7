#pragma once
// Handles to tweens made by the TweenManager. A handle is weak: once the tween has finished or
// been killed every call on it does nothing, so holding one past its tween is always safe.
//
//   tweens.To<float>([&] { return _alpha; }, [&](float a) { _alpha = a; }, 1.0f, 0.3f)
//       .SetEase(Ease::OutBack).SetLoops(2, LoopType::Yoyo).SetTarget(Ref<Object>(&gameObject));
//
// Give a tween a Ref target when its setter touches an object: once the object is destroyed the
// tween is killed before it can touch it again (its OnComplete does not run; OnKill does).
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenCore.h"

#include <functional>
#include <memory>

namespace Engine {

class TweenManager;

class Tween {
public:
    Tween() = default;

    bool IsActive() const;
    // Seconds into the tween's timeline (delay included) and its full length (infinite for -1 loops).
    float Elapsed() const;
    float Duration() const;

    Tween& SetEase(Ease ease, float overshoot = DefaultOvershoot);
    // loops: how many times it plays; -1 plays forever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    Tween& SetClock(TweenClock clock);
    // Identity for KillTarget; a Ref target is also checked for life before every step.
    Tween& SetTarget(const void* target);
    Tween& SetTarget(Ref<Object> target);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    // Stops the tween where it is, or first jumps to its end when complete is true.
    void Kill(bool complete = false);
    // Jumps to the end, fires OnComplete, and ends the tween.
    void Complete() { Kill(true); }

protected:
    friend class TweenManager;
    friend class Sequence;
    Tween(TweenManager* manager, std::shared_ptr<Detail::TweenCore> core) : _manager(manager), _core(core) {}
    std::shared_ptr<Detail::TweenCore> Editable() const;

    TweenManager* _manager = nullptr;
    std::weak_ptr<Detail::TweenCore> _core;
};

// Tweens and callbacks on one timeline. Children are moved into the sequence when added, and
// must not have started yet (add them in the frame they are made).
class Sequence : public Tween {
public:
    Sequence() = default;

    Sequence& Append(const Tween& tween);
    // Starts with the tween appended or inserted last.
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float atSeconds, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

private:
    friend class TweenManager;
    using Tween::Tween;
    void Place(float at, const Tween& tween);
};

} // namespace Engine
