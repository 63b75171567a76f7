#pragma once
// A sequence's inside: children placed on its timeline, moved in order when time runs forward
// and in reverse order when it runs back, so the last tween to touch a value wins either way.
#include "engine/tween/TweenCore.h"

#include <vector>

namespace Engine::Detail {

class SequenceCore final : public TweenCore {
public:
    SequenceCore() { ease = Ease::Linear; }

    void Add(float at, std::shared_ptr<TweenCore> child);
    void AddCallback(float at, std::function<void()> callback);
    void Extend(float seconds) { SetEnd(_end + seconds); }
    float End() const { return _end; }
    float LastStart() const { return _lastStart; }
    void KillChildren();

protected:
    void MoveTo(int fromLoop, float fromInner, int toLoop, float toInner, bool fresh) override;

private:
    struct Item {
        float start;
        float span;
        std::shared_ptr<TweenCore> tween; // null for a callback
        std::function<void()> callback;
    };
    void SetEnd(float end) {
        _end = end;
        duration = end;
    }
    void MoveInner(float from, float to, bool inclusive);
    float StartOf(int loop) const { return Folded(loop, 0); }
    float EndOf(int loop) const { return Folded(loop, duration); }

    std::vector<Item> _items;
    float _end = 0;
    float _lastStart = 0;
};

} // namespace Engine::Detail
