#include "game/shell/timers/Timer.h"

#include "game/shell/clocks/GameTime.h"
#include "game/shell/timers/TimersManager.h"

#include <algorithm>

namespace Frostmere {

Timer::Timer(std::string key, float duration) {
    _record.key = std::move(key);
    _record.startDateTime = GameTime::Now();
    _record.duration = duration;
    _record.targetDateTime = _record.startDateTime.AddSeconds(duration);
    _secondsRemaining = duration;
    OnUpdated(_secondsRemaining);
    OnProgressUpdated(Progress());
}

Timer::Timer(TimerRecord record) : _record(std::move(record)) {
    _secondsRemaining = static_cast<float>((_record.targetDateTime - _record.startDateTime).TotalSeconds());
}

float Timer::Progress() const {
    if (_record.duration <= 0) return 1;
    return std::clamp(1.0f - _secondsRemaining / _record.duration, 0.0f, 1.0f);
}

void Timer::AddTime(float seconds) {
    _record.targetDateTime = _record.targetDateTime.AddSeconds(seconds);
    Update(GameTime::Now());
}

void Timer::Update(DateTime now) {
    if (_record.isPaused) {
        // Updates come once a second, so moving the target keeps the time left.
        _record.targetDateTime = _record.targetDateTime.AddSeconds(1);
        return;
    }
    _secondsRemaining = static_cast<float>((_record.targetDateTime - now).TotalSeconds());
    OnUpdated(_secondsRemaining);
    OnProgressUpdated(Progress());
}

void Timer::Stop(bool remove) {
    if (!remove) return;
    std::shared_ptr<Timer> held;
    auto& manager = TimersManager::Instance();
    if (manager.TryGetTimer(Key(), held)) manager.Remove(*this);
}

void Timer::Complete() {
    if (_record.isCompleted) return;
    _record.isCompleted = true;
    OnCompleted(_secondsRemaining);
}

std::shared_ptr<Timer> Timer::Start(const std::string& key, float duration) {
    auto& manager = TimersManager::Instance();
    std::shared_ptr<Timer> existing;
    if (manager.TryGetTimer(key, existing)) existing->Stop(true);
    auto timer = std::make_shared<Timer>(key, duration);
    manager.Add(timer);
    return timer;
}

bool Timer::TryGet(const std::string& key, std::shared_ptr<Timer>& timer) {
    return TimersManager::Instance().TryGetTimer(key, timer);
}

void Timer::Remove(const std::string& key) {
    std::shared_ptr<Timer> existing;
    if (TimersManager::Instance().TryGetTimer(key, existing)) existing->Stop(true);
}

void Timer::SaveAll() { TimersManager::Instance().SaveNow(); }

} // namespace Frostmere
