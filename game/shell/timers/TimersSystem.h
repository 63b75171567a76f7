#pragma once
// Drives the timers from the main loop: a pass every second of real time (unaffected by the time
// scale), a save when the application is paused and when the loop shuts down.
#include "engine/core/ISystem.h"

namespace Engine {
class Runtime;
}

namespace Frostmere {

class TimersSystem : public Engine::ISystem {
public:
    explicit TimersSystem(Engine::Runtime& runtime);
    ~TimersSystem() override;
    TimersSystem(const TimersSystem&) = delete;
    TimersSystem& operator=(const TimersSystem&) = delete;

    void Update() override;

private:
    Engine::Runtime& _runtime;
    double _lastRealSeconds = 0;
    bool _wasPaused = false;
};

} // namespace Frostmere
