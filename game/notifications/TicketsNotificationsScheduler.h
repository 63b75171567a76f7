#pragma once
// The notice that the tickets are full again, moved out of the quiet hours.
#include "game/analytics/NeighbourTypes.h"
#include "game/config/OverrideInfo.h"
#include "game/notifications/NotificationSchedulerBase.h"

namespace Frostmere::Notifications {

class TicketsNotificationsScheduler final : public NotificationSchedulerBase {
public:
    TicketsNotificationsScheduler();
    std::optional<NotificationData> Schedule() override;
    // The tickets are the restorable currency of the scene.
    void Inject(Engine::Container& container) override;
    void Construct(NotificationsManager& manager, Analytics::RestorableCurrency& tickets);
    using NotificationSchedulerBase::Construct;

    // Seconds until the tickets are full; none when they are full, or when the refill amount is
    // not positive (no meaningful time).
    static std::optional<double> SecondsUntilFull(int balance, int maxValue, int restoreCount, int restoreDuration,
                                                  float timerRemaining);
    // From endHour on: startHour the next day; before startHour: startHour the same day.
    static DateTime ApplyQuietHours(DateTime fire, int startHour, int endHour);

    int _startHour = 9;
    int _endHour = 21;
    Analytics::RestorableCurrency* _tickets = nullptr;
    Runtime::Utils::Database::OverrideInfoInt _isSchedulingEnabled{false, 1, {}};
};

} // namespace Frostmere::Notifications
