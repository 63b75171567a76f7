#pragma once
// The container's face of the persistent timers.
#include "game/shell/timers/ITimerService.h"

namespace Frostmere {

class TimersManager;

class TimerService : public ITimerService {
public:
    explicit TimerService(TimersManager& timers) : _timers(timers) {}

    // True only while time is left; an expired timer that is still stored answers false and 0.
    bool TryGetSecondsRemaining(const std::string& key, float& seconds) override;
    bool Exists(const std::string& key) override;
    void Start(const std::string& key, float seconds) override;
    void AddTime(const std::string& key, float seconds) override;
    void Remove(const std::string& key) override;
    void Save() override;

private:
    TimersManager& _timers;
};

} // namespace Frostmere
