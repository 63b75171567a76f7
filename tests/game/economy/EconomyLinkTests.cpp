// The economy's faces in the game: the run's upgrade reads, the looks' level-ups with their
// cycle leases, the card rules and pictures, the booster card rule and the collect targets.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/CollectTargetRegistry.h"
#include "game/economy/EconomyRunLink.h"
#include "game/economy/ui/IncomeLabelUpdater.h"
#include "game/economy/ui/UpgradeCardIcons.h"
#include "game/economy/ui/UpgradeCards.h"
#include "engine/ui/UiParticleSystem.h"
#include "game/ui/HapticButton.h"
#include "game/shell/audio/AudioClipAsset.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shell/events/EventBus.h"
#include "game/ui/TweenButton.h"

#include "EconomyTestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::Economy;
using Frostmere::UI::MenuBoosterController;
using Frostmere::UI::UpgradeCard;

namespace {

// Builds the four upgrades over a real UpgradesManager and records level-up events. It also plays
// the listener that keeps a cycle open: on an event with a handle it takes a lease into showcase,
// and a test ends the showcase by resetting that pointer.
class Link : public ::testing::Test, protected EconomyTest::Fixture {
protected:
    // Prices grow by 10 per row, so a level costs ten times its number: level 1 costs 10 and level
    // 2 costs 20, figures the card test below relies on.
    Link() {
        for (const char* column : {"slingshot", "sled", "income", "booster"})
            prices.Fill("Upgrades", column, 20, [](int row) { return 10 * row; });
        for (UpgradeType type : UpgradesManager::Types) {
            const char* names[] = {"slingshot", "sled", "income", "booster"};
            // The names are indexed by the enum's value, so their order must match UpgradeType; a
            // new type needs an entry here and a price column above.
            auto s = Soft(names[static_cast<int>(type)], type);
            owned.push_back(std::make_unique<UpgradePrefsInt>(std::move(s), manager.Shared(), prices));
            set.push_back(owned.back().get());
        }
        manager.Init(set);
        // The lease must be taken during the event. Once the announcement is over, a cycle that
        // nobody holds is complete, and a later Acquire would come too late to delay it.
        subscription = EventBus<Upgrades::UpgradeLevelUpEvent>::Register(this, [this](const Upgrades::UpgradeLevelUpEvent& e) {
            levelUps.push_back(e);
            if (e.handle) showcase = e.handle->Acquire(); // the game manager holds it while it shows
        });
    }
    // The bus is reached through static calls and may outlive this fixture, while the handler
    // captures this, so it must be taken off here.
    ~Link() override { EventBus<Upgrades::UpgradeLevelUpEvent>::Deregister(this); }

    // The manager is declared before the upgrades, which are built from its Shared(), so it is
    // destroyed after them.
    UpgradesManager manager;
    std::vector<std::unique_ptr<UpgradePrefsInt>> owned;
    // Borrowed pointers into owned, in the order of UpgradesManager::Types. Tests use the
    // positions: set[1] is the sled.
    std::vector<UpgradePrefsInt*> set;
    std::vector<Upgrades::UpgradeLevelUpEvent> levelUps;
    std::unique_ptr<Upgrades::CycleCompleteHandle::Lease> showcase;
    Engine::Connection subscription;
};

} // namespace

TEST_F(Link, TheRunReadsTheActiveLevelsAndHearsTheirChanges) {
    std::vector<std::unique_ptr<Customization::SledData>> sledItems;
    // An empty sled catalogue is enough here, because levels and cycle sizes come from the
    // manager.
    Customization::SledsDatabase sleds(std::move(sledItems));
    EconomyRunUpgrades run(manager, sleds);
    std::vector<std::pair<UpgradeType, int>> heard;
    auto keep2 = run.OnUpgradeUpdated().Add([&](UpgradeType type, int level, bool) { heard.emplace_back(type, level); });
    coins.SetValue(1000, true, true);
    // Upgrades start at level 1, so one purchase gives level 2 and a single report. A second entry
    // in heard would mean the change was announced twice.
    ASSERT_TRUE(manager.Sled()->Purchase(CurrencyType::Soft, {}, "b", "m"));
    EXPECT_EQ(run.Level(UpgradeType::Sled), 2);
    EXPECT_EQ(run.CycleSize(UpgradeType::Sled), 5);
    EXPECT_EQ(heard, (std::vector<std::pair<UpgradeType, int>>{{UpgradeType::Sled, 2}}));

    // An upgrade of a set not in use reports under its slot with the active one's level.
    UpgradePrefsInt& eventSled = *owned[1];
    auto eventSettings = Soft("sled", UpgradeType::Sled);
    // A separate id keeps the stored level of this sled apart from the first one; sharing it would
    // make the two indistinguishable in the checks below.
    eventSettings.id = "event_sled";
    UpgradePrefsInt other(eventSettings, manager.Shared(), prices);
    manager.SetUpgrades({set[0], &other, set[2], set[3]});
    // Cleared after the swap, so reports caused by SetUpgrades itself don't count. Setting the
    // replaced sled to 9 must then report level 1, the level of the sled in use, since the run
    // would otherwise apply a level that isn't active.
    heard.clear();
    eventSled.SetValue(9, false, false);
    EXPECT_EQ(heard, (std::vector<std::pair<UpgradeType, int>>{{UpgradeType::Sled, 1}}));
    // Brings back the set given to Init, whose sled kept its 9 while out of use. It also takes the
    // local upgrade out of the manager, which outlives this test body.
    manager.ResetUpgrades();
    EXPECT_EQ(run.Level(UpgradeType::Sled), 9);
}

// Looks change every five levels: 1 to 5 show look 0, 6 to 10 look 1, 11 to 15 look 2 and 16
// onwards look 3, the last. The test starts at 5, so the next purchase crosses a border.
TEST_F(Link, ACompletedCycleHoldsUntilTheShowcaseOfTheNewLookEnds) {
    UpgradeLooks looks(manager);
    UpgradePrefsInt& slingshot = *manager.Slingshot();
    slingshot.SetValue(5, true, true);
    coins.SetValue(1000, true, true);
    int completed = 0;
    // Keeps the connections for the whole test, because a handle completes long after the event
    // that delivered it.
    std::vector<Engine::Connection> completions;
    auto keep3 = manager.OnUpgradeCycleComplete.Add([&](UpgradeType, std::shared_ptr<Upgrades::CycleCompleteHandle> handle) {
        completions.push_back(handle->OnComplete.Add([&] { ++completed; }));
    });
    ASSERT_TRUE(slingshot.Purchase(CurrencyType::Soft, {}, "b", "m"));
    ASSERT_EQ(levelUps.size(), 1u);
    EXPECT_EQ(levelUps[0].upgradeInfo.type, UpgradeType::Slingshot);
    EXPECT_EQ(levelUps[0].upgradeInfo.visualLevel, 1);
    ASSERT_TRUE(levelUps[0].handle);
    EXPECT_EQ(completed, 0); // the showcase still holds it
    // Drops the last lease, and OnComplete runs inside this reset without a frame or an update.
    showcase.reset();
    EXPECT_EQ(completed, 1);

    // A level inside a cycle shows nothing; at the last look a completed cycle is not held.
    ASSERT_TRUE(slingshot.Purchase(CurrencyType::Soft, {}, "b", "m"));
    EXPECT_EQ(levelUps.size(), 1u);
    // From 6 to 7 the look stays the same, so no event came. Jumping to 15 changes the look from 1
    // to 2, but a value set directly is not a purchase and starts no showcase either.
    slingshot.SetValue(15, false, true); // visual level 2, set at once: no showcase
    EXPECT_EQ(levelUps.size(), 1u);
    ASSERT_TRUE(slingshot.Purchase(CurrencyType::Soft, {}, "b", "m")); // 15 -> 16: the last look
    ASSERT_EQ(levelUps.size(), 2u);
    EXPECT_EQ(levelUps[1].upgradeInfo.visualLevel, UpgradeLooks::AvailableVisualLevels - 1);
    showcase.reset();
    slingshot.SetValue(20, true, true);
    ASSERT_TRUE(slingshot.Purchase(CurrencyType::Soft, {}, "b", "m")); // 20 -> 21: beyond the looks
    EXPECT_EQ(levelUps.size(), 2u);
    EXPECT_EQ(completed, 2); // nobody holds a cycle past the last look: the cards show it at once
}

// Pure rules, checked without a card. Points count from 1 within a cycle of five, so 5 lights all
// five and 6 starts again with one, while 0 and negative levels light none.
TEST(UpgradeCardRules, PointsPitchAndTheBoosterCard) {
    struct Points {
        int level, lit;
    };
    for (const Points& p : std::vector<Points>{{0, 0}, {1, 1}, {5, 5}, {6, 1}, {7, 2}, {-3, 0}})
        EXPECT_EQ(UpgradeCard::LitPoints(p.level, 5), p.lit) << p.level;
    struct Pitch {
        int level;
        float pitch;
    };
    // The pitch belongs to the level just reached. Level 2, the first a purchase can give, has
    // 0.9, and each further level adds 0.05 up to 1.1 at level 6, after which level 7 falls back
    // to 0.9. Level 1 sits one step lower at 0.85.
    for (const Pitch& p : std::vector<Pitch>{{1, 0.85f}, {2, 0.9f}, {4, 1.0f}, {6, 1.1f}, {7, 0.9f}})
        EXPECT_NEAR(UpgradeCard::PitchByLevel(p.level, 5), p.pitch, 1e-5) << p.level;
    // With a cycle of one level each purchase begins a new cycle, so the pitch doesn't climb.
    EXPECT_FLOAT_EQ(UpgradeCard::PitchByLevel(4, 1), 0.9f);

    struct Booster {
        int levelIndex, sled, booster;
        bool firstLaunch, max, shown;
    };
    // First launch and a maxed booster hide the card whatever else holds, as the first two rows
    // show with a sled and a booster well advanced. Otherwise one of three reasons is enough: a
    // level index above 0, a sled at the required 3, or a booster already bought. The row with
    // sled 2 has none of them.
    for (const Booster& b : std::vector<Booster>{{0, 5, 3, true, false, false},
                                                 {3, 5, 3, false, true, false},
                                                 {0, 2, 0, false, false, false},
                                                 {0, 3, 0, false, false, true},
                                                 {1, 1, 0, false, false, true},
                                                 {0, 1, 1, false, false, true}})
        EXPECT_EQ(MenuBoosterController::ShouldShowCard(b.levelIndex, b.sled, b.booster, b.firstLaunch, b.max, 3), b.shown)
            << b.levelIndex << " " << b.sled << " " << b.booster;
}

TEST(CollectTargets, TheLastRegisteredLivingTargetWins) {
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.Scenes().CreateScene("Test");
    auto& a = scene.CreateObject("A").AddComponent<Engine::RectTransform>();
    auto& b = scene.CreateObject("B").AddComponent<Engine::RectTransform>();
    struct Coin : ICollectable {
        void Collect() override {}
    } coin, other;
    CollectTargetRegistry registry;
    Engine::RectTransform* target = nullptr;
    EXPECT_FALSE(registry.TryGetTarget(&coin, target));
    registry.RegisterTarget(&coin, a);
    registry.RegisterTarget(&coin, b);
    // Registering a again neither moves it to the end nor stores it twice: b stays the target, and
    // later a single unregister of a leaves the coin with no target at all.
    registry.RegisterTarget(&coin, a);
    ASSERT_TRUE(registry.TryGetTarget(&coin, target));
    EXPECT_EQ(target, &b);
    registry.UnregisterTarget(&coin, b);
    ASSERT_TRUE(registry.TryGetTarget(&coin, target));
    EXPECT_EQ(target, &a);
    // Targets are kept per collectable, so what was registered for coin is not found for other.
    EXPECT_FALSE(registry.TryGetTarget(&other, target));
    registry.UnregisterTarget(&coin, a);
    EXPECT_FALSE(registry.TryGetTarget(&coin, target));
}

// Follows one sled card through a refusal, a purchase with coins and one with gems. The heard list
// keeps the order of the outcomes, and each balance is set to exactly the price, so a wrong price
// would fail.
TEST_F(Link, ACardBuysItsLevelLightsItsPointsAndSaysWhenItCannot) {
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.Scenes().CreateScene("Menu");
    Engine::GameObject& root = scene.CreateObject("Card");
    UpgradeCard::Parts parts;
    for (int i = 0; i < 5; ++i) parts.upgradePoints.push_back(&root.CreateChild("Point" + std::to_string(i)));
    parts.purchaseButton = &root.CreateChild("BuySoft").AddComponent<UI::TweenButton>();
    parts.purchaseButtonHard = &root.CreateChild("BuyHard").AddComponent<UI::TweenButton>();
    parts.cardButton = &root.AddComponent<UI::TweenButton>();
    parts.levelCircle = &root.CreateChild("Circle");
    parts.purchaseButtonAds = &root.CreateChild("BuyAds").AddComponent<HapticButton>();
    parts.upgradeEffect = &root.CreateChild("Burst").AddComponent<Engine::UiParticleSystem>();
    // A known burst size makes the effect measurable: the particle count is 0 before the purchase
    // and 12 after it.
    parts.upgradeEffect->settings.burstCount = 12;
    auto& card = root.AddComponent<UpgradeCard>();
    card.Setup(manager, UpgradeType::Sled, parts, nullptr);
    // Counts the lit points by their objects' active flags, as the card switches them, instead of
    // asking the card for its own idea of the level.
    auto lit = [&] {
        int n = 0;
        for (auto* point : parts.upgradePoints) n += point->ActiveSelf() ? 1 : 0;
        return n;
    };
    std::vector<std::string> heard;
    auto upgraded = card.OnUpgraded().Add([&] { heard.push_back("upgraded"); });
    auto refused = card.OnNotUpgraded().Add(
        [&](CurrencyType type) { heard.push_back("refused " + std::to_string(static_cast<int>(type))); });

    EXPECT_EQ(lit(), 1);
    EXPECT_FALSE(card.EnoughtSoftCurrency());
    card.PurchaseWith(parts.cardButton); // no coins: the card refuses in soft currency
    // Level 1 costs 10, so an equal balance must count as enough.
    coins.SetValue(10, false, true);
    EXPECT_TRUE(card.EnoughtSoftCurrency());
    EXPECT_EQ(parts.upgradeEffect->ParticleCount(), 0u);
    card.PurchaseWith(parts.purchaseButton);
    EXPECT_EQ(manager.Sled()->Value(), 2);
    EXPECT_EQ(lit(), 2);
    EXPECT_EQ(parts.upgradeEffect->ParticleCount(), 12u) << "a bought level bursts over the card";
    EXPECT_FALSE(parts.purchaseButtonAds->GetGameObject().ActiveSelf()) << "the video button only for a video purchase";
    // Without a group the sled offers its next level for gems right after its own step.
    EXPECT_EQ(manager.Sled()->ActiveCurrencyType(), CurrencyType::Hard);
    EXPECT_FALSE(parts.purchaseButton->GetGameObject().ActiveSelf());
    EXPECT_TRUE(parts.purchaseButtonHard->GetGameObject().ActiveSelf());
    EXPECT_EQ(card.FormatHardButtonText(UpgradeCard::DefaultHardFormat), "UPGRADE\n<sprite=0>20");
    card.PurchaseWith(parts.cardButton); // the card buys in its active currency: no gems
    // The numbers are CurrencyType values: 0 is soft, from the tap without coins, and 1 is hard,
    // from the tap without gems. The same card button gave both, since it pays in whichever
    // currency the upgrade asks for at that moment.
    EXPECT_EQ(heard, (std::vector<std::string>{"refused 0", "upgraded", "refused 1"}));
    gems.SetValue(20, false, true);
    card.PurchaseWith(parts.cardButton);
    EXPECT_EQ(manager.Sled()->Value(), 3);
    EXPECT_EQ(gems.Value(), 0);
    root.SetActive(false);
}

TEST_F(Link, TheIncomeCardShowsItsMultiplierAndACompletedCycleWaitsForItsShowcase) {
    Engine::Runtime runtime;
    Engine::GameObject& root = runtime.Scenes().CreateScene("Menu").CreateObject("Card");
    // The label and the manager are set while the card is off, so the text for level 1 is written
    // when it is switched on.
    root.SetActive(false);
    auto& label = root.CreateChild("Multiplier").AddComponent<Engine::Text>();
    auto& income = root.AddComponent<UI::IncomeLabelUpdater>();
    income._incomeLabel = &label;
    income.Setup(manager);
    root.SetActive(true);
    EXPECT_EQ(label.GetText(), UI::IncomeLabelUpdater::IncomeText(1));

    // The card's icon holds an income cycle while it plays its change.
    std::unique_ptr<Upgrades::CycleCompleteHandle::Lease> icon;
    // Takes the lease while the cycle is being announced, as a card picture would. Without it the
    // label would have nothing to wait for and would change within the purchase.
    auto iconHolds = manager.OnUpgradeCycleComplete.Add([&](UpgradeType type, std::shared_ptr<Upgrades::CycleCompleteHandle> h) {
        if (type == UpgradeType::Income) icon = h->Acquire();
    });
    UpgradePrefsInt& upgrade = *manager.Income();
    coins.SetValue(1000, true, true);
    ASSERT_TRUE(upgrade.Purchase(CurrencyType::Soft, {}, "b", "m")); // inside a cycle: shown at once
    EXPECT_EQ(label.GetText(), UI::IncomeLabelUpdater::IncomeText(2));
    // Setting the value directly updates the label at once, because going from 2 to 5 stays inside
    // the first cycle. It also places the upgrade one purchase before the border.
    upgrade.SetValue(5, false, false);
    EXPECT_EQ(label.GetText(), UI::IncomeLabelUpdater::IncomeText(5));
    ASSERT_TRUE(upgrade.Purchase(CurrencyType::Soft, {}, "b", "m")); // 5 -> 6 completes a cycle
    EXPECT_TRUE(income.CyclePending());
    EXPECT_EQ(label.GetText(), UI::IncomeLabelUpdater::IncomeText(5)) << "held while the icon plays";
    icon.reset();
    EXPECT_FALSE(income.CyclePending());
    EXPECT_EQ(label.GetText(), UI::IncomeLabelUpdater::IncomeText(6));
    // Guards the checks above: if levels 5 and 6 had the same text, a label that didn't wait would
    // pass too.
    EXPECT_NE(UI::IncomeLabelUpdater::IncomeText(6), UI::IncomeLabelUpdater::IncomeText(5));
}

namespace {

// A card of the menu as the player sees it change: its picture, its points and, on the income
// card, its multiplier.
struct PictureCard {
    // The runtime comes first because the references below are obtained from it. The two sounds
    // are empty assets, there so that the icons have something to point to.
    Engine::Runtime runtime;
    Engine::TweenManager& tweens = runtime.AddSystem<Engine::TweenManager>(runtime);
    Engine::GameObject& root = runtime.Scenes().CreateScene("Menu").CreateObject("Card");
    Engine::Image& picture = root.CreateChild("Picture").AddComponent<Engine::Image>();
    UI::UpgradeCardIcons& icons = root.AddComponent<UI::UpgradeCardIcons>();
    AudioClipAsset begin{AudioClipAsset::Definition{}}, done{AudioClipAsset::Definition{}};

    PictureCard(UpgradesManager& manager, UpgradeType type) {
        // Left inactive on purpose: a test adds further components or sets levels first and then
        // switches the root on.
        root.SetActive(false);
        icons.upgradeType = type;
        // The four icons differ in their red alone: 0.1, 0.2, 0.3 and 0.4. Shown turns the
        // picture's red back into an index, so 0.2 gives 2 - 1 = 1, and rounding absorbs the float
        // error.
        for (int i = 0; i < 4; ++i) icons.icons.push_back({"icon", Engine::Color(0.1f * static_cast<float>(i + 1), 0, 0, 1)});
        icons.image = &picture;
        icons.upgradeBeginSound = &begin;
        icons.upgradeSound = &done;
        icons.Setup(manager, nullptr);
    }
    // The red of the tint says which icon is shown.
    int Shown() const { return static_cast<int>(std::lround(picture.GetColor().r * 10)) - 1; }
    void Seconds(float seconds) {
        // The small margin stops float error in t from adding a frame at the end: Seconds(0.1f)
        // must run two frames of 0.05 s, not three.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) runtime.Frame(0.05);
    }
};

} // namespace

TEST_F(Link, ACardPictureFollowsTheLooksAndHoldsItsCycleWhileItChanges) {
    struct Case {
        int level, icon;
    };
    // The icon is (level - 1) / 5, held at the last one: 5 gives 0, 6 gives 1, and 40 would give 7
    // but stays at 3. The level is set before each card is built, so the card must read it on
    // start instead of hearing a change.
    for (const Case& c : {Case{1, 0}, Case{5, 0}, Case{6, 1}, Case{11, 2}, Case{16, 3}, Case{40, 3}}) {
        manager.Slingshot()->SetValue(c.level, true, true);
        PictureCard card(manager, UpgradeType::Slingshot);
        card.root.SetActive(true);
        EXPECT_EQ(card.icons.Level(), c.icon) << c.level;
        EXPECT_EQ(card.Shown(), c.icon) << c.level;
    }
}

// Three components share one cycle here: the icons take a lease and play their change, while the
// points and the multiplier wait for the handle to complete. Level 5 is the last of the first
// cycle, so the next purchase starts this.
TEST_F(Link, TheIncomeCardsPointsAndMultiplierChangeOnlyOnceItsPictureHasChanged) {
    manager.Income()->SetValue(5, true, true);
    PictureCard card(manager, UpgradeType::Income);
    UpgradeCard::Parts parts;
    for (int i = 0; i < 5; ++i) parts.upgradePoints.push_back(&card.root.CreateChild("Point" + std::to_string(i)));
    auto& upgradeCard = card.root.AddComponent<UpgradeCard>();
    upgradeCard.Setup(manager, UpgradeType::Income, parts, nullptr);
    auto& label = card.root.CreateChild("Multiplier").AddComponent<Engine::Text>();
    auto& income = card.root.AddComponent<UI::IncomeLabelUpdater>();
    income._incomeLabel = &label;
    income.Setup(manager);
    card.root.SetActive(true);
    int upgraded = 0;
    auto heard = card.icons.OnUpgraded.Add([&] { ++upgraded; });
    const auto lit = [&] {
        int n = 0;
        for (auto* point : parts.upgradePoints) n += point->ActiveSelf() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(lit(), 5);
    coins.SetValue(1000, true, true);

    ASSERT_TRUE(manager.Income()->Purchase(CurrencyType::Soft, {}, "b", "m")); // 5 -> 6 completes a cycle
    EXPECT_TRUE(card.icons.HoldsCycle());
    EXPECT_TRUE(card.icons.IsAnimating());
    EXPECT_EQ(card.Shown(), 0) << "the old picture winds up first";
    EXPECT_EQ(lit(), 5);
    EXPECT_EQ(label.GetText(), UI::IncomeLabelUpdater::IncomeText(5));

    // Still 0.05 s before the swap: the old picture has shrunk below 0.9 of its size, which shows
    // that the animation is running and the lease isn't held idle.
    card.Seconds(1.2f);
    EXPECT_EQ(card.Shown(), 0);
    EXPECT_LT(card.picture.GetGameObject().GetTransform().LocalScale().x, 0.9f);
    // Now 1.3 s in. The swap alone must not release the cycle, or the points would jump while the
    // new picture is still growing.
    card.Seconds(0.1f); // 1.25 s: the new picture
    EXPECT_EQ(card.Shown(), 1);
    EXPECT_TRUE(card.icons.HoldsCycle()) << "until the picture is back at its size";
    EXPECT_EQ(lit(), 5);
    // At 1.45 s the lease is gone, and the same release lets the points drop from five to one and
    // the label move to level 6.
    card.Seconds(0.15f); // 1.4 s
    EXPECT_FALSE(card.icons.HoldsCycle());
    EXPECT_EQ(upgraded, 1);
    EXPECT_EQ(lit(), 1) << "a new cycle starts";
    EXPECT_EQ(label.GetText(), UI::IncomeLabelUpdater::IncomeText(6));
    // By 1.95 s the animation is over. The scale is checked too, because a leftover from the
    // wind-up would make the next change start from the wrong size.
    card.Seconds(0.5f);
    EXPECT_FALSE(card.icons.IsAnimating());
    EXPECT_NEAR(card.picture.GetGameObject().GetTransform().LocalScale().x, 1.0f, 1e-4f);

    // A purchase inside the cycle changes no picture and holds nothing.
    ASSERT_TRUE(manager.Income()->Purchase(CurrencyType::Soft, {}, "b", "m"));
    EXPECT_FALSE(card.icons.IsAnimating());
    EXPECT_EQ(lit(), 2);

    // A card put away mid-change lets its cycle go at once.
    manager.Income()->SetValue(10, false, true);
    ASSERT_TRUE(manager.Income()->Purchase(CurrencyType::Soft, {}, "b", "m"));
    EXPECT_TRUE(card.icons.HoldsCycle());
    // No more frames would finish the animation of a hidden card, so switching it off has to
    // release the lease. Otherwise whoever waits for this cycle would wait for ever. The label
    // takes the new text even though its own card is going away.
    card.root.SetActive(false);
    EXPECT_FALSE(card.icons.HoldsCycle());
    EXPECT_EQ(label.GetText(), UI::IncomeLabelUpdater::IncomeText(11)) << "the cycle is complete";
}
