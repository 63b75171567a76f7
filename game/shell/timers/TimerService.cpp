/*
 * Answers timer calls by key by passing them on to a TimersManager, held by reference, so the
 * manager must outlive this object.
 */
#include "game/shell/timers/TimerService.h"

#include "game/shell/timers/TimersManager.h"

namespace Frostmere {

bool TimerService::TryGetSecondsRemaining(const std::string& key, float& seconds) {
    seconds = 0;
    std::shared_ptr<Timer> timer;
    if (!_timers.TryGetTimer(key, timer) || timer->SecondsRemaining() <= 0) return false;
    seconds = timer->SecondsRemaining();
    return true;
}

// The inherited version would answer false for a stored timer that has run out; this one asks only
// whether the key is there.
bool TimerService::Exists(const std::string& key) {
    std::shared_ptr<Timer> timer;
    return _timers.TryGetTimer(key, timer);
}

void TimerService::Start(const std::string& key, float seconds) { _timers.Start(key, seconds); }

void TimerService::AddTime(const std::string& key, float seconds) {
    std::shared_ptr<Timer> timer;
    if (_timers.TryGetTimer(key, timer)) timer->AddTime(seconds);
}

void TimerService::Remove(const std::string& key) { _timers.Remove(key); }

void TimerService::Save() { _timers.SaveNow(); }

} // namespace Frostmere
