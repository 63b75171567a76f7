#pragma once
#include "game/notifications/NotificationSchedulerBase.h"

namespace Frostmere::Notifications {

// The notice that the free chest's gift is ready.
class GiftsNotificationScheduler final : public NotificationSchedulerBase {
public:
    GiftsNotificationScheduler();
    std::optional<NotificationData> Schedule() override;
    // The free chest tells when its gift is ready; 0 means it is ready now.
    void SetGiftReadyTime(float secondsFromNow);

    DateTime _giftDateTime; // the minimum value until set
};

} // namespace Frostmere::Notifications
