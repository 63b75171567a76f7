/*
 * Moves a tween along its timeline: Goto clamps the new position, has Locate split the old and new
 * ones into loop and inner time, lets MoveTo apply them and then fires the callbacks. Setters and
 * callbacks may kill the tween, so killed is checked again before going on.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>

namespace Engine::Detail {

void TweenCore::Locate(float pos, int& loop, float& inner) const {
    const float p = std::max(0.0f, pos - delay);
    if (duration <= 0) {
        loop = IsInfinite() ? 0 : loops - 1;
        inner = 0;
        return;
    }
    loop = static_cast<int>(std::floor(p / duration));
    inner = p - static_cast<float>(loop) * duration;
    // The exact end belongs to the last loop: with duration 2, loops 3 and no delay, position 6
    // gives loop 3, which becomes loop 2 at inner 2.
    if (!IsInfinite() && loop >= loops) {
        loop = loops - 1;
        inner = duration;
    }
}

void TweenCore::Goto(float newPosition) {
    if (killed) return;
    const float span = FullSpan();
    newPosition = std::clamp(newPosition, 0.0f, span);
    const float previous = position;
    position = newPosition;
    // Waiting in the delay only records the position; a started tween moved back into it goes on,
    // so its start value is applied again.
    if (newPosition < delay && !(started && previous >= delay)) return;

    const bool fresh = !started;
    if (fresh) {
        started = true;
        OnStart();
    }
    int fromLoop = 0, toLoop = 0;
    float fromInner = 0, toInner = 0;
    if (!fresh) Locate(std::max(previous, delay), fromLoop, fromInner);
    Locate(std::max(newPosition, delay), toLoop, toInner);
    MoveTo(fromLoop, Folded(fromLoop, fromInner), toLoop, Folded(toLoop, toInner), fresh);
    if (killed) return;
    if (onUpdate && TargetAlive()) onUpdate();
    if (killed) return;
    const bool atEnd = !IsInfinite() && newPosition >= span;
    if (atEnd && !completed) {
        completed = true;
        if (onComplete && TargetAlive()) onComplete();
    } else if (!atEnd) {
        completed = false;
    }
}

void TweenCore::WrapEndless() {
    if (!IsInfinite() || duration <= 0 || position < delay) return;
    // Whole pairs keep the yoyo direction: with duration 0.5 and no delay, 2.3 becomes 0.3.
    const float pair = 2 * duration;
    position -= std::floor((position - delay) / pair) * pair;
}

void TweenCore::CompleteNow() {
    if (killed) return;
    if (!IsInfinite()) {
        Goto(FullSpan());
        return;
    }
    // The next end of a forward loop.
    int loop = 0;
    float inner = 0;
    Locate(position, loop, inner);
    // An odd yoyo loop runs backward, so the jump goes to the end of the one after it.
    if (loopType == LoopType::Yoyo && (loop & 1)) ++loop;
    Goto(delay + duration * static_cast<float>(loop + 1));
    // Goto never sees an end on an endless tween, so completion is fired here.
    if (!killed && !completed) {
        completed = true;
        if (onComplete && TargetAlive()) onComplete();
    }
}

} // namespace Engine::Detail
