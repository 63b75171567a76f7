#pragma once
// The player's notification switch, the channels, the permission request and the scheduling:
// while the game has the focus nothing is pending; when it loses the focus every source is
// asked for its next notification; when the focus returns they are all cancelled. Once per game
// scene it reports whether this launch was opened from a notification.
#include "game/analytics/AnalyticsSources.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/LocalNotificationStatus.h"
#include "game/notifications/INotificationScheduler.h"

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/di/IInjectable.h"

#include <memory>
#include <vector>

namespace Engine {
class INotificationService;
}

namespace Frostmere::Notifications {

class NotificationsManager final : public Engine::Component, public Engine::IInjectable {
public:
    static constexpr const char* STATUS_KEY = "notifications";
    static constexpr const char* DONT_ASK_AGAIN_KEY = "notifications_dont_ask_again";
    static constexpr const char* PERMISSION_KEY = "android.permission.POST_NOTIFICATIONS";
    // Levels up to this one post notifications without a runtime permission.
    static constexpr int LAST_API_LEVEL_WITHOUT_PERMISSION = 32;

    ~NotificationsManager() override;

    void Inject(Engine::Container& container) override;
    // gameManager may be null: the intent check then reports mission 0.
    void Construct(Analytics::IRunAnalyticsSource* gameManager, Engine::INotificationService& service,
                   Analytics::IGameAnalytics& analytics);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;

    void RegisterScheduler(INotificationScheduler& scheduler);
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool isEnabled);
    // True when notifications end up enabled.
    Engine::Task<bool> RequestPermissionsAsync();

    const std::vector<INotificationScheduler*>& Schedulers() const { return _schedulers; }

private:
    void RegisterChannel(const INotificationScheduler& scheduler);
    void OnLevelLoadingEnd();
    void CheckIntent();
    void Track(Analytics::LocalNotificationStatus status);

    bool _enabled = false;
    bool _dontAskAgain = false;
    Analytics::IRunAnalyticsSource* _gameManager = nullptr;
    Analytics::IGameAnalytics* _analytics = nullptr;
    Engine::INotificationService* _service = nullptr;
    std::vector<INotificationScheduler*> _schedulers;
    bool _waitingForLevel = false;
    bool _levelLoaded = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    Engine::Connection _levelLoadingEnd;
};

} // namespace Frostmere::Notifications
