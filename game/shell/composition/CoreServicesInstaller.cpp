/*
 * Registers the clock, counter and timer services of the game scene in a container builder. The
 * constructor only stores registration functions in a table indexed by row; nothing reaches the
 * builder until Install, which writes the clocks first and then the rows in enum order. Features
 * can fill or replace rows between the two without changing that order. The factories run later
 * still, when a service is resolved, so a service may depend on one from a later row.
 */
#include "game/shell/composition/CoreServicesInstaller.h"

#include "engine/di/ContainerBuilder.h"
#include "game/shell/clocks/DailyResetClock.h"
#include "game/shell/clocks/DeviceServerTime.h"
#include "game/shell/clocks/ServerTimeProvider.h"
#include "game/shell/clocks/SystemTimeProvider.h"
#include "game/shell/clocks/TimeProviderCheatOffset.h"
#include "game/shell/clocks/TrustedTime.h"
#include "game/shell/counters/AppLifecycleService.h"
#include "game/shell/counters/CoreRunCounter.h"
#include "game/shell/counters/DailyCoreRunsService.h"
#include "game/shell/counters/LastSessionDateLocalStorage.h"
#include "game/shell/counters/LastSessionDateService.h"
#include "game/shell/counters/LevelSessionTracker.h"
#include "game/shell/counters/PlaytimeService.h"
#include "game/shell/timers/TimerService.h"
#include "game/shell/timers/TimersManager.h"

#include "engine/core/Time.h"

namespace Frostmere {

// The fetcher's factory captures this installer and reads its HTTP client and settings on each
// resolve, so the installer has to live as long as the container can be asked for a fetcher.
void TimeProvidersInstaller::Install(Engine::ContainerBuilder& builder) {
    using Engine::Lifetime;
    // The two providers below resolve this one instance, so an offset set on it reaches the device
    // clock and the server clock alike.
    builder.Register<TimeProviderCheatOffset>(Lifetime::Single).AsSelf();
    // Every consumer gets its own fetcher.
    builder
        .Register<DefaultServerTimeFetcher>(
            Lifetime::Transient,
            [this](Engine::Container&) { return std::make_unique<DefaultServerTimeFetcher>(_http, _settings); })
        .As<IServerTimeFetcher>();
    builder
        .Register<SystemTimeProvider>(
            Lifetime::Single,
            [](Engine::Container& c) { return std::make_unique<SystemTimeProvider>(c.Resolve<TimeProviderCheatOffset>()); })
        .As<ITimeProvider>();
    // Not under ITimeProvider, although it is one: that key means the device clock.
    builder
        .Register<ServerTimeProvider>(Lifetime::Single,
                                      [](Engine::Container& c) {
                                          auto provider = std::make_unique<ServerTimeProvider>(
                                              c.Resolve<IServerTimeFetcher>(), c.Resolve<TimeProviderCheatOffset>());
                                          // Set before the provider is handed out, so the hook is
                                          // in place by the time the container initializes it.
                                          // TrustedTime is static, so the lambda needs no capture.
                                          provider->SetOnAnswer([](std::int64_t epoch) { TrustedTime::AdoptServerTime(epoch); });
                                          return provider;
                                      })
        .AsSelf()
        .As<IServerTimeProvider, Engine::IInitializable, Engine::IDisposable>();
    // clang-format off
    builder
        .Register<DeviceServerTime>(Lifetime::Single,
                                    [](Engine::Container& c) { return std::make_unique<DeviceServerTime>(c.Resolve<ITimeProvider>()); })
        .AsSelf();
    // clang-format on
}

CoreServicesInstaller::CoreServicesInstaller(Engine::HttpClient& http, ServerTimeSettings settings)
    : _timeProviders(http, std::move(settings)) {
    using Engine::Lifetime;
    using Row = CoreServiceRow;
    SetRow(Row::AppLifecycleService, [](Engine::ContainerBuilder& b) {
        b.Register<AppLifecycleService>(Lifetime::Single).As<IAppLifecycleProvider, Engine::IStartable>();
    });
    // Registered as itself too, because ApplicationEventsRelay resolves the concrete class, not
    // the interface.
    SetRow(Row::PlaytimeService, [](Engine::ContainerBuilder& b) {
        // clang-format off
        b.Register<PlaytimeService>(Lifetime::Single,
                                    [](Engine::Container& c) {
                                        return std::make_unique<PlaytimeService>(c.Resolve<Engine::Time>());
                                    })
            .AsSelf()
            .As<IPlaytimeService, Engine::IStartable, Engine::ITickable, Engine::IDisposable>();
        // clang-format on
    });
    SetRow(Row::DailyResetClock,
           [](Engine::ContainerBuilder& b) { b.Register<DailyResetClock>(Lifetime::Single).As<IDailyResetClock>(); });
    SetRow(Row::LevelSessionTracker, [](Engine::ContainerBuilder& b) {
        // clang-format off
        b.Register<LevelSessionTracker>(Lifetime::Single,
                                        [](Engine::Container& c) {
                                            // No row set in this constructor registers
                                            // ILevelsProgressionTracker, so another registration
                                            // must supply it before this service is resolved.
                                            return std::make_unique<LevelSessionTracker>(
                                                c.Resolve<ILevelsProgressionTracker>());
                                        })
            .As<ILevelSessionTracker, Engine::IStartable>();
        // clang-format on
    });
    SetRow(Row::LastSessionDateLocalStorage, [](Engine::ContainerBuilder& b) {
        b.Register<LastSessionDateLocalStorage>(Lifetime::Single).As<ILastSessionDateStorage>();
    });
    // Without a time server the previous session's day is the device's, or it would never be known.
    SetRow(Row::LastSessionDateService, [hasServer = _timeProviders.HasTimeServer()](Engine::ContainerBuilder& b) {
        // clang-format off
        b.Register<LastSessionDateService>(Lifetime::Single,
                                           [hasServer](Engine::Container& c) {
                                               // The choice is fixed when the installer is
                                               // constructed: an empty address makes hasServer
                                               // false and the service gets DeviceServerTime, built
                                               // on the ITimeProvider clock. That class is
                                               // registered only as itself, so it does not compete
                                               // for the IServerTimeProvider key.
                                               IServerTimeProvider& time = hasServer ? c.Resolve<IServerTimeProvider>()
                                                                                     : static_cast<IServerTimeProvider&>(c.Resolve<DeviceServerTime>());
                                               return std::make_unique<LastSessionDateService>(time, c.Resolve<ILastSessionDateStorage>());
                                           })
            .As<ILastSessionDateProvider, Engine::IStartable, Engine::IDisposable>();
        // clang-format on
    });
    SetRow(Row::DailyCoreRunsLocalStorage, [](Engine::ContainerBuilder& b) {
        b.Register<DailyCoreRunsLocalStorage>(Lifetime::Single).As<IDailyCoreRunsStorage>();
    });
    SetRow(Row::DailyCoreRunsService, [](Engine::ContainerBuilder& b) {
        // clang-format off
        b.Register<DailyCoreRunsService>(Lifetime::Single,
                                         [](Engine::Container& c) {
                                             // Takes the ITimeProvider clock even when a time
                                             // server is set. ICoreRunCounter has to be registered
                                             // outside this constructor.
                                             return std::make_unique<DailyCoreRunsService>(
                                                 c.Resolve<ICoreRunCounter>(), c.Resolve<ITimeProvider>(),
                                                 c.Resolve<IDailyCoreRunsStorage>());
                                         })
            .As<IDailyCoreRunsProvider, Engine::IStartable, Engine::IDisposable>();
        // clang-format on
    });
    // GameLauncher shares the TimersManager with the container, so these are the timers the
    // currencies count down on.
    SetRow(Row::TimerService, [](Engine::ContainerBuilder& b) {
        // clang-format off
        b.Register<TimerService>(Lifetime::Single,
                                 [](Engine::Container& c) { return std::make_unique<TimerService>(c.Resolve<TimersManager>()); })
            .As<ITimerService>();
        // clang-format on
    });
}

// A second call for the same row replaces the first. The row is the index, so it must be a real
// one: Count, at 20, is the table's size and one past its end.
void CoreServicesInstaller::SetRow(CoreServiceRow row, Registration registration) {
    _rows[static_cast<std::size_t>(row)] = std::move(registration);
}

void CoreServicesInstaller::Install(Engine::ContainerBuilder& builder) {
    _timeProviders.Install(builder);
    // Rows that nobody filled hold an empty function and are skipped, as are the four clock rows
    // unless a feature sets them. LastSessionDateLocalStorage has index 9 and
    // LastSessionDateService 10, so the storage is registered first in whatever order the rows
    // were set.
    for (auto& row : _rows)
        if (row) row(builder);
}

} // namespace Frostmere
