#pragma once
// A named countdown to a target date-time on the game clock that survives restarts. Timers are
// kept, started and removed by the game's TimersManager.
#include "game/shell/clocks/DateTime.h"
#include "game/shell/storage/CallbackList.h"

#include <memory>
#include <string>

namespace Frostmere {

// The stored fields of a timer, as the timers file holds them.
struct TimerRecord {
    std::string key;
    DateTime startDateTime;
    float duration = 0;
    DateTime targetDateTime;
    bool isCompleted = false;
    bool isPaused = false;
};

class Timer {
public:
    // Rounding of the float seconds (a quarter second at a month), not a clock moved back.
    static constexpr double BackwardSlackSeconds = 0.5;

    // Starts now on the game clock.
    Timer(std::string key, float duration);
    explicit Timer(TimerRecord record);

    const std::string& Key() const { return _record.key; }
    DateTime StartDateTime() const { return _record.startDateTime; }
    float Duration() const { return _record.duration; }
    DateTime TargetDateTime() const { return _record.targetDateTime; }
    float SecondsRemaining() const { return _secondsRemaining; }
    // Whether the countdown has run out (the seconds, not whether completion was announced).
    bool IsCompleted() const { return _secondsRemaining <= 0; }
    bool IsCompletionAnnounced() const { return _record.isCompleted; }
    bool IsPaused() const { return _record.isPaused; }
    float Progress() const;
    const TimerRecord& Record() const { return _record; }

    void AddTime(float seconds);
    void Update(DateTime now);
    void Pause(bool on) { _record.isPaused = on; }
    // Announces completion once; the flag is stored, so also once across restarts.
    void Complete();

    CallbackList<float> OnCompleted;
    CallbackList<float> OnUpdated;
    CallbackList<float> OnProgressUpdated;

private:
    TimerRecord _record;
    float _secondsRemaining = 0;
};

} // namespace Frostmere
