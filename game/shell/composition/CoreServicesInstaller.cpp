#include "game/shell/composition/CoreServicesInstaller.h"

#include "engine/di/ContainerBuilder.h"
#include "game/shell/clocks/DailyResetClock.h"
#include "game/shell/clocks/ServerTimeProvider.h"
#include "game/shell/clocks/SystemTimeProvider.h"
#include "game/shell/clocks/TimeProviderCheatOffset.h"
#include "game/shell/timers/TimerService.h"
#include "game/levels/LevelsManager.h"

namespace Frostmere {

void TimeProvidersInstaller::Install(Engine::ContainerBuilder& builder) {
    using Engine::Lifetime;
    builder.Register<TimeProviderCheatOffset>(Lifetime::Single).AsSelf();
    // Every consumer gets its own fetcher.
    builder
        .Register<DefaultServerTimeFetcher>(Lifetime::Transient,
                                            [this](Engine::Container&) {
                                                return std::make_unique<DefaultServerTimeFetcher>(_http, _settings);
                                            })
        .As<IServerTimeFetcher>();
    builder
        .Register<SystemTimeProvider>(Lifetime::Single,
                                      [](Engine::Container& c) {
                                          return std::make_unique<SystemTimeProvider>(c.Resolve<TimeProviderCheatOffset>());
                                      })
        .As<ITimeProvider>();
    // Not under ITimeProvider, although it is one: that key means the device clock.
    builder
        .Register<ServerTimeProvider>(Lifetime::Single,
                                      [](Engine::Container& c) {
                                          return std::make_unique<ServerTimeProvider>(
                                              c.Resolve<IServerTimeFetcher>(), c.Resolve<TimeProviderCheatOffset>());
                                      })
        .AsSelf()
        .As<IServerTimeProvider, Engine::IInitializable, Engine::IDisposable>();
}

void CoreServicesInstaller::Install(Engine::ContainerBuilder& builder) {
    using Engine::Lifetime;
    _timeProviders.Install(builder);
    builder.Register<DailyResetClock>(Lifetime::Single).As<IDailyResetClock>();
    builder.Register<TimerService>(Lifetime::Single).As<ITimerService>();
    // Needs the levels installer's services (its slot comes first).
    builder.Register<Runtime::Features::Levels::LevelsManager>(Lifetime::Single)
        .As<Runtime::Features::Levels::ILevelsManager, ILevelsProgressionTracker, Engine::IInitializable,
            Engine::IDisposable>();
}

} // namespace Frostmere
