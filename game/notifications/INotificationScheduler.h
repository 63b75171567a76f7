#pragma once
// One source of local notifications: asked for its next notification when the game loses the
// focus, cancelled by its id when the focus returns.
#include "game/notifications/NotificationData.h"

#include <optional>

namespace Frostmere::Notifications {

class INotificationScheduler {
public:
    virtual ~INotificationScheduler() = default;
    virtual int NotificationId() const = 0;
    virtual NotificationChannelData GetChannelConfig() const = 0;
    // The next notification, or none.
    virtual std::optional<NotificationData> Schedule() = 0;
    // The fire time stored when this source last scheduled; none when absent or unreadable.
    virtual std::optional<DateTime> GetLastScheduledTime() const = 0;
};

} // namespace Frostmere::Notifications
