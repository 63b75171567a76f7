/*
 * Announces that the tickets are full again. Schedule computes the seconds until the last refill
 * from the currency's current values, adds them to the device time, moves the result out of the
 * quiet hours and lets the base class store it and build the notification. The two calculations
 * are static and depend on their arguments alone.
 */
#include "game/notifications/TicketsNotificationsScheduler.h"

#include "engine/di/Container.h"
#include "game/notifications/NotificationsManager.h"

#include "game/shell/clocks/DeviceClock.h"

#include <cmath>

namespace Frostmere::Notifications {

TicketsNotificationsScheduler::TicketsNotificationsScheduler() {
    _id = 1003;
    _channel = {"brindlehop_tickets_channel", "Brindlehop Notifications", "Get exciting updates and reminders about Brindlehop!"};
    _largeIcon = "daily_icon_large";
    _emptyPhrase = "Time to play!";
    _phrases = {"🎟️ All tickets are restored! Time to sled! ⛄", "❄️ Your tickets are fully restored! Let’s sled! 🛷",
                "⏰ Tickets refilled! Come back and continue your snowy ride! ❄️"};
}

// The running timer brings the first refill, and the rest need whole periods, rounded up. With 2
// of 10 tickets, 3 per refill, 600 s a period and 100 s on the timer, 5 are still missing after
// the first refill, which takes 2 more periods: 100 + 1200 = 1300 s.
std::optional<double> TicketsNotificationsScheduler::SecondsUntilFull(int balance, int maxValue, int restoreCount,
                                                                      int restoreDuration, float timerRemaining) {
    if (balance >= maxValue || restoreCount < 1) return std::nullopt;
    double remaining = timerRemaining;
    const int missing = maxValue - balance - restoreCount;
    if (missing > 0)
        remaining += static_cast<double>(std::ceil(static_cast<float>(missing) / static_cast<float>(restoreCount))) *
                     restoreDuration;
    return remaining;
}

// With hours 9 and 21, 21:00 moves to 09:00 the next day, 06:30 to 09:00 the same day, and 20:59
// stays. The date arithmetic is followed by WithKind so that the result has the kind of the input.
DateTime TicketsNotificationsScheduler::ApplyQuietHours(DateTime fire, int startHour, int endHour) {
    const TimeSpan start{startHour * TimeSpan::TicksPerHour};
    if (fire.Hour() >= endHour) return (fire.Date().AddDays(1) + start).WithKind(fire.Kind());
    if (fire.Hour() < startHour) return (fire.Date() + start).WithKind(fire.Kind());
    return fire;
}

void TicketsNotificationsScheduler::Inject(Engine::Container& container) {
    Construct(container.Resolve<NotificationsManager>(), container.Resolve<Analytics::RestorableCurrency>());
}

// The currency is set before the base class registers with the manager, so a registered scheduler
// already has what Schedule reads.
void TicketsNotificationsScheduler::Construct(NotificationsManager& manager, Analytics::RestorableCurrency& tickets) {
    _tickets = &tickets;
    NotificationSchedulerBase::Construct(manager);
}

// None when there is no currency, when the override value is 0, or when there is nothing to wait
// for. The notification does not repeat, since the tickets fill up once.
std::optional<NotificationData> TicketsNotificationsScheduler::Schedule() {
    if (!_tickets || _isSchedulingEnabled.Get() == 0) return std::nullopt;
    const auto remaining = SecondsUntilFull(_tickets->Value(), _tickets->MaxValue(), _tickets->RestoreCount(),
                                            _tickets->RestoreDuration(), _tickets->TimerRemaining());
    if (!remaining) return std::nullopt;
    const DateTime fire = ApplyQuietHours(DeviceClock::Now().AddSeconds(*remaining), _startHour, _endHour);
    return Make(fire.WithKind(DateTimeKind::Local), std::nullopt);
}

} // namespace Frostmere::Notifications
