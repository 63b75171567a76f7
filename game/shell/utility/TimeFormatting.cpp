/*
 * Splits a duration into whole units and prints a chosen few of them; Format picks the printer by
 * enum value. The leading unit of each text carries all the larger units that are not shown, so no
 * time is lost from the display except the smaller units cut off at the end.
 */
#include "game/shell/utility/TimeFormatting.h"

#include <cmath>
#include <cstdint>
#include <fmt/format.h>

namespace Frostmere::Utility {
namespace {

// Totals count the whole span, the others what is left after the next larger unit: 90061.9 s gives
// totalDays 1, totalHours 25, totalMinutes 1501, and 1 each for hours, minutes and seconds.
struct Parts {
    std::int64_t totalDays, totalHours, totalMinutes, hours, minutes, seconds;
};

// Whole units truncate toward zero, as time spans do.
Parts Split(TimeFormatting::Span span) {
    const double total = span.count();
    const std::int64_t whole = static_cast<std::int64_t>(std::trunc(total));
    Parts p{};
    p.totalDays = whole / 86400;
    p.totalHours = whole / 3600;
    p.totalMinutes = whole / 60;
    p.hours = p.totalHours % 24;
    p.minutes = p.totalMinutes % 60;
    p.seconds = whole % 60;
    return p;
}

} // namespace

// Hours do not wrap at a day: 90061 s reads "25:01:01".
std::string TimeFormatting::FormatTimeLeft(Span timeLeft) {
    const Parts p = Split(timeLeft);
    return fmt::format("{:02}:{:02}:{:02}", p.totalHours, p.minutes, p.seconds);
}

// 3725 s reads "1h 2m", 125 s reads "2m 5s".
std::string TimeFormatting::FormatTopTwo(Span timeLeft) {
    const Parts p = Split(timeLeft);
    if (p.totalHours >= 1) return fmt::format("{}h {}m", p.totalHours, p.minutes);
    if (p.totalMinutes >= 1) return fmt::format("{}m {}s", p.minutes, p.seconds);
    return fmt::format("{}s", p.seconds);
}

// The same two units without letters: 3725 s reads "1:02" as hours and minutes, 125 s reads
// "02:05" as minutes and seconds.
std::string TimeFormatting::FormatTopTwoNoSuffix(Span timeLeft) {
    const Parts p = Split(timeLeft);
    if (p.totalHours >= 1) return fmt::format("{}:{:02}", p.totalHours, p.minutes);
    return fmt::format("{:02}:{:02}", p.minutes, p.seconds);
}

// Seconds are not shown, so less than a minute reads "0m".
std::string TimeFormatting::FormatTopTwoDHM(Span timeLeft) {
    const Parts p = Split(timeLeft);
    if (p.totalDays >= 1) return fmt::format("{}d {}h", p.totalDays, p.hours);
    if (p.totalHours >= 1) return fmt::format("{}h {}m", p.totalHours, p.minutes);
    return fmt::format("{}m", p.minutes);
}

std::string TimeFormatting::Format(TimerFormat format, Span timeLeft) {
    switch (format) {
    case TimerFormat::TopTwoUnitsDHM: return FormatTopTwoDHM(timeLeft);
    case TimerFormat::TopTwoUnitsNoSuffix: return FormatTopTwoNoSuffix(timeLeft);
    case TimerFormat::TopTwoUnits: return FormatTopTwo(timeLeft);
    // HoursMinutesSeconds has no case of its own and comes here as well.
    default: return FormatTimeLeft(timeLeft);
    }
}

} // namespace Frostmere::Utility
