// The festival's panel on the event hill's menu, as built for the game: shown only on the hill
// while the pass runs, the run's points flown in and counted up on the way back to the menu, the
// markers by state, and the completion popup once; drawn to a screenshot beside the test binary.
#include "FestivalTestSupport.h"
#include "tests/game/ui/ScreenFixture.h"

#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/liveops/festival/ui/FestivalViews.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"
#include "tests/game/analytics/QuietAnalytics.h"

namespace {

using namespace FestivalTest;
using EventPass::UI::FarmFestMainWidget;
using EventPass::UI::FarmFestMiniMilestoneWidget;

// Flights the test lands icon by icon.
struct Flights final : Rewards::IRewardFlights {
    // The options hold the callbacks, kept so that a test can land the icons later.
    struct Launch {
        int icons = 0;
        Rewards::FlightOptions options;
    };
    std::vector<Launch> launches;
    // Records the flight and finishes at once. The counter moves when a test runs the saved
    // callbacks, not when this task ends.
    Engine::Task<void> LaunchFlightAsync(const Engine::Sprite*, const Engine::RectTransform&, const Engine::RectTransform&,
                                         int icons, Rewards::FlightOptions options, Engine::CancellationToken) override {
        launches.push_back({icons, std::move(options)});
        co_return;
    }
    // Not recorded, so the launches hold just the flights that go to a target.
    Engine::Task<void> LaunchFlyUpFadeAsync(const Engine::Sprite*, const Engine::RectTransform&, int, Rewards::FlightOptions,
                                            Engine::CancellationToken) override {
        co_return;
    }
    // Lands the latest flight in order: one callback per icon, then the final one. Needs at least
    // one launch, since it takes the last entry without checking.
    void LandAll() {
        auto& last = launches.back();
        for (int i = 0; i < last.icons; ++i) last.options.callbackPerObject();
        last.options.finalCallback();
    }
};

// The event level is switched by hand: the panel only shows while one is played.
struct EventLevels final : Levels::ITimeLimitedEventLevelsManager {
    std::string key;
    bool active = false;
    const std::string& CurrentEventRunKey() const override { return key; }
    void LoadEventLevel(const std::string&, const std::vector<UpgradePrefsInt*>&, const std::string&,
                        const std::string&) override {}
    void BackToNormalGame() override {}
    bool IsEventActive() const override { return active; }
};

class FestivalPanel : public ScreenTest::ScreenFixture {
protected:
    ShellTest::TempStorage store;
    ShellTest::FakeClock device{At("2026-03-04T12:00:00Z")};
    RewardTest::Road road;
    Currency points{"_event_progress", "EventProgress"};
    EventPassRemoteData remote = Track({100, 250, 500});
    EventPassConfig config;
    OfferTest::RewardScreen rewardScreen;
    // Given to the reward granter, while the panel gets the recording flights below, so a claimed
    // reward cannot add to the launches that the test counts.
    OfferTest::NoFlights noFlights;
    Rewards::RewardGranterController granter{road.service, rewardScreen, noFlights, *road.skins};
    EventPassLocalStorage storage;
    // The controller's own popups are these recording ones; the real menu and popup manager come
    // from the base fixture's screens.
    Screens passScreens;
    Flights flights;
    EventLevels eventLevels;
    AnalyticsTest::QuietAnalytics analytics;
    std::unique_ptr<EventPassController> controller;
    FarmFestMainWidget* panel = nullptr;

    FestivalPanel() {
        GameTime::Reload();
        config._instanceId = "farm_fest1";
        config._eventCurrency = &points;
        config._remoteSource = [this] { return &remote; };
        controller = std::make_unique<EventPassController>(std::vector<EventPassConfig*>{&config}, storage, granter,
                                                           road.currencies, passScreens.Views(), nullptr, analytics.facade);
        // The pass is running before the panel is built. The panel then gets the controller
        // together with the config that names its pass.
        controller->Start();
        controller->StartWindow("farm_fest1", At("2026-03-02T00:00:00Z"), At("2026-03-09T00:00:00Z"));
        panel = &FarmFestMainWidget::Build(kit, screens.menu->GetGameObject());
        panel->Construct(controller.get(), &config, screens.popupManager, &flights, &eventLevels);
    }
    // Runs before the members are destroyed, while all that the controller refers to still exists.
    ~FestivalPanel() override { controller->Dispose(); }
    void Earn(int amount) {
        EventBus<CurrencyTransactionEvent>::Raise(
            CurrencyTransactionEvent(&points, TransactionType::earn, amount, "pickup", "", "", "", false));
    }
    // Finds markers by their order under the panel, inactive ones included, so that a hidden
    // marker does not shift the index. A tier without a marker throws.
    FarmFestMiniMilestoneWidget::State Marker(std::size_t tier) {
        std::vector<FarmFestMiniMilestoneWidget*> markers;
        panel->GetGameObject().GetComponentsInChildren(markers, true);
        return markers.at(tier)->Shown();
    }
};

TEST_F(FestivalPanel, ARunsPointsFlyInAndCountUpOnTheWayBackToTheMenu) {
    EnterMenu();
    EXPECT_FALSE(panel->IsBound()) << "hidden while the normal hill is played";
    // The menu is entered again after the switch, so the panel gets a moment to look at it.
    eventLevels.active = true;
    EnterMenu();
    ASSERT_TRUE(panel->IsBound());
    EXPECT_EQ(panel->DisplayedPoints(), 0);
    EXPECT_TRUE(flights.launches.empty());

    EnterPlay();
    Earn(120);
    EXPECT_EQ(panel->DisplayedPoints(), 0) << "the run's points wait for the menu";
    EnterMenu();
    ASSERT_EQ(flights.launches.size(), 1u);
    const int icons = flights.launches[0].icons;
    // The number of icons follows the points but stops at 60, so one icon can stand for several
    // points.
    EXPECT_EQ(icons, std::min(points.GetCountToSpawn(120), 60));
    EXPECT_TRUE(panel->IsFeedbackPlaying());
    // A reference into the vector of launches: it is used up before another flight is added, which
    // could move the entries.
    auto& launch = flights.launches[0];
    // The counter follows each landing, not time: after icon k it must show that icon's step
    // towards 120.
    for (int k = 1; k <= icons; ++k) {
        launch.options.callbackPerObject();
        EXPECT_EQ(panel->DisplayedPoints(), Rewards::FlightMath::CounterStep(k, 120, icons)) << "icon " << k;
    }
    launch.options.finalCallback();
    EXPECT_FALSE(panel->IsFeedbackPlaying());
    EXPECT_EQ(panel->DisplayedPoints(), 120);
    // 120 points pass the first threshold of 100 but not the second of 250.
    EXPECT_EQ(Marker(0), FarmFestMiniMilestoneWidget::State::CanClaim);
    EXPECT_EQ(Marker(1), FarmFestMiniMilestoneWidget::State::Unreached);
    EXPECT_EQ(panel->RewardsButtonLabel(), "Collect");
    EnterMenu();
    EXPECT_EQ(flights.launches.size(), 1u) << "no new points, no flight";

    // The claim alone changes the marker and the label; the menu is not entered again.
    controller->TryClaimFree("farm_fest1", 0, false);
    EXPECT_EQ(Marker(0), FarmFestMiniMilestoneWidget::State::Claimed) << "premium is locked: nothing left to claim";
    EXPECT_EQ(panel->RewardsButtonLabel(), "Rewards");
    Step(0.5);
    Screenshot("festival-panel.png");

    // The last tier reached: the festival popup opens once, on its own.
    EnterPlay();
    // 120 + 1000 is 1120, past the last threshold, so the counter stops at 500.
    Earn(1000);
    EnterMenu();
    flights.LandAll();
    EXPECT_EQ(panel->DisplayedPoints(), 500);
    EXPECT_TRUE(controller->GetService("farm_fest1")->HasShownCompletionPopup());
    EnterPlay();
    EnterMenu();
    // Still the two flights from before: another way back with no new points launches none.
    EXPECT_EQ(flights.launches.size(), 2u);

    // The window's end hides the panel.
    controller->AcknowledgeFinish("farm_fest1");
    EXPECT_FALSE(panel->IsBound());
}

} // namespace
