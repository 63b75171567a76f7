/*
 * Plays child tweens and callbacks placed at start times on one timeline. Adding an item extends
 * the end when needed, and MoveTo splits a step at a loop boundary into moves within a single
 * loop. MoveInner then passes local times to the children: forwards in insertion order, backwards
 * in reverse. Callbacks fire only on forward moves.
 */
#include "engine/tween/SequenceCore.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace Engine::Detail {

void SequenceCore::Add(float at, std::shared_ptr<TweenCore> child) {
    // Must come before FullSpan is read, since the sequence needs a finite length to place its
    // end.
    if (child->IsInfinite()) {
        Log::WarningOnce("tween-sequence-infinite", "[Tween] An endless tween in a sequence plays one loop");
        child->loops = 1;
    }
    at = std::max(0.0f, at);
    child->nested = true;
    const float span = child->FullSpan();
    _items.push_back({at, span, std::move(child), {}});
    _lastStart = at;
    SetEnd(std::max(_end, at + span));
}

void SequenceCore::AddCallback(float at, std::function<void()> callback) {
    at = std::max(0.0f, at);
    // A null tween marks the item as a callback, with zero length.
    _items.push_back({at, 0, nullptr, std::move(callback)});
    _lastStart = at;
    SetEnd(std::max(_end, at));
}

void SequenceCore::KillChildren() {
    for (auto& item : _items) {
        if (!item.tween || item.tween->killed) continue;
        // Set before onKill runs, so a handler that leads back here does not trigger it twice.
        // Nested sequences kill their own children before their own handler is called.
        item.tween->killed = true;
        if (auto* seq = dynamic_cast<SequenceCore*>(item.tween.get())) seq->KillChildren();
        if (item.tween->onKill) item.tween->onKill();
    }
}

void SequenceCore::MoveTo(int fromLoop, float fromInner, int toLoop, float toInner, bool fresh) {
    if (fresh) {
        MoveInner(0, toInner, true);
        return;
    }
    if (fromLoop == toLoop || toLoop < fromLoop) {
        MoveInner(fromInner, toInner, false);
        return;
    }
    // Crossing loop ends: finish this loop, rewind when the next starts elsewhere, play on.
    MoveInner(fromInner, EndOf(fromLoop), false);
    const bool rewind = StartOf(toLoop) != EndOf(fromLoop);
    if (rewind) MoveInner(EndOf(fromLoop), StartOf(toLoop), false);
    // After a rewind to 0 the start is included, so callbacks at time 0 fire again. With a
    // 3-second loop that restarts, going from 2.5 to 0.5 in the next loop moves 2.5 to 3, 3 to 0,
    // then 0 to 0.5.
    MoveInner(StartOf(toLoop), toInner, rewind && StartOf(toLoop) == 0);
}

void SequenceCore::MoveInner(float from, float to, bool inclusive) {
    if (to >= from) {
        // The killed flag is checked on each pass because a callback or child may end the sequence
        // midway.
        for (std::size_t i = 0; i < _items.size() && !killed; ++i) {
            // Copy: a callback may add to a sequence, but never to this running one.
            Item item = _items[i];
            if (!item.tween) {
                // The start of a step is normally excluded, so a callback at 1.0 fires in the step
                // 0.8 to 1.0 and not again in 1.0 to 1.2.
                if ((inclusive ? item.start >= from : item.start > from) && item.start <= to && item.callback) item.callback();
                continue;
            }
            if (item.start > to || item.start + item.span < from) continue;
            if (from == to && !inclusive) continue;
            item.tween->Goto(to - item.start);
        }
    } else {
        // Reverse order undoes later items first, so where several tweens drive one value the
        // earliest added has the last word.
        for (std::size_t i = _items.size(); i-- > 0 && !killed;) {
            Item item = _items[i];
            if (!item.tween || item.start > from || item.start + item.span < to) continue;
            // A child that never started has nothing to rewind.
            if (!item.tween->started) continue;
            item.tween->Goto(to - item.start);
        }
    }
}

} // namespace Engine::Detail
