#pragma once
// The container's face of the persistent timers.
#include "game/shell/timers/ITimerService.h"

namespace Frostmere {

class TimerService : public ITimerService {
public:
    // True only while time is left; an expired timer that is still stored answers false and 0.
    bool TryGetSecondsRemaining(const std::string& key, float& seconds) override;
    bool Exists(const std::string& key) override;
    void Start(const std::string& key, float seconds) override;
    void AddTime(const std::string& key, float seconds) override;
    void Remove(const std::string& key) override;
    void Save() override;
};

} // namespace Frostmere
