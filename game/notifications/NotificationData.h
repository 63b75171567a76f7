#pragma once
// A notification channel and one notification as the game's sources describe them.
#include "game/shell/clocks/DateTime.h"

#include <optional>
#include <string>

namespace Frostmere::Notifications {

struct NotificationChannelData {
    std::string Id;
    std::string Name;
    std::string Description;
    bool operator==(const NotificationChannelData&) const = default;
};

struct NotificationData {
    int Id = 0;
    std::string Title;
    std::string Body;
    DateTime FireTime;                      // local time
    std::optional<TimeSpan> RepeatInterval; // none: fires once
    std::string ChannelId;
    std::string SmallIcon;
    std::string LargeIcon;

    // "ID: 1001;\n Title: ...;\n Body: ...;\n FireTime: ...;\n RepeatInterval: ...;\n ChannelId: ..."
    std::string ToString() const;
};

// "2026-03-10 18:00:00" and "1.00:00:00" (days, then hours, minutes, seconds).
std::string FormatDateTime(DateTime value);
std::string FormatTimeSpan(TimeSpan value);

} // namespace Frostmere::Notifications
