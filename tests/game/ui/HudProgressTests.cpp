// The run HUD's air-time counter and level progress bar on the game's screens: the flight's
// coins, the level's progress with the best distance, and markers for the pickups ahead.
#include "ScreenFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "game/levels/ILevelProgressService.h"
#include "game/run/collectables/BoosterCollectable.h"
#include "game/run/collectables/CollectableEvents.h"
#include "game/run/collectables/CollectablesService.h"
#include "game/run/collectables/GiftCurrencyCollectable.h"
#include "game/ui/hud/AirTimeCounterAnimated.h"
#include "game/ui/hud/AirTimeCounterUI.h"
#include "game/ui/hud/LevelProgressBar.h"

namespace {

using namespace ScreenTest;
using Frostmere::Runtime::Core::UI::LevelProgressBar;
namespace Collectables = Frostmere::Runtime::Features::Collectables;

// Fixed answers, so a label that follows the flight cannot have come from here. Only best matters
// to the checks below: the best marker stands at 55% and must go once the flight is past it.
class Progress final : public Frostmere::Runtime::Features::Levels::ILevelProgressService {
public:
    float ProgressDistance() const override { return 0; }
    float ProgressNormalized() const override { return 0.3f; }
    std::int32_t ProgressPercentage() const override { return 30; }
    float BestDistance() const override { return 0; }
    std::int32_t BestPercentage() const override { return best; }
    void Setup(float, float, std::int32_t) override {}
    std::int32_t best = 55;
};

// Sets up the bar with five registered pickups before a test launches the run: four gifts and a
// booster. The tests then drive it through the game fixture and the event bus.
class HudScreens : public ScreenFixture {
protected:
    HudScreens() {
        bar = &screens.progressBar->AddComponent<LevelProgressBar>();
        bar->Setup(Engine::RectTransform::Of(*screens.progressBar), screens.progressFill, screens.progressBest,
                   screens.progressMarkers, &Icons(), {{"Gems", "gem"}, {LevelProgressBar::RocketBoosterIconKey, "arrow_up"}});
        bar->SetLabel(screens.progressLabel);
        // A depth of 1000 stands for the full bar, so a pickup at z = 600 belongs at 0.6 of its
        // height. The bar gets the pickup service while it is still empty; the pickups below
        // register before the launch, and their markers are expected after it.
        bar->Construct(&progress, &pickups, [](float z) { return z / 1000.0f; });
        auto& holder = scene.CreateObject("Pickups");
        auto gift = [&](float z, std::uint32_t id) {
            auto& o = holder.CreateChild("Gift");
            o.GetTransform().SetPosition({0, 0, z});
            auto& c = o.AddComponent<Collectables::GiftCurrencyCollectable>();
            c.SetID(SerializableGuid(id, 0, 0, 0));
            c.SetCurrency(&gemsAsset);
            pickups.Register(c);
        };
        // At 420 units of bar height these three fall at 252, 252.08 and 252.42, close enough to
        // cover one another, which forces the stacking. The gift at 800 and the booster at 450
        // stand clear of them.
        gift(600, 1);
        gift(600.2f, 2);
        gift(601, 3);
        gift(800, 4);
        auto& b = holder.CreateChild("Booster");
        b.GetTransform().SetPosition({0, 0, 450});
        auto& booster = b.AddComponent<Collectables::BoosterCollectable>();
        // The id must differ from those of the gifts, because the collected event names the
        // booster by this id alone.
        booster.SetID(SerializableGuid(9, 0, 0, 0));
        pickups.Register(booster);
    }
    bool BarShown() { return Shown("UI/Safe/Screens/Hud/Progress"); }

    Progress progress;
    Collectables::CollectablesService pickups;
    Currency gemsAsset{"_diamonds", "Gems"};
    LevelProgressBar* bar = nullptr;
};

// Each pair of cases sits on either side of a border: a tier starts at 50, 100 and 150, the border
// itself included.
TEST(AirTimeTiers, RewardsFallIntoTheirTiers) {
    const std::pair<int, int> cases[] = {{49, 0}, {50, 1}, {99, 1}, {100, 2}, {149, 2}, {150, 3}};
    for (auto [reward, tier] : cases) EXPECT_EQ(AirTimeCounterUI::Tier(reward), tier) << reward;
}

// Follows one display through two flights. The numbers in the events matter less than their order,
// since punches and bursts depend on the reward and tier that came before.
TEST_F(HudScreens, TheAnimatedCounterChangesTierBurstsAtTheTopAndCarriesOnAcrossAQuickFlight) {
    game.Launch();
    Step(0.5);
    auto& counter = *screens.airTime;
    const std::pair<int, int> tiers[] = {{49, 0}, {50, 1}, {99, 1}, {100, 2}, {149, 2}, {150, 3}};
    for (auto [reward, tier] : tiers) EXPECT_EQ(counter.TierOf(reward), tier) << reward;
    auto fly = [](int reward) { EventBus<AirTimeUpdatedEvent>::Raise(AirTimeUpdatedEvent(60, 2, reward)); };
    auto land = [](int reward) { EventBus<AirTimeEndedEvent>::Raise(AirTimeEndedEvent(60, 2, reward)); };

    // A burst belongs to entering tier 3, whatever tier came before. So 160 gives the first, 60
    // and 120 give none, and 155 gives the second.
    fly(160); // from tier 0 straight to 3
    EXPECT_EQ(counter.Bursts(), 1);
    fly(60); // down to 1: recolour and shake only
    EXPECT_EQ(counter.CurrentTier(), 1);
    EXPECT_EQ(counter.Bursts(), 1);
    EXPECT_EQ(Find("UI/Safe/Screens/Hud/AirTime/Value")->GetComponent<Engine::Text>()->GetColor().r,
              Frostmere::UI::Palette::Gold.r);
    fly(120);
    fly(155); // 2 → 3
    EXPECT_EQ(counter.Bursts(), 2);
    land(155);
    Step(1.5);
    // The count is taken after the landing and before the next flight, so the checks below measure
    // just what the two new updates add.
    const int punches = counter.IncrementPunches();
    // The update arrives while the counter still waits to hide and must cancel that wait. It gives
    // no punch, yet 10 replaces 155 as the last reward, which is why 11 punches next.
    fly(10); // a quick next flight: the same display, now tier 0, no punch below the last reward
    EXPECT_EQ(counter.FullIntros(), 1);
    EXPECT_EQ(counter.CurrentTier(), 0);
    EXPECT_FALSE(counter.WaitingToHide());
    EXPECT_EQ(counter.IncrementPunches(), punches) << "10 is below the last reward, 155";
    fly(11);
    EXPECT_EQ(counter.IncrementPunches(), punches + 1);
    // Three seconds is longer than the wait that hides the counter after a landing below, so this
    // shows that the countdown needs the landing event and not just a lack of updates.
    Step(3);
    EXPECT_TRUE(counter.Shown()) << "no landing yet";
    land(11);
    Step(2.7);
    EXPECT_FALSE(counter.Shown());
    screens.hud->GetGameObject().SetActive(false);
    EXPECT_FALSE(counter.Shown());
}

// Checks the marker layout first, then one flight from its first update to the hidden counter,
// with the progress label and the best marker read along the way.
TEST_F(HudScreens, TheFlightsCoinsAndTheLevelsProgressShowOnTheHud) {
    game.Launch();
    Step(0.5);
    ASSERT_TRUE(BarShown());
    EXPECT_EQ(bar->MarkerCount(), 5u);
    // The three gifts at one height stack upwards, the farthest lowest.
    const auto heights = bar->MarkerHeights();
    ASSERT_EQ(heights.size(), 5u);
    const float barHeight = 420;
    // Heights come farthest pickup first: 800, 601, 600.2, 600 and then the booster at 450.
    EXPECT_NEAR(heights[0], 0.8f * barHeight, 0.01f);
    EXPECT_NEAR(heights[1], 0.601f * barHeight, 0.01f);
    // The stacking step is 12 units, added to the marker's own height and not to that of its
    // neighbour. The gift at 601 stays at 252.42, the one at 600.2 goes to 264.08 and the one at
    // 600 to 276.
    EXPECT_NEAR(heights[2], 0.6002f * barHeight + 12, 0.01f);
    EXPECT_NEAR(heights[3], 0.6f * barHeight + 24, 0.01f);
    EXPECT_NEAR(heights[4], 0.45f * barHeight, 0.01f);
    EXPECT_TRUE(bar->BestMarkerShown());

    auto* counter = screens.airTime;
    auto* group = Find("UI/Safe/Screens/Hud/AirTime/Arrows")->GetComponent<Engine::CanvasGroup>();
    EventBus<AirTimeUpdatedEvent>::Raise(AirTimeUpdatedEvent(10, 1, 0));
    EXPECT_FALSE(counter->Shown()) << "no reward, no counter";
    // The label is counted out of 99 and cut, not rounded: 0.42 * 99 = 41.58 reads 41%.
    game.Ride(420, 20);
    // The first reward counts as growth from nothing, so 35 and then 42 make two punches but one
    // intro.
    EventBus<AirTimeUpdatedEvent>::Raise(AirTimeUpdatedEvent(60, 2, 35));
    EventBus<AirTimeUpdatedEvent>::Raise(AirTimeUpdatedEvent(70, 2.2f, 42));
    Step(0.6);
    EXPECT_TRUE(counter->Shown());
    EXPECT_EQ(counter->FullIntros(), 1) << "one full intro a display";
    EXPECT_EQ(counter->IncrementPunches(), 2) << "a punch each time the reward grows";
    EXPECT_NEAR(group->Alpha(), 1, 0.01f);
    EXPECT_EQ(Find("UI/Safe/Screens/Hud/AirTime/Value")->GetComponent<Engine::Text>()->GetText(), "+42");
    EXPECT_EQ(Find("UI/Safe/Screens/Hud/Progress/ValueChip/Value")->GetComponent<Engine::Text>()->GetText(), "41%")
        << "counted out of 99";
    auto image = Screenshot("screen-hud-air-progress.png");
    (void)image;

    // The event carries the booster's id, 9, and the marker has 0.3 s to shrink before it leaves
    // the count of five.
    EventBus<Collectables::BoosterCollectableEvent>::Raise(
        Collectables::BoosterCollectableEvent(SerializableGuid(9, 0, 0, 0), 1));
    Step(0.3);
    EXPECT_EQ(bar->MarkerCount(), 4u) << "a collected booster's marker shrinks away";
    EventBus<AirTimeEndedEvent>::Raise(AirTimeEndedEvent(70, 2.2f, 42));
    Step(1.0);
    EXPECT_TRUE(counter->Shown()) << "it stays its minimum time after the last update";
    Step(2);
    EXPECT_FALSE(counter->Shown());
    EXPECT_NEAR(group->Alpha(), 0, 0.01f);

    // 600 is 0.6 of the bar, past the best of 55%, so the marker has nothing left to show.
    game.Ride(600, 20);
    EXPECT_FALSE(bar->BestMarkerShown()) << "passed, the best marker goes";
    game.Ride(1000, 20);
    EXPECT_EQ(Find("UI/Safe/Screens/Hud/Progress/ValueChip/Value")->GetComponent<Engine::Text>()->GetText(), "99%")
        << "a full bar reads 99%";
}

} // namespace
