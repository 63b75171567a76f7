#pragma once
// The global time-scale switch: at once, or tweened in game time.
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Runtime;
}

namespace Frostmere {

class TimeManager {
public:
    static void SetRuntime(Engine::Runtime* runtime) { _runtime = runtime; }
    // Stops a running tween first; a duration of 0 or less sets the scale at once.
    static void SetTimeScale(float value, float duration = 0, Engine::Ease ease = Engine::Ease::OutQuad);
    static bool IsTweening() { return _tween.IsActive(); }

private:
    static inline Engine::Runtime* _runtime = nullptr;
    static inline Engine::Tween _tween;
};

} // namespace Frostmere
