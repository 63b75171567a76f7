/*
 * Puts local notifications into the process and into the game scene. Prepare makes sure the
 * runtime holds one notification service, and AddToGameScene then looks that service up, so
 * Prepare has to run first for the scene to find it. The scene gets a single root object that
 * carries the manager and the three schedulers, and the container hands out those same components.
 */
#include "game/notifications/NotificationsFeature.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/services/DesktopNotificationService.h"
#include "engine/services/DesktopNotifier.h"
#include "game/notifications/DailyNotificationsScheduler.h"
#include "game/notifications/GiftsNotificationScheduler.h"
#include "game/notifications/NotificationsManager.h"
#include "game/notifications/TicketsNotificationsScheduler.h"
#include "game/shell/composition/GameLauncher.h"

namespace Frostmere::Notifications {

void NotificationsFeature::Prepare(Engine::Runtime& runtime, LaunchContext& context) {
    // An existing service is kept, so a second call adds no duplicate.
    if (!runtime.GetSystem<Engine::DesktopNotificationService>())
        runtime.AddSystem<Engine::DesktopNotificationService>(context.paths.data, std::make_shared<Engine::DesktopNotifier>());
}

void NotificationsFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    auto* service = builder.Scene().GetRuntime().GetSystem<Engine::DesktopNotificationService>();
    builder.Scope().AddSharedInstance([service](Engine::ContainerBuilder& c) {
        // The container points at the runtime's own service. When the lookup gave null, nothing is
        // registered under the interface.
        if (service) c.RegisterInstance(*service).As<Engine::INotificationService>();
    });
    auto& o = builder.CreateRoot("Notifications");
    auto& manager = o.AddComponent<NotificationsManager>();
    auto& daily = o.AddComponent<DailyNotificationsScheduler>();
    auto& gift = o.AddComponent<GiftsNotificationScheduler>();
    auto& tickets = o.AddComponent<TicketsNotificationsScheduler>();
    // This order is the scheduling order of 1001, 1002 and 1003.
    builder.Scope().AddSceneComponent([&manager, &daily, &gift, &tickets](Engine::ContainerBuilder& c) {
        c.RegisterInstance(manager).AsSelf();
        c.RegisterInstance(daily).AsSelf();
        c.RegisterInstance(gift).AsSelf();
        c.RegisterInstance(tickets).AsSelf();
    });
}

} // namespace Frostmere::Notifications
