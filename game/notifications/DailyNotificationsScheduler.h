#pragma once
// The daily reminder at 18:00, repeating every day.
#include "game/notifications/NotificationSchedulerBase.h"

namespace Frostmere::Notifications {

class DailyNotificationsScheduler final : public NotificationSchedulerBase {
public:
    DailyNotificationsScheduler();
    std::optional<NotificationData> Schedule() override;

    // Today at the hour, or tomorrow when that moment is not ahead.
    static DateTime NextFireTime(DateTime localNow, int hour);

    int _scheduleHour = 18;
};

} // namespace Frostmere::Notifications
