/*
 * Shared part of the notification sources: injection registers the source with the manager, and
 * Make builds its notification from the fields the derived class has set.
 */
#include "game/notifications/NotificationSchedulerBase.h"

#include "engine/di/Container.h"
#include "game/notifications/NotificationsManager.h"
#include "game/shell/storage/LocalStorage.h"

#include <fmt/format.h>

namespace Frostmere::Notifications {

void NotificationSchedulerBase::Inject(Engine::Container& container) { Construct(container.Resolve<NotificationsManager>()); }

void NotificationSchedulerBase::Construct(NotificationsManager& manager) { manager.RegisterScheduler(*this); }

// Id 1001 gives "notification_1001_time". Changing the id or the format loses sight of times
// already stored.
std::string NotificationSchedulerBase::TimeKey() const { return fmt::format("notification_{0}_time", _id); }

std::optional<DateTime> NotificationSchedulerBase::GetLastScheduledTime() const {
    DateTime value;
    // The store is checked first, so nothing is read before it exists.
    if (!LocalStorage::HasStore() || !LocalStorage::TryGetDateTime(TimeKey(), value)) return std::nullopt;
    return value.WithKind(DateTimeKind::Local);
}

std::string NotificationSchedulerBase::PickPhrase() {
    // Must come before the range below, where size() - 1 would wrap round to a huge index.
    if (_phrases.empty()) return _emptyPhrase;
    // Both ends are included: three phrases give 0 to 2.
    std::uniform_int_distribution<std::size_t> pick(0, _phrases.size() - 1);
    return _phrases[pick(_random)];
}

NotificationData NotificationSchedulerBase::Make(DateTime fireTime, std::optional<TimeSpan> repeatInterval) {
    // Replaces the time from the previous call, which GetLastScheduledTime would have returned.
    LocalStorage::SetDateTime(TimeKey(), fireTime);
    NotificationData data;
    data.Id = _id;
    data.Title = TITLE;
    data.Body = PickPhrase();
    data.FireTime = fireTime;
    data.RepeatInterval = repeatInterval;
    data.ChannelId = _channel.Id;
    data.SmallIcon = _smallIcon;
    data.LargeIcon = _largeIcon;
    return data;
}

} // namespace Frostmere::Notifications
