/*
 * Passes each call on a handle to the core it points at, and changes nothing when that core is
 * gone or killed. Setters return the handle so calls can be chained; loops and delay are taken
 * only before the tween starts or joins a sequence. Tweens enter a sequence through Place, which
 * has the manager adopt the child before the sequence's core stores it, so Append, Join and Insert
 * differ only in the time they pass.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/tween/SequenceCore.h"
#include "engine/tween/TweenManager.h"

#include <cmath>

namespace Engine {

// The returned pointer keeps the core alive for the whole call, even if a callback makes the
// manager drop its own reference.
std::shared_ptr<Detail::TweenCore> Tween::Editable() const {
    auto core = _core.lock();
    return core && !core->killed ? core : nullptr;
}

bool Tween::IsActive() const { return Editable() != nullptr; }

// Unlike the setters, this also reads a killed core for as long as something still holds it, and
// gives 0 after that.
float Tween::Elapsed() const {
    auto core = _core.lock();
    return core ? core->position : 0.0f;
}

float Tween::Duration() const {
    auto core = _core.lock();
    return core ? core->FullSpan() : 0.0f;
}

Tween& Tween::SetEase(Ease ease, float overshoot) {
    if (auto c = Editable()) {
        c->ease = ease;
        c->overshoot = std::isfinite(overshoot) ? overshoot : DefaultOvershoot;
    }
    return *this;
}

namespace {
// A sequence lays its children out when they are added; later timing changes would break that.
bool TimingLocked(const Detail::TweenCore& core) {
    if (!core.nested && !core.started) return false;
    Log::WarningOnce("tween-timing-locked", "[Tween] Set loops and delay before a tween starts or joins a sequence");
    return true;
}
} // namespace

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto c = Editable(); c && !TimingLocked(*c)) {
        // Any negative count becomes -1, the endless mark, and 0 becomes 1, so a finite tween has
        // at least one loop to end on.
        c->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto c = Editable(); c && !TimingLocked(*c)) c->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetClock(TweenClock clock) {
    if (auto c = Editable()) c->clock = clock;
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    if (auto c = Editable()) c->targetId = target;
    return *this;
}

Tween& Tween::SetTarget(Ref<Object> target) {
    if (auto c = Editable()) {
        c->targetId = target.Get();
        c->targetRef = target;
        // Tells a target that has died from one never set: Get is null for both, but only the
        // first must stop the tween.
        c->hasTargetRef = true;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto c = Editable()) c->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto c = Editable()) c->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
    if (auto c = Editable()) c->onKill = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    // A default handle has no manager, but its empty core pointer fails the check first.
    if (auto c = Editable()) _manager->Kill(*c, complete);
}

void Sequence::Place(float at, const Tween& tween) {
    auto self = std::dynamic_pointer_cast<Detail::SequenceCore>(Editable());
    if (!self) return;
    // A nested sequence is locked too, which also rules out a sequence inside itself.
    if (self->started || self->nested) {
        Log::WarningOnce("tween-sequence-started",
                         "[Tween] A sequence takes new tweens only before it starts and while it is not nested");
        return;
    }
    // Adopt would accept it here, being neither started nor nested, and the core would then own
    // itself and never be freed.
    if (tween._core.lock() == self) throw std::invalid_argument("Sequence: a sequence cannot contain itself");
    if (auto child = _manager->Adopt(tween)) self->Add(at, std::move(child));
}

Sequence& Sequence::Append(const Tween& tween) {
    if (auto self = std::dynamic_pointer_cast<Detail::SequenceCore>(Editable())) Place(self->End(), tween);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (auto self = std::dynamic_pointer_cast<Detail::SequenceCore>(Editable())) Place(self->LastStart(), tween);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    Place(atSeconds, tween);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    auto self = std::dynamic_pointer_cast<Detail::SequenceCore>(Editable());
    // Only the end moves: with an end at 2 s, an interval of 0.5 makes the next Append start at
    // 2.5, while Join still uses the last start.
    if (self && !self->started && !self->nested && std::isfinite(seconds) && seconds > 0) self->Extend(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (auto self = std::dynamic_pointer_cast<Detail::SequenceCore>(Editable())) InsertCallback(self->End(), std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    auto self = std::dynamic_pointer_cast<Detail::SequenceCore>(Editable());
    if (self && !self->started && !self->nested && std::isfinite(atSeconds)) self->AddCallback(atSeconds, std::move(callback));
    return *this;
}

} // namespace Engine
