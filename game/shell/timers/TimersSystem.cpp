/*
 * Feeds the manager the real seconds between updates, measured from a first reading taken at
 * construction.
 */
#include "game/shell/timers/TimersSystem.h"

#include "engine/core/Runtime.h"
#include "game/shell/timers/TimersManager.h"

namespace Frostmere {

TimersSystem::TimersSystem(Engine::Runtime& runtime, std::shared_ptr<TimersManager> timers)
    : _runtime(runtime), _timers(std::move(timers)), _lastRealSeconds(runtime.GetTime().RealSeconds()) {}

TimersSystem::~TimersSystem() { _timers->SaveNow(); }

void TimersSystem::Update() {
    const double now = _runtime.GetTime().RealSeconds();
    const double elapsed = now - _lastRealSeconds;
    _lastRealSeconds = now;
    auto& manager = *_timers;
    manager.AdvanceRealTime(elapsed);
    const bool paused = _runtime.IsPaused();
    // Saves only on the change to paused, so a long pause does not write the file on every update.
    if (paused && !_wasPaused) manager.SaveNow();
    _wasPaused = paused;
}

} // namespace Frostmere
