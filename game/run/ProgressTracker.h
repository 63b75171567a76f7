#pragma once
// The farthest position the rider has reached in this run.
#include "game/shell/storage/CallbackList.h"

namespace Frostmere {

class ProgressTracker {
public:
    CallbackList<float> OnPositionUpdated;

    void Update(float position) {
        if (position <= _position) return;
        _position = position;
        OnPositionUpdated(position);
    }
    void Reset() {
        _position = 0;
        OnPositionUpdated(0);
    }
    float Position() const { return _position; }

private:
    float _position = 0;
};

} // namespace Frostmere
