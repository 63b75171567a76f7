#include "app/GameFeatures.h"

#include "engine/core/Runtime.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/DesktopNotificationService.h"
#include "engine/services/DesktopNotifier.h"
#include "game/analytics/AnalyticsApplicationEvents.h"
#include "game/analytics/AnalyticsInstaller.h"
#include "game/analytics/AppLoadingAnalytics.h"
#include "game/analytics/AssetCatalogAnalytics.h"
#include "game/analytics/SdkAnalyticsProvider.h"
#include "game/notifications/DailyNotificationsScheduler.h"
#include "game/notifications/GiftsNotificationScheduler.h"
#include "game/notifications/NotificationsManager.h"
#include "game/notifications/TicketsNotificationsScheduler.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/RestorableCurrency.h"

namespace App {

using namespace Frostmere;

GameFeatures::GameFeatures(Engine::Runtime& runtime, LaunchContext& context) { AddAnalytics(runtime, context); }

GameFeatures::~GameFeatures() = default;

void GameFeatures::AddAnalytics(Engine::Runtime& runtime, LaunchContext& context) {
    _analyticsSink = std::make_unique<Engine::AnalyticsSink>(context.paths.logs, context.paths.data / "analytics_installation_id");
    _analyticsSink->SetKeepRecords(false);
    _startupProvider = std::make_unique<Analytics::SdkAnalyticsProvider>(*_analyticsSink);
    _appLoading = std::make_unique<Analytics::AppLoadingAnalytics>(
        *_startupProvider, [&runtime] { return static_cast<float>(runtime.GetTime().RealSeconds()); });
    _catalog = std::make_unique<Analytics::AssetCatalogAnalytics>(*_startupProvider);
    context.appLoadingAnalytics = _appLoading.get();
    context.catalogAnalytics = _catalog.get();

    auto& notifications = runtime.AddSystem<Engine::DesktopNotificationService>(
        context.paths.data, std::make_shared<Engine::DesktopNotifier>());

    Engine::IAnalyticsSink* sink = _analyticsSink.get();
    context.gameScene.push_back([sink, &notifications, &context](GameSceneBuilder& b) {
        auto& scope = b.Scope();
        Analytics::SdkAnalyticsProvider::Options options;
        options.batchMode = context.headless;
        scope.SetInstaller(FeatureInstaller::Analytics, std::make_unique<Analytics::AnalyticsInstaller>(*sink, options));
        scope.AddSharedInstance([&notifications](Engine::ContainerBuilder& c) {
            c.RegisterInstance(notifications).As<Engine::INotificationService>();
        });
        auto& o = b.CreateRoot("Notifications");
        auto& manager = o.AddComponent<Notifications::NotificationsManager>();
        auto& daily = o.AddComponent<Notifications::DailyNotificationsScheduler>();
        auto& gift = o.AddComponent<Notifications::GiftsNotificationScheduler>();
        auto& tickets = o.AddComponent<Notifications::TicketsNotificationsScheduler>();
        if (context.currencies)
            tickets._tickets = dynamic_cast<RestorableCurrency*>(&context.currencies->Lookup().Tickets());
        o.AddComponent<Analytics::AnalyticsApplicationEvents>();
        // This order is the scheduling order of 1001, 1002 and 1003.
        scope.AddSceneComponent([&manager, &daily, &gift, &tickets](Engine::ContainerBuilder& c) {
            c.RegisterInstance(manager).AsSelf();
            c.RegisterInstance(daily).AsSelf();
            c.RegisterInstance(gift).AsSelf();
            c.RegisterInstance(tickets).AsSelf();
        });
    });
}

} // namespace App
