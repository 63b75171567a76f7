/*
 * Writes the time scale of the runtime given to SetRuntime; without one, no scale is set. If there
 * is no tween system, any duration acts as 0. The runtime must outlive a running tween, whose
 * callbacks hold a raw pointer to it.
 */
#include "game/shell/overlays/TimeManager.h"

#include "engine/core/Runtime.h"
#include "engine/tween/TweenManager.h"

namespace Frostmere {

void TimeManager::SetTimeScale(float value, float duration, Engine::Ease ease) {
    _tween.Kill();
    if (!_runtime) return;
    auto* tweens = _runtime->GetSystem<Engine::TweenManager>();
    if (duration <= 0 || !tweens) {
        _runtime->GetTime().SetTimeScale(value);
        return;
    }
    Engine::Runtime* runtime = _runtime;
    _tween = tweens
                 ->To<float>([runtime] { return runtime->GetTime().TimeScale(); },
                             [runtime](const float& s) { runtime->GetTime().SetTimeScale(s); }, value, duration)
                 .SetEase(ease);
}

} // namespace Frostmere
