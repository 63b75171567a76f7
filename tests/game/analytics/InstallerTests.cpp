/*
 * Builds the analytics feature through the dependency container, as a scene does, and checks both
 * its start and its end. Building the container must by itself bring the facade to the ready
 * state, publish it in live and subscribe it to the bus. Disposing the container must undo this,
 * which the test proves by raising the same popup event again and finding the sink empty.
 */
#include "AnalyticsTestSupport.h"

#include "engine/di/ContainerBuilder.h"
#include "game/analytics/AnalyticsInstaller.h"
#include "game/analytics/GameplayVirtualCurrencyAnalyticsBatcher.h"
#include "game/analytics/RunsCustomSegmentAnalyticsService.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/ShellEvents.h"

#include <gtest/gtest.h>

namespace {

using namespace AnalyticsTest;

TEST(AnalyticsInstaller, ComposesTheFeatureAndTearsItDown) {
    ShellTest::TempStorage storage;
    // Sink, fakes and live are declared outside the inner block, so they outlive the container
    // that refers to them and can be examined after it is gone.
    Engine::AnalyticsSink sink;
    FakeRun run;
    FakeScore score;
    run.current.OverallLevelIndex = 2;
    LiveAnalytics live;
    {
        Engine::ContainerBuilder builder;
        AnalyticsInstaller installer(sink, {}, &live);
        builder.Install(installer);
        // Neighbours registered later in the scene are still seen when the scope builds.
        builder.RegisterInstance(run).As<IRunAnalyticsSource>();
        builder.RegisterInstance(score).As<ILevelScoreSource>();
        auto container = builder.Build();

        EXPECT_TRUE(container->Resolve<IGameAnalytics>().IsReady());
        // Compares addresses: live must point to the container's own facade, not to a second
        // instance.
        EXPECT_EQ(live.current, &container->Resolve<IGameAnalytics>());
        // The 2 was set on the fake run before the build, so the provider got its run descriptor
        // from the source registered after the installer.
        EXPECT_EQ(container->Resolve<IAnalyticsProvider>().ActualRunInfo()->OverallLevelIndex, 2);
        EXPECT_NE(container->TryResolve<GameplayVirtualCurrencyAnalyticsBatcher>(), nullptr);
        EXPECT_NE(container->TryResolve<RunsCustomSegmentAnalyticsService>(), nullptr);

        // Clears what start-up recorded, so the count of two below covers just the raised events.
        sink.ClearRecords();
        EventBus<PopupShownEvent>::Raise(PopupShownEvent("FreeChest", "button_click"));
        EventBus<BoosterActivatedEvent>::Raise(BoosterActivatedEvent("rocket", "free"));
        ASSERT_EQ(sink.Records().size(), 2u);
        EXPECT_EQ(
            Engine::AnalyticsSink::ToLine(sink.Records()[0]),
            R"({"type":"event","name":"pop_up_shown","params":{"pop_up_name":"FreeChest","pop_up_reason":"button_click"}})");
        EXPECT_EQ(Engine::AnalyticsSink::ToLine(sink.Records()[1]),
                  R"({"type":"event","name":"booster_activated","params":{"booster_name":"rocket","booster_reason":"free"}})");
        container->Dispose();
    }
    // The scene is gone: its listeners are off the bus and the facade is not ready any more.
    EXPECT_FALSE(live.IsReady());
    sink.ClearRecords();
    EventBus<PopupShownEvent>::Raise(PopupShownEvent("FreeChest", "button_click"));
    EXPECT_TRUE(sink.Records().empty());
}

} // namespace
