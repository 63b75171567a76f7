#pragma once
// Runs every tween once per frame in the Update hook, after the task scheduler. Each tween
// moves on game time or real time (SetClock). Callbacks may make and kill tweens while the
// manager runs: new tweens take their first step next frame.
//
// Capacity: at most Capacity() tweens live at once (sequence children count once, as their
// sequence). With the Grow policy (the default) the capacity doubles and a warning is logged, so
// a leak shows in the log; with Cap, new tweens past the limit are refused (an inactive handle
// is returned) and a warning is logged once.
//
// Add it once: `runtime.AddSystem<Engine::TweenManager>(runtime)`.
#include "engine/core/Fwd.h"
#include "engine/core/ISystem.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace Engine {

enum class TweenCapacityPolicy { Grow, Cap };

class TweenManager final : public ISystem {
public:
    static constexpr int DefaultOrder = 200;

    explicit TweenManager(Runtime& runtime, std::size_t capacity = 256, TweenCapacityPolicy policy = TweenCapacityPolicy::Grow);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // A value from where the getter reads at the start (after the delay) to end.
    // T: float, Vector2, Vector3, Vector4, Color or Quaternion (slerp).
    template <typename T>
    Tween To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(const T&)>> setter,
             const T& end, float duration) {
        return Add(std::make_shared<Detail::ValueTween<T>>(std::move(getter), std::move(setter), end), duration);
    }

    // Punch: swings away by punch and back, vibrato half-swings, the swings back scaled by
    // elasticity (0..1). Shake: random offsets up to strength, vibrato per second, each turning at
    // most randomness degrees (0..180) from straight back. Both add to the value read at the
    // start and end on it: for positions, scales or Euler angles in degrees alike.
    Tween Punch(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, const Vector3& punch, float duration,
                int vibrato = 10, float elasticity = 1.0f);
    Tween Shake(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, float duration,
                const Vector3& strength, int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);

    // Calls back after the given seconds of game time (or real time).
    Tween DelayedCall(float seconds, std::function<void()> callback, TweenClock clock = TweenClock::Game);

    Sequence MakeSequence();

    // Kills every live top-level tween with this target (children of a sequence go with their
    // sequence); returns how many.
    int KillTarget(const void* target, bool complete = false);
    int KillTarget(Ref<Object> target, bool complete = false);
    void KillAll(bool complete = false);

    std::size_t LiveCount() const { return _liveCount; }
    std::size_t Capacity() const { return _capacity; }
    void SetCapacity(std::size_t capacity, TweenCapacityPolicy policy);

    int Order() const override { return _order; }
    void SetOrder(int order) { _order = order; }
    void Update() override;

private:
    friend class Tween;
    friend class Sequence;
    Tween Add(std::shared_ptr<Detail::TweenCore> core, float duration);
    void Kill(Detail::TweenCore& core, bool complete);
    // Takes a fresh top-level tween out of the live list to become a sequence child.
    std::shared_ptr<Detail::TweenCore> Adopt(const Tween& tween);
    void Compact();

    Runtime* _runtime;
    Random _random;
    std::vector<std::shared_ptr<Detail::TweenCore>> _live;
    std::size_t _liveCount = 0;
    std::size_t _capacity;
    TweenCapacityPolicy _policy;
    int _order = DefaultOrder;
    bool _updating = false;
};

} // namespace Engine
