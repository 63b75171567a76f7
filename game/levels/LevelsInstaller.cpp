/*
 * Registers the level services with the container, each as a single instance: downloads, the
 * attempt tracker, the core run counter with its storage, and the level progress. Apart from the
 * storage they are made by factories, which resolve what they need when the container calls them
 * and not during the install. The event levels manager feeds both the core run counter and the
 * progress service, and comes from the game scene's own registrations.
 */
#include "game/levels/LevelsInstaller.h"

#include "engine/assets/AssetLoader.h"
#include "engine/core/GameObject.h"
#include "engine/di/ContainerBuilder.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/levels/LevelDownloadPopup.h"
#include "game/levels/LevelProgressService.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/CoreRunCounter.h"
#include "game/shell/counters/PlayerProvider.h"

namespace Frostmere::Runtime::Features::Levels {

void LevelsInstaller::Install(Engine::ContainerBuilder& builder) {
    using Engine::Lifetime;
    builder.RegisterInstance(_environment);
    // Level scene components (the theme scenery) load through it.
    builder.RegisterInstance(_environment.assets);
    // The factory captures the installer and reads its config and environment when it runs, so the
    // installer must live until the service is built. The popup is resolved inside the factory's
    // body, so Needs states that dependency openly.
    builder
        .Register<Downloading::LevelDownloadService>(Lifetime::Single,
                                                     [this](Engine::Container& c) {
                                                         // Optional: downloads are reported when analytics is in the game.
                                                         return std::make_unique<Downloading::LevelDownloadService>(
                                                             _levelDownloadConfig, c.TryResolve<Analytics::IAnalyticsProvider>(),
                                                             _environment.assets, _environment.scheduler,
                                                             c.Resolve<Downloading::LevelDownloadPopup>());
                                                     })
        .As<Downloading::ILevelDownloadService, Engine::IInitializable>()
        .Needs<Downloading::LevelDownloadPopup>();
    // The progression tracker resolved here is the levels manager under another interface,
    // registered through the core services row.
    builder
        .Register<AttemptTracker>(
            Lifetime::Single,
            [](Engine::Container& c) { return std::make_unique<AttemptTracker>(c.Resolve<ILevelsProgressionTracker>()); })
        .AsSelf()
        .As<IAttemptTracker, Engine::IStartable, Engine::IDisposable>();
    // The counter sees its storage only through the interface, so another store can take this
    // place without a change to the counter.
    builder.Register<CoreRunCounterLocalStorage>(Lifetime::Single).As<ICoreRunCounterStorage>();
    builder
        .Register<CoreRunCounter>(Lifetime::Single,
                                  [](Engine::Container& c) {
                                      // Resolved once, but asked anew at each call of the inner
                                      // lambda, so an event that starts or ends after the counter
                                      // was built is noticed.
                                      auto& events = c.Resolve<ITimeLimitedEventLevelsManager>();
                                      return std::make_unique<CoreRunCounter>(c.Resolve<ICoreRunCounterStorage>(),
                                                                              [&events] { return events.IsEventActive(); });
                                  })
        .AsSelf()
        .As<ICoreRunCounter, Engine::IStartable, Engine::IDisposable>()
        .Needs<ITimeLimitedEventLevelsManager>();
    builder
        .Register<LevelProgressService>(Lifetime::Single,
                                        [](Engine::Container& c) {
                                            LevelProgressService::RiderZ riderZ;
                                            // The rider is looked up at each call, so one that
                                            // appears late or goes away is handled. The lambda
                                            // keeps a reference to the container, which must
                                            // outlive the progress service.
                                            riderZ = [&c]() -> std::optional<float> {
                                                // Optional: no rider, no distance to measure.
                                                auto* provider = c.TryResolve<IPlayerProvider>();
                                                auto* rider = provider ? provider->Player().Get() : nullptr;
                                                if (!rider) return std::nullopt;
                                                // Only z is measured. The levels manager sets the
                                                // progress up with the slingshot's z as the start,
                                                // so both lie on the same axis.
                                                return rider->GetTransform().Position().z;
                                            };
                                            return std::make_unique<LevelProgressService>(
                                                std::move(riderZ), c.Resolve<ITimeLimitedEventLevelsManager>());
                                        })
        .AsSelf()
        .As<ILevelProgressService, Engine::IInitializable, Engine::ITickable, Engine::IDisposable>()
        .Needs<ITimeLimitedEventLevelsManager>();
}

} // namespace Frostmere::Runtime::Features::Levels
