/*
 * Supplies the gift notice's id, channel and texts, and schedules it once for the moment the gift
 * becomes ready.
 */
#include "game/notifications/GiftsNotificationScheduler.h"

#include "game/shell/clocks/DeviceClock.h"

namespace Frostmere::Notifications {
namespace {

const NotificationChannelData GiftChannel{"brindlehop_gift_channel", "Brindlehop Gift Notifications",
                                          "Get exciting updates and reminders about Brindlehop!"};

} // namespace

GiftsNotificationScheduler::GiftsNotificationScheduler() {
    _id = 1002;
    _channel = GiftChannel;
    _largeIcon = "gift_icon_large";
    _emptyPhrase = "Gift Ready!";
    _phrases = {"🎁 Free gift is waiting for you!", "🎉 Bonus coins are chillin! Open now!❄️",
                "💰 Treasure time! Your bonus is ready!"};
}

void GiftsNotificationScheduler::SetGiftReadyTime(float secondsFromNow) {
    // Stored as a moment, not a wait: 90 seconds set at 12:00:00 gives 12:01:30, however late
    // Schedule is called.
    _giftDateTime = DeviceClock::Now().AddSeconds(secondsFromNow);
}

std::optional<NotificationData> GiftsNotificationScheduler::Schedule() {
    // Covers a gift that is ready and a time never set. Make is not reached, so the stored fire
    // time stays as it was.
    if (_giftDateTime <= DeviceClock::Now()) return std::nullopt;
    return Make(_giftDateTime.WithKind(DateTimeKind::Local), std::nullopt);
}

} // namespace Frostmere::Notifications
