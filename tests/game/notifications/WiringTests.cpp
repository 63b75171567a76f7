// The wiring the game scene uses for analytics and notifications, end to end through the root
// scope: the installer in its slot, the notification service as a shared instance, and the
// notification components as scene components.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/NotificationRecorder.h"
#include "game/analytics/AnalyticsApplicationEvents.h"
#include "game/analytics/AnalyticsInstaller.h"
#include "game/analytics/GameAnalyticsService.h"
#include "game/notifications/DailyNotificationsScheduler.h"
#include "game/notifications/GiftsNotificationScheduler.h"
#include "game/notifications/NotificationsManager.h"
#include "game/notifications/TicketsNotificationsScheduler.h"
#include "game/shell/composition/CoreServicesInstaller.h"
#include "game/shell/composition/GameLauncher.h"
#include "engine/net/HttpClient.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/storage/LocalStorage.h"

#include "game/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace Frostmere;

// Stands in for the game manager, which the run feature registers.
struct GameManagerStandIn final : Analytics::IRunAnalyticsSource {
    RunInfo GetRunInfo(float) override { return RunInfo{}; }
    bool IsEventRun(const RunInfo&) const override { return false; }
    // Turns the zero-based level index into an id counted from one, so index 0 gives 1.
    std::int32_t MissionID(const RunInfo& info) const override { return info.OverallLevelIndex + 1; }
    std::string MissionType(const RunInfo&) const override { return "regular"; }
    std::string MissionName(const RunInfo&) const override { return "1"; }
    std::string CurrentRunId() const override { return "id"; }
    std::int32_t CurrentRunNumber() const override { return 1; }
    void SaveMiniLevel(std::int32_t) override {}
};

TEST(AnalyticsWiring, TheGameSceneComposesAnalyticsAndNotifications) {
    ShellTest::TempStorage storage;
    // Written before the manager is created. Switched off, it would send nothing on focus loss and
    // the id check below would fail.
    LocalStorage::SetBool(Notifications::NotificationsManager::STATUS_KEY, true);
    Engine::Runtime runtime;
    Engine::AnalyticsSink sink;
    Engine::NotificationRecorder device;
    GameManagerStandIn gameManager;
    ShellTest::TestTimers timers;
    // The tickets must be below their capacity of 5 for 1003 to be due, since a full currency
    // schedules nothing.
    RestorableCurrency tickets(*timers, "_sledpass", "Tickets", 1, [] { return 5; }, [] { return 600; }, [] { return 1; });

    Engine::HttpClient http;
    Engine::Scene& scene = runtime.Scenes().CreateScene("Game");
    Engine::GameObject& root = scene.CreateObject("SceneLifetimeScope");
    // The scope stays inactive while its installers, instances and components are added, and is
    // activated only when the set is complete.
    root.SetActive(false);
    auto& scope = root.AddComponent<SceneLifetimeScope>();
    // The callbacks capture local objects by reference, and the container is given those existing
    // objects, so they have to live until the scene is unloaded at the end of the test.
    scope.AddSharedInstance([&](Engine::ContainerBuilder& b) {
        b.RegisterInstance(gameManager).As<Analytics::IRunAnalyticsSource>();
        b.RegisterInstance(tickets).AsSelf();
    });
    CoreServicesInstaller core(http, ServerTimeSettings{});
    GameSceneBuilder builder(scene, scope, core);

    // What the app contributes to the game scene.
    Analytics::LiveAnalytics live;
    // The installer receives the address of live, so live must outlast the scope. The checks on
    // IsReady follow it through start and teardown.
    scope.SetInstaller(FeatureInstaller::Analytics,
                       std::make_unique<Analytics::AnalyticsInstaller>(sink, Analytics::SdkAnalyticsProvider::Options{}, &live));
    // Registered under the interface, so the manager receives the recorder without knowing its
    // concrete type.
    scope.AddSharedInstance([&](Engine::ContainerBuilder& b) { b.RegisterInstance(device).As<Engine::INotificationService>(); });
    Engine::GameObject& object = builder.CreateRoot("Notifications");
    auto& manager = object.AddComponent<Notifications::NotificationsManager>();
    auto& daily = object.AddComponent<Notifications::DailyNotificationsScheduler>();
    auto& gift = object.AddComponent<Notifications::GiftsNotificationScheduler>();
    auto& ticketsSource = object.AddComponent<Notifications::TicketsNotificationsScheduler>();
    object.AddComponent<Analytics::AnalyticsApplicationEvents>();
    scope.AddSceneComponent([&](Engine::ContainerBuilder& b) {
        // Registered in this order, the sources are injected (and so scheduled) in id order.
        b.RegisterInstance(manager).AsSelf();
        b.RegisterInstance(daily).AsSelf();
        b.RegisterInstance(gift).AsSelf();
        b.RegisterInstance(ticketsSource).AsSelf();
    });

    // The order is needed: the scope is activated with everything registered, then the other roots
    // are woken, and the frame lets the components start before anything is checked.
    root.SetActive(true);
    builder.WakeRoots();
    runtime.Frame(0.02);

    EXPECT_TRUE(live.IsReady());
    EXPECT_EQ(manager.Schedulers().size(), 3u);
    // Any time ahead will do; a gift that is ready now would leave 1002 out.
    gift.SetGiftReadyTime(60);
    // Drops the calls made during start-up, so that only those caused by losing focus are
    // compared.
    device.Clear();
    runtime.SetFocus(false);
    std::vector<int> sent;
    // Takes the id of every call without filtering by kind, so an extra call of another kind would
    // break the comparison too.
    for (const auto& c : device.Calls()) sent.push_back(c.id);
    EXPECT_EQ(sent, (std::vector<int>{1001, 1002, 1003}));

    // Unloading ends the scope while the sink, device and currency still exist. The frame after it
    // gives the teardown time to finish before live is checked.
    runtime.Scenes().UnloadScene(scene);
    runtime.Frame(0.02);
    EXPECT_FALSE(live.IsReady());
}

} // namespace
