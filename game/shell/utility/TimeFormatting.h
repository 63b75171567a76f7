#pragma once
// Countdown texts for offers, events and chests.
#include <chrono>
#include <string>

namespace Frostmere::Utility {

enum class TimerFormat : int { HoursMinutesSeconds = 0, TopTwoUnits = 1, TopTwoUnitsNoSuffix = 2, TopTwoUnitsDHM = 3 };

class TimeFormatting {
public:
    using Span = std::chrono::duration<double>;
    static std::string FormatTimeLeft(Span timeLeft);
    static std::string FormatTopTwo(Span timeLeft);
    static std::string FormatTopTwoNoSuffix(Span timeLeft);
    static std::string FormatTopTwoDHM(Span timeLeft);
    // The text for a timer format; any unknown value reads as hours:minutes:seconds.
    static std::string Format(TimerFormat format, Span timeLeft);
};

} // namespace Frostmere::Utility
