/*
 * Turns times, spans and whole notifications into readable text.
 */
#include "game/notifications/NotificationData.h"

#include <fmt/format.h>

#include <cstdlib>

namespace Frostmere::Notifications {

std::string FormatDateTime(DateTime value) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", value.Year(), value.Month(), value.Day(), value.Hour(),
                       value.Minute(), value.Second());
}

std::string FormatTimeSpan(TimeSpan value) {
    std::int64_t ticks = value.ticks;
    const bool negative = ticks < 0;
    // Made positive first, because % on a negative number would put a minus sign in each field.
    if (negative) ticks = -ticks;
    const std::int64_t days = ticks / TimeSpan::TicksPerDay;
    // Divides first, then takes the remainder: 26 hours gives 26 % 24 = 2 here and 1 day above, so
    // "1.02:00:00".
    const std::int64_t hours = ticks / TimeSpan::TicksPerHour % 24;
    const std::int64_t minutes = ticks / TimeSpan::TicksPerMinute % 60;
    const std::int64_t seconds = ticks / TimeSpan::TicksPerSecond % 60;
    std::string out = negative ? "-" : "";
    // Left out under a day: minus 90 minutes gives "-01:30:00". Parts of a second are dropped.
    if (days > 0) out += fmt::format("{}.", days);
    out += fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
    return out;
}

std::string NotificationData::ToString() const {
    // A one-time notification leaves RepeatInterval blank. The icons are not printed.
    return fmt::format("ID: {0};\n Title: {1};\n Body: {2};\n FireTime: {3};\n RepeatInterval: {4};\n ChannelId: {5}", Id, Title,
                       Body, FormatDateTime(FireTime), RepeatInterval ? FormatTimeSpan(*RepeatInterval) : "", ChannelId);
}

} // namespace Frostmere::Notifications
