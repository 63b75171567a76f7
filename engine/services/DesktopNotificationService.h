#pragma once
// Local notifications on the desktop. The schedule (channels and pending notifications) lives in
// "notifications.json" in the data folder, replaced atomically at every change; once a frame the
// service shows the notifications that have come due through the desktop notifier, or logs
// them when the desktop cannot show them. A notification that came due while the game was
// closed is dropped when the game starts again: nothing was there to show it at the time.
#include "engine/core/ISystem.h"
#include "engine/services/DesktopNotifier.h"
#include "engine/services/INotificationService.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class DesktopNotificationService final : public INotificationService, public ISystem {
public:
    using Clock = std::function<std::int64_t()>; // Unix seconds, UTC

    static constexpr const char* FileName = "notifications.json";

    // No presenter: notifications that come due are logged only.
    DesktopNotificationService(const std::filesystem::path& dataFolder, std::shared_ptr<INotificationPresenter> presenter,
                               Clock clock = {});

    void RegisterChannel(const NotificationChannel& channel) override;
    void Send(const LocalNotification& notification) override;
    void Cancel(int id) override;
    // The desktop cannot tell which notification opened the game.
    std::optional<OpenedNotification> LastOpenedNotification() override { return std::nullopt; }
    // The desktop has no API level and no runtime permission.
    std::optional<int> OsApiLevel() override { return std::nullopt; }
    bool IsPermissionGranted() override { return true; }
    void RequestPermission(std::function<void(NotificationPermissionResult)> done) override;

    // Shows what is due now; repeating notifications move on to their next time.
    void Poll();
    void Update() override { Poll(); }

    const std::vector<NotificationChannel>& Channels() const { return _channels; }
    const std::vector<LocalNotification>& Pending() const { return _pending; }
    const std::filesystem::path& FilePath() const { return _file; }

private:
    void Load();
    void Save() const;
    void Present(const LocalNotification& notification);

    std::filesystem::path _file;
    std::shared_ptr<INotificationPresenter> _presenter;
    Clock _clock;
    std::vector<NotificationChannel> _channels;
    std::vector<LocalNotification> _pending;
};

} // namespace Engine
