#pragma once
// A notification service that writes down what it was asked, with a permission answer and an
// API level that tests set. Permission requests wait until the test answers them.
#include "engine/services/INotificationService.h"

#include <vector>

namespace Engine {

class NotificationRecorder final : public INotificationService {
public:
    enum class Kind { RegisterChannel, Send, Cancel };
    struct Call {
        Kind kind;
        NotificationChannel channel; // RegisterChannel
        LocalNotification notification; // Send
        int id = 0;                  // Send and Cancel
    };

    void RegisterChannel(const NotificationChannel& channel) override {
        _calls.push_back({Kind::RegisterChannel, channel, {}, 0});
    }
    void Send(const LocalNotification& notification) override {
        _calls.push_back({Kind::Send, {}, notification, notification.id});
    }
    void Cancel(int id) override { _calls.push_back({Kind::Cancel, {}, {}, id}); }
    std::optional<OpenedNotification> LastOpenedNotification() override { return _opened; }
    std::optional<int> OsApiLevel() override { return _apiLevel; }
    bool IsPermissionGranted() override { return _granted; }
    void RequestPermission(std::function<void(NotificationPermissionResult)> done) override {
        ++_requests;
        _pending = std::move(done);
    }

    void SetOpened(std::optional<OpenedNotification> opened) { _opened = opened; }
    void SetApiLevel(std::optional<int> level) { _apiLevel = level; }
    void SetGranted(bool granted) { _granted = granted; }
    // Answers the waiting permission request, if any.
    void Answer(NotificationPermissionResult result) {
        auto done = std::move(_pending);
        _pending = nullptr;
        if (done) done(result);
    }
    int PermissionRequests() const { return _requests; }

    const std::vector<Call>& Calls() const { return _calls; }
    void Clear() { _calls.clear(); }

private:
    std::vector<Call> _calls;
    std::optional<OpenedNotification> _opened;
    std::optional<int> _apiLevel = 33;
    bool _granted = false;
    int _requests = 0;
    std::function<void(NotificationPermissionResult)> _pending;
};

} // namespace Engine
