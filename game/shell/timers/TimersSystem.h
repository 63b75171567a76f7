#pragma once
// Drives the timers from the main loop: a pass every second of real time (unaffected by the time
// scale), a save when the application is paused and when the loop shuts down.
#include "engine/core/ISystem.h"

#include <memory>

namespace Engine {
class Runtime;
}

namespace Frostmere {

class TimersManager;

class TimersSystem : public Engine::ISystem {
public:
    // Shares the timers with the launch context, which may go first.
    TimersSystem(Engine::Runtime& runtime, std::shared_ptr<TimersManager> timers);
    ~TimersSystem() override;
    TimersSystem(const TimersSystem&) = delete;
    TimersSystem& operator=(const TimersSystem&) = delete;

    void Update() override;
    TimersManager& Timers() { return *_timers; }
    const std::shared_ptr<TimersManager>& Shared() const { return _timers; }

private:
    Engine::Runtime& _runtime;
    std::shared_ptr<TimersManager> _timers;
    double _lastRealSeconds = 0;
    bool _wasPaused = false;
};

} // namespace Frostmere
