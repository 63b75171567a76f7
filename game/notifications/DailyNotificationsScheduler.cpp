/*
 * Supplies the daily reminder's id, channel and texts, and works out its first fire time; the
 * base's Make then picks a phrase and stores that time.
 */
#include "game/notifications/DailyNotificationsScheduler.h"

#include "game/shell/clocks/DeviceClock.h"

namespace Frostmere::Notifications {
namespace {

const NotificationChannelData DailyChannel{"brindlehop_channel", "Brindlehop Notifications",
                                           "Get exciting updates and reminders about Brindlehop!"};

} // namespace

DailyNotificationsScheduler::DailyNotificationsScheduler() {
    // Also part of the storage key for the last fire time, so it must differ from every other
    // source's id.
    _id = 1001;
    _channel = DailyChannel;
    _largeIcon = "daily_icon_large";
    _emptyPhrase = "Time to play!";
    _phrases = {"❄️ Time to sled!",
                "⛄ Are you ready to brindlehop?",
                "🏄♂️Snow surfing time!❄️",
                "🛷 Hold tight!",
                "❄️ Let's slide!",
                "⛄ Who needs waves? We’ve got snow!",
                "🏂 Ready, set, slide!",
                "🌨️ Feel the chill, ride the thrill!",
                "😱 Downhill adventure starts now!",
                "⛄ Snow, speed, and a little scream!",
                "🎉 Let’s glide like it’s snow tomorrow!"};
}

DateTime DailyNotificationsScheduler::NextFireTime(DateTime localNow, int hour) {
    DateTime fire = localNow.Date() + TimeSpan{hour * TimeSpan::TicksPerHour};
    // The exact hour counts as past. For hour 18, 17:30 gives today at 18:00, while 18:00:00 gives
    // tomorrow at 18:00.
    if (fire <= localNow) fire = fire.AddDays(1);
    return fire.WithKind(DateTimeKind::Local);
}

std::optional<NotificationData> DailyNotificationsScheduler::Schedule() {
    // The first fire time also fixes the hour of the daily repeats.
    return Make(NextFireTime(DeviceClock::Now(), _scheduleHour), TimeSpan::FromDays(1));
}

} // namespace Frostmere::Notifications
