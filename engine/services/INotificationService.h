#pragma once
// The device's local notifications: channels, notifications sent with an explicit id for a
// later moment, cancelling by id, the notification that opened the app, and the permission to
// post notifications.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Engine {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3; // the platform's default importance
    bool operator==(const NotificationChannel&) const = default;
};

struct LocalNotification {
    int id = 0;
    std::string title;
    std::string body;
    std::string smallIcon;
    std::string largeIcon;
    std::string channelId;
    std::int64_t fireTimeUnix = 0;                    // seconds, UTC
    std::optional<std::int64_t> repeatIntervalSeconds; // none: fires once
    bool operator==(const LocalNotification&) const = default;
};

struct OpenedNotification {
    int id = 0;
    std::int64_t fireTimeUnix = 0;
};

enum class NotificationPermissionResult { Granted, Denied, DeniedDontAskAgain };

class INotificationService {
public:
    virtual ~INotificationService() = default;

    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Replaces a pending notification with the same id.
    virtual void Send(const LocalNotification& notification) = 0;
    virtual void Cancel(int id) = 0;
    virtual std::optional<OpenedNotification> LastOpenedNotification() = 0;

    // The system's API level; none when it cannot be read.
    virtual std::optional<int> OsApiLevel() = 0;
    virtual bool IsPermissionGranted() = 0;
    // The answer comes later, on the main thread.
    virtual void RequestPermission(std::function<void(NotificationPermissionResult)> done) = 0;
};

} // namespace Engine
