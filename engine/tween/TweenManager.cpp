/*
 * Owns the running tweens and moves each top-level one by its clock's frame time in Update, ending
 * it once it reaches its full span. New tweens, including the punch, shake and delayed call types
 * defined here, enter through Add, which checks the capacity. Kill and Adopt flag a core and take
 * it off the live count at once, but its entry stays in the list until Compact, which waits while
 * Update runs, so loops over the list must skip flagged cores.
 */
#include "engine/tween/TweenManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/SequenceCore.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Swings a vector around its start value with a sine that fades linearly to zero. Time is used
// directly, so the ease setting has no effect.
class PunchTween final : public Detail::LeafTween {
public:
    PunchTween(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, Vector3 punch, int vibrato,
               float elasticity)
        : _getter(std::move(getter)), _setter(std::move(setter)), _punch(punch), _vibrato(std::max(1, vibrato)),
          _elasticity(std::clamp(elasticity, 0.0f, 1.0f)) {}

protected:
    void OnStart() override {
        if (TargetAlive()) _base = _getter();
    }
    void Apply(float inner) override {
        const float t = duration > 0 ? std::clamp(inner / duration, 0.0f, 1.0f) : 1.0f;
        float swing = std::sin(t * Math::Pi * static_cast<float>(_vibrato));
        // Only the swings back are scaled: with vibrato 10 and elasticity 0.5, t = 0.05 gives 0.95
        // of the punch and t = 0.15 gives -0.425 of it.
        if (swing < 0) swing *= _elasticity;
        _setter(_base + _punch * (swing * (1 - t)));
    }

private:
    std::function<Vector3()> _getter;
    std::function<void(const Vector3&)> _setter;
    Vector3 _punch;
    int _vibrato;
    float _elasticity;
    Vector3 _base{0};
};

// Moves along offsets drawn once at the start, so a repeated or reversed loop follows the same
// path. Like the punch, it ignores the ease setting.
class ShakeTween final : public Detail::LeafTween {
public:
    ShakeTween(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, Vector3 strength, int vibrato,
               float randomness, bool fadeOut, std::uint32_t seed)
        : _getter(std::move(getter)), _setter(std::move(setter)), _strength(strength), _vibrato(std::max(1, vibrato)),
          _randomness(std::clamp(randomness, 0.0f, 180.0f)), _fadeOut(fadeOut), _random(seed) {}

protected:
    void OnStart() override {
        if (TargetAlive()) _base = _getter();
        // Each offset turns back from the last by up to the randomness; the last one is zero.
        const int count = std::max(1, static_cast<int>(static_cast<float>(_vibrato) * duration));
        // The extra entry stays zero and gives Apply the two points it needs even when count is 1.
        _points.assign(static_cast<std::size_t>(count) + 1, Vector3(0));
        Vector3 direction = RandomUnit();
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                Vector3 axis = glm::cross(direction, RandomUnit());
                // A random vector almost parallel to direction leaves no usable axis to normalize,
                // so a fixed one is tried.
                if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(direction, Vector3(0, 1, 0.5f));
                const float angle = _random.Range(-_randomness, _randomness) * Math::Deg2Rad;
                direction = glm::angleAxis(angle, glm::normalize(axis)) * -direction;
            }
            const float fade = _fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(count) : 1;
            _points[static_cast<std::size_t>(i)] = direction * _strength * fade;
        }
    }
    void Apply(float inner) override {
        const float t = duration > 0 ? std::clamp(inner / duration, 0.0f, 1.0f) : 1.0f;
        const float at = t * static_cast<float>(_points.size() - 1);
        // At t = 1 with 6 points, at is 5; capping i at 4 makes f 1, which lands on the last point
        // without reading past it.
        const auto i = std::min(static_cast<std::size_t>(at), _points.size() - 2);
        const float f = at - static_cast<float>(i);
        _setter(_base + _points[i] + (_points[i + 1] - _points[i]) * f);
    }

private:
    // Draws points in a cube and keeps those inside the unit sphere, so the corners are not
    // favoured; very short ones are dropped before the division. Eight misses in a row give the x
    // axis, which bounds the loop.
    Vector3 RandomUnit() {
        for (int tries = 0; tries < 8; ++tries) {
            Vector3 v(_random.Range(-1.0f, 1.0f), _random.Range(-1.0f, 1.0f), _random.Range(-1.0f, 1.0f));
            const float len = glm::length(v);
            if (len > 0.1f && len <= 1.0f) return v / len;
        }
        return {1, 0, 0};
    }

    std::function<Vector3()> _getter;
    std::function<void(const Vector3&)> _setter;
    Vector3 _strength;
    int _vibrato;
    float _randomness;
    bool _fadeOut;
    Random _random;
    Vector3 _base{0};
    std::vector<Vector3> _points;
};

class CallTween final : public Detail::LeafTween {
protected:
    void Apply(float) override {}
};

float ValidDuration(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f; }

} // namespace

TweenManager::TweenManager(Runtime& runtime, std::size_t capacity, TweenCapacityPolicy policy)
    : _runtime(&runtime), _random(runtime.GetRandom().NextU32()), _capacity(std::max<std::size_t>(1, capacity)), _policy(policy) {
}

TweenManager::~TweenManager() = default;

void TweenManager::SetCapacity(std::size_t capacity, TweenCapacityPolicy policy) {
    // At least 1, since the Grow policy doubles the capacity and 0 would stay 0. Lowering it ends
    // no running tween; the limit is checked in Add.
    _capacity = std::max<std::size_t>(1, capacity);
    _policy = policy;
}

Tween TweenManager::Add(std::shared_ptr<Detail::TweenCore> core, float duration) {
    if (_liveCount >= _capacity) {
        if (_policy == TweenCapacityPolicy::Cap) {
            Log::WarningOnce("tween-capacity-cap", "[Tween] {} tweens are live, the cap; new tweens are refused", _capacity);
            return {};
        }
        Log::Warning("[Tween] More than {} tweens are live; raising the capacity to {}", _capacity, _capacity * 2);
        _capacity *= 2;
    }
    core->duration = ValidDuration(duration);
    _live.push_back(core);
    ++_liveCount;
    return Tween(this, std::move(core));
}

Tween TweenManager::Punch(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, const Vector3& punch,
                          float duration, int vibrato, float elasticity) {
    return Add(std::make_shared<PunchTween>(std::move(getter), std::move(setter), punch, vibrato, elasticity), duration);
}

Tween TweenManager::Shake(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, float duration,
                          const Vector3& strength, int vibrato, float randomness, bool fadeOut) {
    return Add(std::make_shared<ShakeTween>(std::move(getter), std::move(setter), strength, vibrato, randomness, fadeOut,
                                            _random.NextU32()),
               duration);
}

Tween TweenManager::DelayedCall(float seconds, std::function<void()> callback, TweenClock clock) {
    auto core = std::make_shared<CallTween>();
    core->clock = clock;
    // Killing the tween without completing it therefore cancels the call, and Complete makes it
    // early.
    core->onComplete = std::move(callback);
    return Add(std::move(core), seconds);
}

Sequence TweenManager::MakeSequence() {
    Tween t = Add(std::make_shared<Detail::SequenceCore>(), 0);
    // A refused Add leaves the core pointer empty, so the sequence handle is inactive too.
    return Sequence(t._manager, t._core.lock());
}

std::shared_ptr<Detail::TweenCore> TweenManager::Adopt(const Tween& tween) {
    auto core = tween.Editable();
    if (!core) return nullptr;
    // The manager must match because the child's slot is given back on this manager's live count.
    if (core->nested || core->started || tween._manager != this) {
        Log::WarningOnce("tween-sequence-adopt",
                         "[Tween] Only a tween that has not started, from the same manager, can join a sequence");
        return nullptr;
    }
    core->nested = true;
    --_liveCount;
    return core;
}

// The caller must hold a shared pointer to core, since a callback may lead to Compact dropping the
// list's own.
void TweenManager::Kill(Detail::TweenCore& core, bool complete) {
    if (core.killed) return;
    if (complete && core.TargetAlive()) core.CompleteNow();
    if (core.killed) return; // OnComplete killed it
    // Set before the children and OnKill run, so a Kill of this core from inside them returns at
    // once and its slot is given back once.
    core.killed = true;
    if (!core.nested) --_liveCount;
    if (auto* seq = dynamic_cast<Detail::SequenceCore*>(&core)) seq->KillChildren();
    if (core.onKill) core.onKill();
}

int TweenManager::KillTarget(const void* target, bool complete) {
    // Null is the id of every tween without a target, so it must match none.
    if (!target) return 0;
    int killed = 0;
    // Index loop: OnKill may make new tweens.
    for (std::size_t i = 0; i < _live.size(); ++i) {
        auto core = _live[i];
        if (core->killed || core->nested || core->targetId != target) continue;
        Kill(*core, complete);
        ++killed;
    }
    Compact();
    return killed;
}

int TweenManager::KillTarget(Ref<Object> target, bool complete) {
    // A destroyed object has no address to compare, so its tweens are found by the Ref and killed
    // without completing, whatever complete says.
    if (Object* o = target.Get()) return KillTarget(static_cast<const void*>(o), complete);
    int killed = 0;
    for (std::size_t i = 0; i < _live.size(); ++i) {
        auto core = _live[i];
        if (core->killed || core->nested || !core->hasTargetRef || !(core->targetRef == target)) continue;
        Kill(*core, false);
        ++killed;
    }
    Compact();
    return killed;
}

void TweenManager::KillAll(bool complete) {
    for (std::size_t i = 0; i < _live.size(); ++i) {
        auto core = _live[i];
        if (!core->killed && !core->nested) Kill(*core, complete);
    }
    Compact();
}

void TweenManager::Compact() {
    // Update walks the list by index up to a fixed count, so erasing under it would shift entries
    // and leave that count too high.
    if (_updating) return;
    std::erase_if(_live, [](const auto& c) { return c->killed || c->nested; });
}

void TweenManager::Update() {
    const Time& time = _runtime->GetTime();
    _updating = true;
    // Tweens made during the pass are appended and take their first step next frame.
    const std::size_t count = _live.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<Detail::TweenCore> core = _live[i];
        if (core->killed || core->nested) continue;
        if (!core->TargetAlive()) {
            Kill(*core, false);
            continue;
        }
        const float dt = core->clock == TweenClock::Game ? time.DeltaTime() : time.UnscaledDeltaTime();
        core->Goto(core->position + dt);
        core->WrapEndless();
        // Goto has already handled completion, so this kill must not ask for it again.
        if (!core->killed && !core->IsInfinite() && core->position >= core->FullSpan()) Kill(*core, false);
    }
    _updating = false;
    Compact();
}

} // namespace Engine
