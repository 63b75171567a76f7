/*
 * Drives the notification manager and its three schedulers against a recording device, a fake
 * clock at 12:00 UTC on 10 March 2026 and an analytics sink, then compares the recorded calls and
 * events with expected ones. The fixture writes the stored on/off flag first, constructs the
 * manager, then hands it to the sources, whose order decides the order of the sent ids. Tests
 * provoke it through frames, focus changes, level events or direct calls. TZ and local storage
 * reach beyond one fixture, so each must be gone before the next is built. The time calculations
 * are checked as plain functions without a fixture.
 */
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/NotificationRecorder.h"
#include "game/analytics/GameAnalyticsService.h"
#include "game/analytics/SdkAnalyticsProvider.h"
#include "game/notifications/DailyNotificationsScheduler.h"
#include "game/notifications/GiftsNotificationScheduler.h"
#include "game/notifications/NotificationsManager.h"
#include "game/notifications/TicketsNotificationsScheduler.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"

#include "game/shell/ShellTestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

using namespace Frostmere;
using namespace Frostmere::Notifications;
using Engine::NotificationRecorder;
using Engine::NotificationPermissionResult;

DateTime At(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    return DateTime::FromParts(year, month, day, hour, minute, second, 0, DateTimeKind::Utc);
}

// The device clock in UTC so that local times read as written.
class UtcZone {
public:
    // The old value is copied into a string before setenv, because the pointer from getenv may no
    // longer be valid once the environment changes. tzset makes the C library read the new zone.
    UtcZone() {
        const char* tz = std::getenv("TZ");
        if (tz) _saved = tz;
        _had = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // _had tells a variable that was unset from one that was set to an empty string, so both
    // states are put back exactly.
    ~UtcZone() {
        if (_had) setenv("TZ", _saved.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string _saved;
    bool _had = false;
};

// Member order matters. The zone, storage and clock exist before anything reads time or saved
// values, and since destruction runs backwards, the runtime with its components goes before the
// timers, currency, analytics and device they work with.
struct Scene {
    UtcZone zone;
    ShellTest::TempStorage storage;
    ShellTest::FakeClock clock{At(2026, 3, 10, 12)};
    NotificationRecorder device;
    Engine::AnalyticsSink sink;
    Analytics::SdkAnalyticsProvider provider{sink};
    Analytics::GameAnalyticsService facade{Analytics::AnalyticsContext{provider, &sink}};
    ShellTest::TestTimers timers;
    // The callbacks give a capacity of 5, 600 s for a refill and 2 tickets a refill. The expected
    // fire time of notification 1003 is worked out from these numbers.
    Analytics::RestorableCurrency tickets{*timers,          "_sledpass",        "Tickets",       1,
                                          [] { return 5; }, [] { return 600; }, [] { return 2; }};
    Engine::Runtime runtime;
    // These four pointers do not own anything. The components belong to the scene object inside
    // the runtime and are valid only as long as it is.
    NotificationsManager* manager = nullptr;
    DailyNotificationsScheduler* daily = nullptr;
    GiftsNotificationScheduler* gift = nullptr;
    TicketsNotificationsScheduler* ticketsSource = nullptr;

    explicit Scene(bool enabled) {
        facade.Initialize();
        provider.SetRunInfo(RunInfo{});
        // Stored before the manager exists, so that it starts with the state the test asked for.
        LocalStorage::SetBool(NotificationsManager::STATUS_KEY, enabled);
        auto& object = runtime.Scenes().CreateScene("Game").CreateObject("Notifications");
        manager = &object.AddComponent<NotificationsManager>();
        daily = &object.AddComponent<DailyNotificationsScheduler>();
        gift = &object.AddComponent<GiftsNotificationScheduler>();
        ticketsSource = &object.AddComponent<TicketsNotificationsScheduler>();
        // Set directly on the field and before Construct, so the source has its currency by the
        // time it is registered.
        ticketsSource->_tickets = &tickets;
        // The manager comes first because each source is constructed with a reference to it. The
        // sources then follow as daily, gift, tickets, which gives the order 1001, 1002, 1003 that
        // the tests compare.
        manager->Construct(nullptr, device, facade);
        daily->Construct(*manager);
        gift->Construct(*manager);
        ticketsSource->Construct(*manager);
        // Registering while enabled has told the device of each channel once already.
        device.Clear();
        // Drops whatever initialising the analytics recorded, so Events() holds only what the test
        // itself causes.
        sink.ClearRecords();
    }
    // The destructor body runs before any member is destroyed, so the facade is disposed while its
    // provider and sink still exist.
    ~Scene() { facade.Dispose(); }

    // Keeps the order of the calls, so comparing the result also checks the order. A channel
    // registration contributes 0 in place of a notification id.
    std::vector<int> Ids(NotificationRecorder::Kind kind) const {
        std::vector<int> out;
        for (const auto& c : device.Calls())
            if (c.kind == kind) out.push_back(kind == NotificationRecorder::Kind::RegisterChannel ? 0 : c.id);
        return out;
    }
    // Each record becomes its name, a space and its parameters as JSON, so a comparison covers
    // names, values and the order of the keys.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const auto& r : sink.Records()) out.push_back(r.name + " " + r.params.ToJson());
        return out;
    }
    // Meant for requests that finish at once. A request still waiting for an answer also gives
    // false, so tests that need to tell waiting from refusal keep the task themselves.
    bool RequestPermission() {
        auto task = manager->RequestPermissionsAsync();
        if (!task.IsCompleted()) return false;
        return task.GetResult();
    }
};

TEST(Notifications, ScheduledOnFocusLossAndCancelledOnFocusGain) {
    Scene scene(true);
    scene.runtime.Frame(0.02); // Start registers the channels of every source
    std::vector<std::string> channels;
    for (const auto& c : scene.device.Calls()) channels.push_back(c.channel.id + " / " + c.channel.name);
    EXPECT_EQ(channels, (std::vector<std::string>{"brindlehop_channel / Brindlehop Notifications",
                                                  "brindlehop_gift_channel / Brindlehop Gift Notifications",
                                                  "brindlehop_tickets_channel / Brindlehop Notifications"}));
    // Removes the channel registrations so that index 0 below is the first notification sent.
    scene.device.Clear();

    // 600 s after 12:00 is 12:10, the fire time expected for 1002.
    scene.gift->SetGiftReadyTime(600);
    scene.runtime.SetFocus(false);
    const auto& calls = scene.device.Calls();
    // Must stop the test on a mismatch, because the loop below indexes the first three calls.
    ASSERT_EQ(calls.size(), 3u);
    struct Expected {
        int id;
        const char* channel;
        const char* largeIcon;
        DateTime fire;
        // Empty means the notification fires once; 86400 s repeats it daily.
        std::optional<std::int64_t> repeat;
        // Refers to the source's own list. The body may be any one of its phrases, so the loop
        // checks membership and not one fixed text.
        const std::vector<std::string>& phrases;
    };
    // The daily hour, 18:00, is still ahead at 12:00, so the first entry fires the same day.
    const Expected expected[] = {
        {1001, "brindlehop_channel", "daily_icon_large", At(2026, 3, 10, 18), 86400, scene.daily->_phrases},
        {1002, "brindlehop_gift_channel", "gift_icon_large", At(2026, 3, 10, 12, 10), std::nullopt, scene.gift->_phrases},
        // 1 of 5 tickets, 2 a refill: one running refill (no time left in it) and one more of 600 s.
        {1003, "brindlehop_tickets_channel", "daily_icon_large", At(2026, 3, 10, 12, 10), std::nullopt,
         scene.ticketsSource->_phrases},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& n = calls[i].notification;
        EXPECT_EQ(calls[i].kind, NotificationRecorder::Kind::Send);
        EXPECT_EQ(n.id, expected[i].id);
        EXPECT_EQ(n.channelId, expected[i].channel);
        EXPECT_EQ(n.title, "Brindlehop!");
        EXPECT_EQ(n.smallIcon, "icon_small");
        EXPECT_EQ(n.largeIcon, expected[i].largeIcon);
        EXPECT_EQ(n.fireTimeUnix, expected[i].fire.UnixSeconds()) << n.id;
        EXPECT_EQ(n.repeatIntervalSeconds, expected[i].repeat);
        EXPECT_NE(std::find(expected[i].phrases.begin(), expected[i].phrases.end(), n.body), expected[i].phrases.end());
    }
    EXPECT_EQ(scene.daily->GetLastScheduledTime(), At(2026, 3, 10, 18));

    scene.device.Clear();
    scene.runtime.SetFocus(true);
    // Regaining focus cancels the ids in the same order in which they were sent.
    EXPECT_EQ(scene.Ids(NotificationRecorder::Kind::Cancel), (std::vector<int>{1001, 1002, 1003}));

    // Registering a source again keeps one entry.
    scene.manager->RegisterScheduler(*scene.daily);
    EXPECT_EQ(scene.manager->Schedulers().size(), 3u);
}

TEST(Notifications, NothingIsScheduledWhileSwitchedOffOrWhenNothingIsDue) {
    {
        // This fixture lives in its own block so that its time zone and storage are restored
        // before the next one takes them over.
        Scene scene(false);
        scene.runtime.Frame(0.02);
        scene.runtime.SetFocus(false);
        scene.runtime.SetFocus(true);
        // Holds for every kind of call: while switched off, the frame registers no channels and
        // the focus changes neither send nor cancel.
        EXPECT_TRUE(scene.device.Calls().empty());
    }
    Scene scene(true);
    scene.gift->SetGiftReadyTime(0); // the chest is ready: no notice
    scene.tickets.SetValue(5, true, false); // full
    // Calls the handler directly and without a frame before it, so scheduling is shown not to
    // depend on Start having run.
    scene.manager->OnApplicationFocus(false);
    EXPECT_EQ(scene.Ids(NotificationRecorder::Kind::Send), std::vector<int>{1001});
}

TEST(Notifications, SourceTimes) {
    struct DailyCase {
        DateTime now;
        DateTime fire;
    };
    // The result is strictly later than now: at 17:59 it is 18:00 the same day, but at exactly
    // 18:00 it is already the next day.
    const DailyCase daily[] = {
        {At(2026, 3, 10, 17, 59), At(2026, 3, 10, 18)},
        {At(2026, 3, 10, 18), At(2026, 3, 11, 18)},
        {At(2026, 3, 10, 23, 30), At(2026, 3, 11, 18)},
    };
    for (const auto& c : daily) EXPECT_EQ(DailyNotificationsScheduler::NextFireTime(c.now, 18), c.fire) << c.now.ToRoundTrip();

    using T = TicketsNotificationsScheduler;
    // Four tickets are missing at 2 a refill, so two refills are needed. The running one has 100 s
    // left and the other takes the full 600 s, which makes 700.
    EXPECT_EQ(T::SecondsUntilFull(1, 5, 2, 600, 100.0f), 700.0);
    EXPECT_EQ(T::SecondsUntilFull(3, 5, 2, 600, 100.0f), 100.0);
    // Five missing tickets at 2 a refill round up to three refills: 100 s for the running one plus
    // two full ones, 1300 s.
    EXPECT_EQ(T::SecondsUntilFull(0, 5, 2, 600, 100.0f), 100.0 + 2 * 600);
    EXPECT_EQ(T::SecondsUntilFull(5, 5, 2, 600, 0.0f), std::nullopt);
    // With nothing gained per refill the tickets never become full, so there is no time to return,
    // just as when they are full already.
    EXPECT_EQ(T::SecondsUntilFull(1, 5, 0, 600, 0.0f), std::nullopt);

    // Here now is the proposed time and fire the adjusted one. The quiet span from 21 to 9
    // includes its start and excludes its end: 20:59 stays, 21:00 moves to 9:00 the next day, and
    // 3:00 moves to 9:00 the same day.
    const DailyCase quiet[] = {
        {At(2026, 3, 10, 20, 59), At(2026, 3, 10, 20, 59)},
        {At(2026, 3, 10, 21), At(2026, 3, 11, 9)},
        {At(2026, 3, 10, 3), At(2026, 3, 10, 9)},
        {At(2026, 3, 10, 9), At(2026, 3, 10, 9)},
    };
    for (const auto& c : quiet) EXPECT_EQ(T::ApplyQuietHours(c.now, 9, 21), c.fire) << c.now.ToRoundTrip();
}

TEST(Notifications, PermissionFlow) {
    using Analytics::LocalNotificationStatus;
    // Builds the text in the form Events() returns. The doubled braces are fmt's escape for
    // literal ones around the JSON object.
    const auto status = [](LocalNotificationStatus s) {
        return "local_notifications_status " + fmt::format(R"({{"notification_status":{}}})", static_cast<int>(s));
    };
    {
        Scene scene(false);
        // Android asks for notification permission at run time only from API level 33, so level 32
        // is granted without a popup.
        scene.device.SetApiLevel(32);
        EXPECT_TRUE(scene.RequestPermission());
        EXPECT_TRUE(scene.manager->Enabled());
        EXPECT_TRUE(LocalStorage::GetBool(NotificationsManager::STATUS_KEY, false));
        EXPECT_EQ(scene.Events(), std::vector<std::string>{status(LocalNotificationStatus::AndroidAutoGranted)});
        scene.sink.ClearRecords();
        EXPECT_TRUE(scene.RequestPermission()); // already on: nothing to report
        EXPECT_TRUE(scene.Events().empty());
        EXPECT_EQ(scene.device.PermissionRequests(), 0);
    }
    {
        // An API level that cannot be read asks the player instead of assuming a grant.
        Scene scene(false);
        scene.device.SetApiLevel(std::nullopt);
        // The task is kept because it stays open until the player answers. Answer then completes
        // it directly, with no frame in between.
        auto task = scene.manager->RequestPermissionsAsync();
        EXPECT_FALSE(task.IsCompleted());
        EXPECT_EQ(scene.device.PermissionRequests(), 1);
        scene.device.Answer(NotificationPermissionResult::Granted);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_TRUE(task.GetResult());
        EXPECT_EQ(scene.Events(), std::vector<std::string>{status(LocalNotificationStatus::SystemPopupAllowed)});
    }
    {
        Scene scene(false);
        // The system permission is there although the stored flag is off, so the request succeeds
        // and reports a status of its own.
        scene.device.SetGranted(true);
        EXPECT_TRUE(scene.RequestPermission());
        EXPECT_EQ(scene.Events(), std::vector<std::string>{status(LocalNotificationStatus::AndroidAlreadyGranted)});
    }
    {
        Scene scene(false);
        auto task = scene.manager->RequestPermissionsAsync();
        scene.device.Answer(NotificationPermissionResult::DeniedDontAskAgain);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_FALSE(task.GetResult());
        // The defaults passed here and on the next line are the opposite of the expected values,
        // so a key that was never written fails the check.
        EXPECT_TRUE(LocalStorage::GetBool(NotificationsManager::DONT_ASK_AGAIN_KEY, false));
        EXPECT_FALSE(LocalStorage::GetBool(NotificationsManager::STATUS_KEY, true));
        // From now on it ends at once, without asking.
        EXPECT_FALSE(scene.RequestPermission());
        // Still the one popup of the first request; the second was refused from the stored flag.
        EXPECT_EQ(scene.device.PermissionRequests(), 1);
        EXPECT_EQ(scene.Events(), (std::vector<std::string>{status(LocalNotificationStatus::SystemPopupDenied),
                                                            status(LocalNotificationStatus::AndroidPermanentlyDenied)}));
    }
}

TEST(Notifications, TheFirstLevelLoadReportsHowTheGameWasOpened) {
    {
        Scene scene(false);
        // The notification is placed 90.7 minutes in the past and reported as 90, so the fraction
        // of a minute is dropped and not rounded.
        scene.device.SetOpened(
            Engine::OpenedNotification{1001, scene.clock.Now().UnixSeconds() - static_cast<std::int64_t>(90.7 * 60)});
        scene.runtime.Frame(0.02);
        EXPECT_TRUE(scene.Events().empty()) << "waits for a level load";
        EventBus<LevelLoadingEndEvent>::Raise();
        scene.runtime.Frame(0.02);
        EXPECT_EQ(
            scene.Events(),
            std::vector<std::string>{
                R"(pushNotificationStatus {"notificationClicked":true,"notificationID":"1001","timeSinceLastNotification":90,"missionID":"0"})"});
        EventBus<LevelLoadingEndEvent>::Raise();
        scene.runtime.Frame(0.02);
        EXPECT_EQ(scene.Events().size(), 1u) << "once per game scene";
    }
    {
        Scene scene(false);
        // With no opened notification, the stored fire times decide. The latest one already past
        // wins: 1002 at 10 minutes beats 1001 at 30, and 1003 is skipped because 13:00 has not
        // come yet.
        LocalStorage::SetDateTime("notification_1001_time", At(2026, 3, 10, 11, 30)); // 30 minutes ago
        LocalStorage::SetDateTime("notification_1002_time", At(2026, 3, 10, 11, 50)); // 10 minutes ago
        LocalStorage::SetDateTime("notification_1003_time", At(2026, 3, 10, 13));     // still ahead
        scene.runtime.Frame(0.02);
        EventBus<LevelLoadingEndEvent>::Raise();
        scene.runtime.Frame(0.02);
        EXPECT_EQ(
            scene.Events(),
            std::vector<std::string>{
                R"(pushNotificationStatus {"notificationClicked":false,"notificationID":"1002","timeSinceLastNotification":10,"missionID":"0"})"});
    }
    {
        // With neither an opened notification nor stored times, the event is still sent, with -1
        // for both the id and the elapsed time.
        Scene scene(false);
        scene.runtime.Frame(0.02);
        EventBus<LevelLoadingEndEvent>::Raise();
        scene.runtime.Frame(0.02);
        EXPECT_EQ(
            scene.Events(),
            std::vector<std::string>{
                R"(pushNotificationStatus {"notificationClicked":false,"notificationID":"-1","timeSinceLastNotification":-1,"missionID":"0"})"});
    }
}

} // namespace
