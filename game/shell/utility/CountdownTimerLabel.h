#pragma once
// A label that counts down once a second of game time: "{0} left" with the time text of the
// chosen format in place of {0}.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "game/shell/utility/TimeFormatting.h"

#include <chrono>
#include <optional>
#include <string>

namespace Frostmere::Utility {

class ITextLabel;

class CountdownTimerLabel final : public Engine::Component {
public:
    static constexpr int UpdateDelay = 1000; // milliseconds

    const char* TypeName() const override { return "CountdownTimerLabel"; }

    ITextLabel* label = nullptr;
    std::string format = "{0} left";
    TimerFormat timerFormat = TimerFormat::HoursMinutesSeconds;

    void StartCountdown(std::chrono::duration<double> duration);
    void StopCountdown();
    float SecondsRemaining() const { return _secondsRemaining; }
    bool IsCounting() const { return _cts.has_value(); }

    void OnDisable() override { StopCountdown(); }

private:
    Engine::Task<> TickLoop(Engine::CancellationToken token);
    void ShowText();

    float _secondsRemaining = 0;
    std::optional<Engine::CancellationSource> _cts;
};

} // namespace Frostmere::Utility
