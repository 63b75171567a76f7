#include "game/shell/timers/TimerService.h"

#include "game/shell/timers/Timer.h"

namespace Frostmere {

bool TimerService::TryGetSecondsRemaining(const std::string& key, float& seconds) {
    seconds = 0;
    std::shared_ptr<Timer> timer;
    if (!Timer::TryGet(key, timer) || timer->SecondsRemaining() <= 0) return false;
    seconds = timer->SecondsRemaining();
    return true;
}

bool TimerService::Exists(const std::string& key) {
    std::shared_ptr<Timer> timer;
    return Timer::TryGet(key, timer);
}

void TimerService::Start(const std::string& key, float seconds) { Timer::Start(key, seconds); }

void TimerService::AddTime(const std::string& key, float seconds) {
    std::shared_ptr<Timer> timer;
    if (Timer::TryGet(key, timer)) timer->AddTime(seconds);
}

void TimerService::Remove(const std::string& key) { Timer::Remove(key); }

void TimerService::Save() { Timer::SaveAll(); }

} // namespace Frostmere
