#pragma once
// What the three notification sources share: the id, the channel, the icons, the phrases, the
// stored fire time of the last notification and the registration with the manager.
#include "game/notifications/INotificationScheduler.h"

#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"

#include <random>
#include <string>
#include <vector>

namespace Frostmere::Notifications {

class NotificationsManager;

class NotificationSchedulerBase : public Engine::Component, public Engine::IInjectable, public INotificationScheduler {
public:
    static constexpr const char* TITLE = "Brindlehop!";

    void Inject(Engine::Container& container) override;
    void Construct(NotificationsManager& manager);

    int NotificationId() const override { return _id; }
    NotificationChannelData GetChannelConfig() const override { return _channel; }
    std::optional<DateTime> GetLastScheduledTime() const override;

    // "notification_{0}_time" formatted with the id.
    std::string TimeKey() const;

    // Scene values.
    int _id = 0;
    NotificationChannelData _channel;
    std::string _smallIcon = "icon_small";
    std::string _largeIcon;
    std::vector<std::string> _phrases;
    std::string _emptyPhrase = "Time to play!";

protected:
    // Stores the fire time under the time key and builds the notification with a random phrase.
    NotificationData Make(DateTime fireTime, std::optional<TimeSpan> repeatInterval);

private:
    std::string PickPhrase();
    std::mt19937 _random{std::random_device{}()};
};

} // namespace Frostmere::Notifications
