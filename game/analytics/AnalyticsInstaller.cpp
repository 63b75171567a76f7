/*
 * Registers the scene's analytics services as single instances and wires each to what it reads.
 * The provider wraps the SDK sink, and the facade, the custom segment and the batcher are built
 * from factories that resolve what they need from the container. The facade alone gets a deferred
 * callback for its neighbours, which breaks the circle with features that themselves need the
 * facade. A neighbour that isn't registered leaves a null pointer in the context, and one warning
 * lists all that are absent.
 */
#include "game/analytics/AnalyticsInstaller.h"

#include "engine/core/Log.h"
#include "engine/di/ContainerBuilder.h"
#include "game/analytics/BoosterAnalyticsService.h"
#include "game/analytics/GameAnalyticsService.h"
#include "game/analytics/GameplayVirtualCurrencyAnalyticsBatcher.h"
#include "game/analytics/PopupsAnalyticsService.h"
#include "game/analytics/RunsCustomSegmentAnalyticsService.h"

#include <string>

namespace Frostmere::Analytics {
namespace {

// Resolves T or returns null, and appends the name of an absent one to the list. With the run and
// the economy absent, the list grows from "run" to "run, economy"; the separator is added only
// when something is already there.
template <typename T>
T* Optional(Engine::Container& container, const char* name, std::string& missing) {
    T* found = container.TryResolve<T>();
    if (!found) missing += missing.empty() ? name : std::string(", ") + name;
    return found;
}

} // namespace

void AnalyticsInstaller::Install(Engine::ContainerBuilder& builder) {
    using Engine::Lifetime;
    // Local copies let the factories capture these values instead of the installer, so they don't
    // depend on it still existing when the container calls them. The sink itself is captured by
    // reference and has to outlive the scope.
    Engine::IAnalyticsSink& sdk = _sdk;
    const SdkAnalyticsProvider::Options options = _options;
    LiveAnalytics* live = _live;

    builder
        .Register<SdkAnalyticsProvider>(
            Lifetime::Single,
            [&sdk, options](Engine::Container&) { return std::make_unique<SdkAnalyticsProvider>(sdk, options); })
        .As<IAnalyticsProvider>();

    // One instance serves the concrete type, the features' interface and the lifecycle interfaces,
    // so the object that is initialised is the same one that the features report to.
    builder
        .Register<GameAnalyticsService>(Lifetime::Single,
                                        [&sdk, live](Engine::Container& c) {
                                            // The sources are read at the facade's initialise step: several
                                            // of them (the run, the event pass) report through the facade.
                                            auto neighbours = [&c](AnalyticsContext& context) {
                                                // Runs when the callback is invoked, not when the
                                                // facade is constructed. The callback holds the
                                                // container by reference, so it must be called while
                                                // that container is alive.
                                                std::string missing;
                                                context.run = Optional<IRunAnalyticsSource>(c, "run", missing);
                                                context.score = Optional<ILevelScoreSource>(c, "level score", missing);
                                                context.currencies = Optional<Currencies>(c, "currencies", missing);
                                                context.economy = Optional<IEconomyAnalyticsSource>(c, "economy", missing);
                                                context.eventPass = Optional<IEventPassAnalyticsSource>(c, "event pass", missing);
                                                if (!missing.empty())
                                                    Engine::Log::Warning("[GameAnalyticsService] Not in this scene: {}; "
                                                                         "their parameters read as zeros",
                                                                         missing);
                                            };
                                            // The context starts with only the provider and the
                                            // SDK; the other pointers stay null until the callback
                                            // fills them. Code that reads them earlier gets the
                                            // zero defaults.
                                            return std::make_unique<GameAnalyticsService>(
                                                AnalyticsContext{c.Resolve<IAnalyticsProvider>(), &sdk}, live,
                                                std::move(neighbours));
                                        })
        .AsSelf()
        .As<IGameAnalytics, Engine::IInitializable, Engine::IDisposable>();

    // AsSelf is needed because the application events component resolves this concrete class to
    // pass on focus changes.
    builder
        .Register<RunsCustomSegmentAnalyticsService>(Lifetime::Single,
                                                     [](Engine::Container& c) {
                                                         // Optional: the daily core runs come with the core services.
                                                         return std::make_unique<RunsCustomSegmentAnalyticsService>(
                                                             c.Resolve<IAnalyticsProvider>(),
                                                             c.TryResolve<IDailyCoreRunsProvider>());
                                                     })
        .AsSelf()
        .As<Engine::IStartable, Engine::IDisposable>();

    // Without a factory, the container builds the service from its declared dependencies, as with
    // the Inject list of the booster service.
    builder.Register<PopupsAnalyticsService>(Lifetime::Single).AsSelf().As<Engine::IInitializable, Engine::IDisposable>();
    builder.Register<BoosterAnalyticsService>(Lifetime::Single).AsSelf().As<Engine::IInitializable, Engine::IDisposable>();
    // Depends on the facade interface rather than the provider, and is also registered as
    // tickable, unlike the other services here.
    builder
        .Register<GameplayVirtualCurrencyAnalyticsBatcher>(Lifetime::Single,
                                                           [](Engine::Container& c) {
                                                               return std::make_unique<GameplayVirtualCurrencyAnalyticsBatcher>(
                                                                   c.Resolve<IGameAnalytics>());
                                                           })
        .AsSelf()
        .As<Engine::IInitializable, Engine::ITickable, Engine::IDisposable>();
}

} // namespace Frostmere::Analytics
