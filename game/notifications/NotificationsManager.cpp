/*
 * Keeps the player's notification switch and turns focus changes into scheduled or cancelled
 * notifications. Schedulers register themselves here, and each loss of focus asks them afresh for
 * their next notification, which is converted and sent to the device service. Stored flags are
 * read in Awake, before Start uses them to register channels. A level-end event sets a flag that
 * Update picks up to report, once, how the game was opened. The permission request is a coroutine
 * that may outlive the manager, so it checks a shared flag after its wait.
 */
#include "game/notifications/NotificationsManager.h"

#include "engine/async/TaskCompletionSource.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/services/INotificationService.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <algorithm>
#include <fmt/format.h>

namespace Frostmere::Notifications {
namespace {

// Reads the value as local time whatever kind it carries, then moves it to UTC. On a device two
// hours ahead of UTC, 09:00 is sent as 07:00 UTC.
std::int64_t ToUnix(DateTime local) { return local.WithKind(DateTimeKind::Local).ToUniversalTime().UnixSeconds(); }

// The way back from ToUnix, giving local time so that it can be subtracted from the device clock
// in CheckIntent. None when the seconds do not make a valid date.
std::optional<DateTime> FromUnix(std::int64_t seconds) {
    const auto utc = DateTime::FromUnixSeconds(seconds);
    if (!utc) return std::nullopt;
    return utc->WithKind(DateTimeKind::Utc).ToLocalTime();
}

} // namespace

// Tells a permission request still waiting for its answer that its manager is gone.
NotificationsManager::~NotificationsManager() { *_alive = false; }

void NotificationsManager::Inject(Engine::Container& container) {
    // Optional: the run's descriptor only adds the level to the permission events' analytics.
    Construct(container.TryResolve<Analytics::IRunAnalyticsSource>(), container.Resolve<Engine::INotificationService>(),
              container.Resolve<Analytics::IGameAnalytics>());
}

void NotificationsManager::Construct(Analytics::IRunAnalyticsSource* gameManager, Engine::INotificationService& service,
                                     Analytics::IGameAnalytics& analytics) {
    _gameManager = gameManager;
    _service = &service;
    _analytics = &analytics;
}

// Both flags are false until this runs, so a scheduler registered earlier gets its channel in
// Start instead of in RegisterScheduler.
void NotificationsManager::Awake() {
    _enabled = LocalStorage::GetBool(STATUS_KEY, false);
    _dontAskAgain = LocalStorage::GetBool(DONT_ASK_AGAIN_KEY, false);
}

void NotificationsManager::Start() {
    if (_enabled)
        for (const INotificationScheduler* s : _schedulers) RegisterChannel(*s);
    // The intent check waits for the next level load; it does not hold up the start.
    _waitingForLevel = true;
    // Cleared before the connection is made, so that only a load that ends after this point
    // counts.
    _levelLoaded = false;
    _levelLoadingEnd = EventBus<LevelLoadingEndEvent>::Register(this, &NotificationsManager::OnLevelLoadingEnd);
}

void NotificationsManager::OnDestroy() {
    _waitingForLevel = false;
    _levelLoadingEnd.Release();
}

// Only marks the event. The connection is released and the report sent from Update, outside the
// event's own dispatch.
void NotificationsManager::OnLevelLoadingEnd() { _levelLoaded = true; }

// Runs the intent check once: the first pass after the level load clears the waiting flag and
// drops the connection, and later passes return at the first line.
void NotificationsManager::Update() {
    if (!_waitingForLevel || !_levelLoaded) return;
    _waitingForLevel = false;
    _levelLoadingEnd.Release();
    CheckIntent();
}

// Schedulers are held by address and not owned, and a second registration of the same one is
// ignored. The order of registration is the order in which they are scheduled.
void NotificationsManager::RegisterScheduler(INotificationScheduler& scheduler) {
    if (std::find(_schedulers.begin(), _schedulers.end(), &scheduler) != _schedulers.end()) return;
    _schedulers.push_back(&scheduler);
    if (_enabled) RegisterChannel(scheduler);
}

void NotificationsManager::RegisterChannel(const INotificationScheduler& scheduler) {
    if (!_service) return;
    const NotificationChannelData channel = scheduler.GetChannelConfig();
    _service->RegisterChannel({channel.Id, channel.Name, channel.Description, 3});
}

// Stores the choice at once and registers the channels when switched on. Switching off leaves the
// channels as they are and makes later focus changes do nothing.
void NotificationsManager::SetEnabled(bool isEnabled) {
    _enabled = isEnabled;
    LocalStorage::SetBool(STATUS_KEY, isEnabled);
    if (isEnabled)
        for (const INotificationScheduler* s : _schedulers) RegisterChannel(*s);
}

// Losing the focus schedules, regaining it cancels by id. Each scheduler therefore needs an id of
// its own, or one would cancel or replace the other's notification.
void NotificationsManager::OnApplicationFocus(bool hasFocus) {
    if (!_enabled || !_service) return;
    if (hasFocus) {
        for (const INotificationScheduler* s : _schedulers) _service->Cancel(s->NotificationId());
        return;
    }
    for (INotificationScheduler* s : _schedulers) {
        // Asked anew at each loss of focus, so the fire time follows the state of the game at that
        // moment. None means that this source has nothing to announce.
        const std::optional<NotificationData> data = s->Schedule();
        if (!data) continue;
        Engine::Log::Info("[Notification]: {}", data->ToString());
        Engine::LocalNotification out;
        out.id = data->Id;
        out.title = data->Title;
        out.body = data->Body;
        out.smallIcon = data->SmallIcon;
        out.largeIcon = data->LargeIcon;
        out.channelId = data->ChannelId;
        out.fireTimeUnix = ToUnix(data->FireTime);
        // Whole seconds, with any fraction cut off: a repeat of one day goes out as 86400.
        if (data->RepeatInterval) out.repeatIntervalSeconds = static_cast<std::int64_t>(data->RepeatInterval->TotalSeconds());
        _service->Send(out);
    }
}

void NotificationsManager::Track(Analytics::LocalNotificationStatus status) {
    if (Analytics::MetaAnalytics* meta = _analytics ? _analytics->MetaOrNull() : nullptr)
        meta->TrackLocalNotificationsStatus(status);
}

// Goes from the cheapest answer to the dearest: already enabled, no service, an old API level,
// permission already there, a remembered refusal, and only then the system popup. Level 32 is
// granted without asking, level 33 goes on to the permission check.
Engine::Task<bool> NotificationsManager::RequestPermissionsAsync() {
    using Analytics::LocalNotificationStatus;
    if (_enabled) co_return true;
    if (!_service) co_return false;
    // An API level that cannot be read is not taken as one that needs no permission: the
    // player is asked as on a current system.
    const std::optional<int> apiLevel = _service->OsApiLevel();
    if (apiLevel && *apiLevel <= LAST_API_LEVEL_WITHOUT_PERMISSION) {
        Track(LocalNotificationStatus::AndroidAutoGranted);
        SetEnabled(true);
        co_return true;
    }
    if (_service->IsPermissionGranted()) {
        Track(LocalNotificationStatus::AndroidAlreadyGranted);
        SetEnabled(true);
        co_return true;
    }
    // Comes after the permission check, so a player who granted the permission in the system
    // settings gets notifications in spite of an earlier final refusal.
    if (_dontAskAgain) {
        Track(LocalNotificationStatus::AndroidPermanentlyDenied);
        co_return false;
    }
    Engine::TaskCompletionSource<Engine::NotificationPermissionResult> answer;
    // The callback holds its own copy of the completion source, so it can answer even after this
    // coroutine's frame is gone.
    _service->RequestPermission([answer](Engine::NotificationPermissionResult result) mutable { answer.TrySetResult(result); });
    // A copy in the coroutine's frame keeps the flag readable after the manager is destroyed.
    // After the wait no member may be touched before this has been checked.
    const std::shared_ptr<bool> alive = _alive;
    const Engine::NotificationPermissionResult result = co_await answer.GetTask();
    if (!*alive) co_return false;
    const bool granted = result == Engine::NotificationPermissionResult::Granted;
    Track(granted ? LocalNotificationStatus::SystemPopupAllowed : LocalNotificationStatus::SystemPopupDenied);
    if (result == Engine::NotificationPermissionResult::DeniedDontAskAgain) {
        _dontAskAgain = true;
        LocalStorage::SetBool(DONT_ASK_AGAIN_KEY, true);
    }
    SetEnabled(granted);
    co_return granted;
}

// Sends one status event. A notification that opened the game is reported with its id and age in
// minutes; otherwise the scheduler whose stored fire time passed most recently is reported as not
// opened, and id -1 stands for no such time. Nothing is sent without the analytics object.
void NotificationsManager::CheckIntent() {
    Analytics::MetaAnalytics* meta = _analytics ? _analytics->MetaOrNull() : nullptr;
    if (!meta) return;
    const std::int32_t missionID = _gameManager ? _gameManager->MissionID(_gameManager->GetRunInfo(0)) : 0;
    const DateTime now = DeviceClock::Now();
    if (_service) {
        if (const auto opened = _service->LastOpenedNotification()) {
            const auto fired = FromUnix(opened->fireTimeUnix);
            // Age in minutes: fired at 09:00 and opened at 09:45 gives 45. A fire time that cannot
            // be converted is reported as 0.
            const double minutes = fired ? (now - *fired).TotalSeconds() / 60.0 : 0.0;
            meta->TrackPushNotificationStatus(true, fmt::format("{}", opened->id), minutes, missionID);
            return;
        }
    }
    const INotificationScheduler* latest = nullptr;
    double latestMinutes = 0;
    for (const INotificationScheduler* s : _schedulers) {
        const auto last = s->GetLastScheduledTime();
        if (!last) continue;
        const double minutes = (now - *last).TotalSeconds() / 60.0;
        // A fire time still ahead was never shown. With ages of 200, 30 and -60 minutes the last
        // is skipped and 30 wins; on a tie the scheduler registered first stays.
        if (minutes < 0) continue;
        if (!latest || minutes < latestMinutes) {
            latest = s;
            latestMinutes = minutes;
        }
    }
    if (latest) meta->TrackPushNotificationStatus(false, fmt::format("{}", latest->NotificationId()), latestMinutes, missionID);
    else meta->TrackPushNotificationStatus(false, "-1", -1, missionID);
}

} // namespace Frostmere::Notifications
