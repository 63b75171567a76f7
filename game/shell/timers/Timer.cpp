#include "game/shell/timers/Timer.h"

#include "game/shell/clocks/GameTime.h"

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
    // A timer read back has at most its whole length left, and nothing once it has run out.
    const double length = (_record.targetDateTime - _record.startDateTime).TotalSeconds();
    _secondsRemaining = _record.isCompleted ? std::min(0.0f, static_cast<float>(length))
                                            : static_cast<float>(std::max(0.0, length));
}

float Timer::Progress() const {
    if (_record.duration <= 0) return 1;
    return std::clamp(1.0f - _secondsRemaining / _record.duration, 0.0f, 1.0f);
}

void Timer::AddTime(float seconds) {
    _record.targetDateTime = _record.targetDateTime.AddSeconds(seconds);
    _secondsRemaining += seconds;
    Update(GameTime::Now());
}

void Timer::Update(DateTime now) {
    if (_record.isPaused) {
        // Updates come once a second, so moving the target keeps the time left.
        _record.targetDateTime = _record.targetDateTime.AddSeconds(1);
        return;
    }
    double left = (_record.targetDateTime - now).TotalSeconds();
    // The time left only ever falls (AddTime aside): a clock moved back neither lengthens nor
    // restarts the countdown, and an expired timer stays expired. It goes on from where it was.
    if (left > _secondsRemaining + BackwardSlackSeconds) {
        const TimeSpan back = (_record.targetDateTime - now) - TimeSpan::FromSeconds(_secondsRemaining);
        _record.targetDateTime = _record.targetDateTime - back;
        _record.startDateTime = _record.startDateTime - back;
        left = _secondsRemaining;
    }
    _secondsRemaining = static_cast<float>(left);
    OnUpdated(_secondsRemaining);
    OnProgressUpdated(Progress());
}

void Timer::Complete() {
    if (_record.isCompleted) return;
    _record.isCompleted = true;
    OnCompleted(_secondsRemaining);
}

} // namespace Frostmere
