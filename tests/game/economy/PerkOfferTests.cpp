// Perk offers on screen: the discount badge, the panel's price and expiry states, the shop
// entry's refresh loop, the idle/active blend and the popup's session rule.
#include "game/economy/perks/PerkManager.h"
#include "game/economy/perks/ui/PerkOffers.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/counters/LevelSessionTracker.h"
#include "game/shell/timers/TimerService.h"
#include "game/shell/timers/TimersManager.h"
#include "game/ui/CoreLoopPopups.h"
#include "game/ui/PopupManager.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "game/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::Perks;
using namespace Frostmere::Runtime::Features::Perks::Base;
using namespace Frostmere::Runtime::Features::Perks::Base::UI;
using namespace std::chrono_literals;

namespace {

Store::IAPProductData::Fields Fields(std::string id) {
    Store::IAPProductData::Fields f;
    // Assignments run right to left: the id is moved into f.id first, and assetName then copies it
    // from there.
    f.assetName = f.id = std::move(id);
    return f;
}

// Stands in for the store's price list. The function from Source looks the id up at every call, so
// a test changes a price by writing to values, and an id that is absent counts as a price not yet
// known. The function keeps a pointer to this object, which therefore has to outlive the products
// that use it and must not be moved.
struct Prices {
    std::map<std::string, double> values;
    std::function<std::optional<Engine::StorePrice>(const std::string&)> Source() {
        return [this](const std::string& id) -> std::optional<Engine::StorePrice> {
            auto it = values.find(id);
            if (it == values.end()) return std::nullopt;
            // std::to_string writes six decimals, so 4.99 becomes "4.990000" and the first four
            // characters give "4.99". This keeps both decimals only for prices below 10.
            return Engine::StorePrice{"€" + std::to_string(it->second).substr(0, 4), it->second, "EUR"};
        };
    }
};

// Counts purchase requests and grants nothing, so a test that needs a running perk has to call
// Grant itself.
struct Purchases final : IPerkPurchaser {
    int taken = 0;
    void Purchase(Store::IAPProductData&, Store::PurchaseRequest) override { ++taken; }
};

// Answers both queries with the same count whatever level is asked for, so a test sets a single
// number.
struct Sessions final : ILevelSessionTracker {
    int count = 0;
    int GetSessionsOnLevel(int) const override { return count; }
    int GetSessionsFromLevel(int) const override { return count; }
};

// The index counts from zero: 1, the default, is the second level, and 0 is the first.
struct Progress final : ILevelsProgressionTracker {
    int index = 1;
    LevelInfo info;
    CallbackList<int, int> changed;
    int OverallLevelIndex() const override { return index; }
    const LevelInfo& CurrentLevelInfo() const override { return info; }
    CallbackList<int, int>& OnLevelChanged() override { return changed; }
};

// Member order matters here. The storage and the fake clock come first, so they exist before the
// timers and perks are built and go away after them. The runtime precedes the references taken
// from it, and prices precedes product because the product's price source points into it.
class PerkOffers : public ::testing::Test {
protected:
    // Reload runs in the body, when the fake clock is already in place. The default product gets a
    // known price of 4.99, so tests that are not about prices never meet the unknown state.
    PerkOffers() : clock(DateTime::FromParts(2024, 3, 10, 12, 0, 0)) {
        GameTime::Reload();
        product.SetPriceSource(prices.Source());
        prices.values["auto_triple_coins"] = 4.99;
    }
    // The body runs before any member is destroyed, so the perks are disposed while the timer
    // service and the fake clock still exist.
    ~PerkOffers() override {
        perks.Dispose();
        GameTime::Reload();
    }
    // Steps the runtime in small frames. The usual call of 11 frames covers 1.1 s, enough to pass
    // a one-second period once without reaching a second one.
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) runtime.Frame(dt);
    }
    // The object starts hidden, so a later true from Shown can only come from the component under
    // test having switched it on.
    Engine::GameObject& Flag(Engine::GameObject& parent, const char* name) {
        auto& o = parent.CreateChild(name);
        o.SetActive(false);
        return o;
    }
    // Wires by hand the references that the panel works through. The scene owns the objects, so
    // the returned reference stays good for the whole test. Only AutoTripleCoins gets a countdown
    // entry, at index 0.
    PerkOfferPanel& Panel() {
        auto& o = scene.CreateObject("Panel");
        auto& panel = o.AddComponent<PerkOfferPanel>();
        panel.priceLoading = Engine::Ref<Engine::GameObject>(&Flag(o, "Loading"));
        panel.showWithPrice.emplace_back(&Flag(o, "WithPrice"));
        panel.oldPriceRoot = Engine::Ref<Engine::GameObject>(&Flag(o, "OldPrice"));
        panel.discountRoot = Engine::Ref<Engine::GameObject>(&Flag(o, "Discount"));
        panel.discountLabel = Engine::Ref<Engine::Text>(&o.CreateChild("DiscountText").AddComponent<Engine::Text>());
        panel.countdownContent = Engine::Ref<Engine::GameObject>(&Flag(o, "Countdown"));
        panel.durationBadge = Engine::Ref<Engine::GameObject>(&Flag(o, "Badge"));
        panel.descriptionLabel = Engine::Ref<Engine::Text>(&o.CreateChild("Description").AddComponent<Engine::Text>());
        auto& timer = o.CreateChild("Timer").AddComponent<Utility::CountdownTimerLabel>();
        panel.countdowns.push_back({PerkId::AutoTripleCoins, Engine::Ref<Utility::CountdownTimerLabel>(&timer), {}});
        return panel;
    }
    // An empty reference counts as not shown. Only the object's own flag is read, so an inactive
    // parent does not change the answer.
    static bool Shown(const Engine::Ref<Engine::GameObject>& o) { return o.Get() && o->ActiveSelf(); }

    ShellTest::TempStorage storage;
    ShellTest::FakeClock clock;
    TimersManager timers;
    TimerService timerService{timers};
    PerkManager perks{timerService};
    Engine::Runtime runtime;
    Engine::TaskScheduler& tasks = runtime.AddSystem<Engine::TaskScheduler>(runtime);
    Engine::TweenManager& tweens = runtime.AddSystem<Engine::TweenManager>(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("Game");
    Prices prices;
    Store::AutoTripleCoinsProductData product{Fields("auto_triple_coins"), [] { return true; }, [] { return 24; }};
};

} // namespace

// The expected values fit rounding to the nearest ten percent: 1.99 against 3.99 is 50.1% off and
// shows 50, 3.79 is 5.01% off and shows 10, and 3.85 is 3.5% off and shows 0. An equal or higher
// price shows no discount, and neither does a zero on either side.
TEST(PerkOfferDiscount, ShowsOnlyWhenThePriceIsBelowItsReference) {
    struct Case {
        double price, reference;
        int shown;
    };
    for (const Case& c : {Case{1.99, 3.99, 50}, Case{3.99, 3.99, 0}, Case{4.99, 3.99, 0}, Case{3.79, 3.99, 10},
                          Case{3.85, 3.99, 0}, Case{0, 3.99, 0}, Case{1.99, 0, 0}, Case{0.99, 9.99, 90}})
        EXPECT_EQ(PerkOfferPanel::ShownDiscount(c.price, c.reference), c.shown) << c.price << " against " << c.reference;
}

TEST_F(PerkOffers, PanelShowsOldPriceAndBadgeOnlyForALowerKnownPrice) {
    Store::AutoTripleCoinsProductData reference{Fields("reference"), [] { return true; }, [] { return 24; }};
    reference.SetPriceSource(prices.Source());
    Store::ConsumableBoosterProductData offer{Fields("offer"), &reference, std::nullopt};
    offer.SetPriceSource(prices.Source());
    PerkOfferPanel& panel = Panel();

    // Price still unknown: the loading marker, nothing priced, no discount.
    prices.values["reference"] = 3.99;
    // The offer's id is not in the price map yet while the reference's is, so this shows that a
    // known reference alone is not enough for an old price or a discount.
    panel.Bind(offer, perks);
    EXPECT_TRUE(Shown(panel.priceLoading));
    EXPECT_FALSE(Shown(panel.showWithPrice[0]));
    EXPECT_FALSE(Shown(panel.oldPriceRoot));
    EXPECT_FALSE(Shown(panel.discountRoot));

    // Writing to the map raises no event; the panel picks the new price up when Refresh asks the
    // source again.
    prices.values["offer"] = 1.99;
    panel.Refresh(true);
    EXPECT_FALSE(Shown(panel.priceLoading));
    EXPECT_TRUE(Shown(panel.oldPriceRoot));
    EXPECT_TRUE(Shown(panel.discountRoot));
    EXPECT_EQ(panel.discountLabel->GetText(), "50% OFF");

    // The same price as the reference: the old price shows, no "10% OFF".
    prices.values["offer"] = 3.99;
    panel.Refresh(true);
    EXPECT_TRUE(Shown(panel.oldPriceRoot));
    EXPECT_FALSE(Shown(panel.discountRoot));

    // No reference product: neither shows.
    panel.Bind(product, perks);
    EXPECT_FALSE(Shown(panel.oldPriceRoot));
    EXPECT_FALSE(Shown(panel.discountRoot));
    Currency coins("_coins", "Coins");
    // A currency product is not a perk product, and Bind reports that with std::bad_cast instead
    // of showing an empty panel.
    Store::CurrencyProductData notAPerk(Fields("coins"), coins, 100);
    EXPECT_THROW(panel.Bind(notAPerk, perks), std::bad_cast);
}

// Two kinds of time run side by side here. The label counts down with the runtime's frames, while
// the perk itself ends by the fake clock, which moves only through Advance. Keeping them apart
// lets the test tell a label that merely goes on counting from one that was set again from the
// perk.
TEST_F(PerkOffers, PanelFollowsARunningPerkAndItsExpiryWithoutEvents) {
    PerkOfferPanel& panel = Panel();
    perks.Grant(PerkId::AutoTripleCoins, 10s);
    panel.Bind(product, perks);
    auto* timer = panel.countdowns[0].Timer.Get();
    EXPECT_TRUE(Shown(panel.countdownContent));
    EXPECT_TRUE(Shown(panel.durationBadge));
    // The description and the countdown take turns: one is hidden while the other shows, and the
    // checks at the end see them swapped.
    EXPECT_FALSE(panel.descriptionLabel->GetGameObject().ActiveSelf());
    EXPECT_NEAR(timer->SecondsRemaining(), 10, 0.01);

    // 25 frames of 0.1 s make 2.5 s, and the label drops by whole seconds, so 10 becomes 8 and not
    // 7.5.
    Frames(25); // the label counts 2 s of game time while the perk's clock stands still
    EXPECT_NEAR(timer->SecondsRemaining(), 8, 0.01);
    panel.Refresh(false); // already running: the countdown is not restarted
    EXPECT_NEAR(timer->SecondsRemaining(), 8, 0.01);
    // A forced refresh takes the time from the perk again. The fake clock has not moved since the
    // grant, so the label goes back to the full 10 s.
    panel.Refresh(true);
    EXPECT_NEAR(timer->SecondsRemaining(), 10, 0.01);

    clock.Advance(11); // the perk runs out with no event
    // The order counts: the clock moves past the 10 s grant, the timers get their pass, and only
    // then do frames run, so the panel's next periodic look finds the perk already ended.
    timers.Pass();
    Frames(11);        // a little over a second of unscaled time
    EXPECT_FALSE(Shown(panel.countdownContent));
    EXPECT_FALSE(Shown(panel.durationBadge));
    EXPECT_TRUE(panel.descriptionLabel->GetGameObject().ActiveSelf());
}

TEST_F(PerkOffers, ShopEntryRefreshesOnceAfterEnableAndEverySecondOnlyWhileItsPerkRuns) {
    Purchases store;
    auto& o = scene.CreateObject("Entry");
    // The object stays inactive while the fields are set and Construct hands over the perks and
    // the store. Switching it on afterwards starts the refresh loop with everything it reads in
    // place.
    o.SetActive(false);
    auto& item = o.AddComponent<Items::AutoTripleCoinsIAPItem>();
    item.productData = &product;
    item.timeLeftLabel = Engine::Ref<Engine::Text>(&o.CreateChild("Left").AddComponent<Engine::Text>());
    item.countdownContent = Engine::Ref<Engine::GameObject>(&Flag(o, "Countdown"));
    item.Construct(perks, store);
    o.SetActive(true);
    EXPECT_TRUE(item.IsRefreshing());
    Frames(11);
    EXPECT_FALSE(item.IsRefreshing()); // one refresh after a second, then no perk runs: stopped

    perks.Grant(PerkId::AutoTripleCoins, 1h);
    // The loop had stopped by now, and the grant alone is not what the test relies on: completing
    // the purchase updates the entry and sets the loop going again.
    item.OnPurchaseComplete(product);
    EXPECT_TRUE(Shown(item.countdownContent));
    EXPECT_FALSE(item.CurrentState().canBuy);
    // The text is kept so that the check below can prove a periodic refresh rewrote it. Five
    // seconds on the fake clock are enough to change what the label says.
    const std::string before = item.timeLeftLabel->GetText();
    clock.Advance(5);
    timers.Pass();
    Frames(11);
    EXPECT_TRUE(item.IsRefreshing());
    EXPECT_NE(item.timeLeftLabel->GetText(), before);

    item.Purchase();
    EXPECT_EQ(store.taken, 1);
    // Nearly the whole hour is left on the perk, so the loop ends here because the entry is
    // disabled and not because the perk ran out.
    o.SetActive(false);
    EXPECT_FALSE(item.IsRefreshing());
}

TEST_F(PerkOffers, MotionBlendsOverItsDurationInUnscaledTime) {
    // Each clip holds one constant scale, so the object's size reveals the blend: idle gives 1,
    // active gives 2, and a weight of 1 must bring the scale to 2.
    auto clip = [](float s) {
        auto c = std::make_shared<Engine::AnimationClip>("c", 1.0f);
        c->AddTrack("").scale = {{0, Engine::Vector3(s)}, {1, Engine::Vector3(s)}};
        return c;
    };
    // With 0.25 s and steps of 0.05, four frames reach 0.20 and six reach 0.30, on either side of
    // the end. A duration of zero is not instant: with steps of 0.002 the blend is unfinished at 8
    // ms and done by 12 ms.
    for (float duration : {0.25f, 0.0f}) {
        auto& o = scene.CreateObject("Motion");
        o.SetActive(false);
        auto& motion = o.AddComponent<PerkOfferMotion>();
        motion.idleClip = clip(1);
        motion.activeClip = clip(2);
        motion.blendDuration = duration;
        o.SetActive(true);
        // A frame of zero length gives the component a turn before its graph is checked, without
        // moving time forward.
        runtime.Frame(0.0);
        ASSERT_TRUE(motion.HasGraph());
        motion.SetActiveState(true, false);
        runtime.GetTime().SetTimeScale(0); // menus blend while the game stands still
        const double step = duration > 0 ? 0.05 : 0.002;
        for (int i = 0; i < 4; ++i) runtime.Frame(step);
        EXPECT_LT(motion.Weight(), 1.0f) << duration;
        for (int i = 0; i < 2; ++i) runtime.Frame(step);
        EXPECT_FLOAT_EQ(motion.Weight(), 1.0f) << duration;
        EXPECT_NEAR(o.GetTransform().LocalScale().x, 2.0f, 1e-4);
        // With true as the second argument the weight jumps to its target inside the call; no
        // frame runs before the check.
        motion.SetActiveState(false, true);
        EXPECT_FLOAT_EQ(motion.Weight(), 0.0f);
        // Both durations share one runtime, so the time scale is put back before the next pass.
        runtime.GetTime().SetTimeScale(1);
        Engine::Destroy(o);
    }
}

TEST_F(PerkOffers, PopupShowsFromItsLevelOnEveryThirdSessionAfterTheSecond) {
    Sessions sessions;
    Progress progress;
    Purchases store;
    auto& managerObject = scene.CreateObject("Popups");
    auto& popups = managerObject.AddComponent<Frostmere::UI::PopupManager>();
    auto& viewObject = managerObject.CreateChild("PerkPopup");
    viewObject.SetActive(false);
    auto& popup = viewObject.AddComponent<Frostmere::UI::TripleCoinOfferPopup>();
    popup.SetPopupId("perk_popup");
    popups.Register(popup);
    auto& view = viewObject.AddComponent<PerkPopupView>();
    auto& o = scene.CreateObject("Controller");
    // The controller is kept inactive until its view, product and services are set, so that it is
    // never enabled half wired.
    o.SetActive(false);
    auto& controller = o.AddComponent<PerkPopupController>();
    controller.SetView(view);
    controller.productData = &product;
    controller.Construct({sessions, progress, perks, popups, store});
    o.SetActive(true);
    runtime.Frame(0.0);

    // The first showing is at session 2 and then at every third one after it: 5 - 2 = 3 divides
    // evenly, while 4 - 2 = 2 does not. Sessions 0 and 1 come before the start.
    for (int s = 0; s <= 9; ++s) {
        sessions.count = s;
        EXPECT_EQ(controller.CanShow(), s == 2 || s == 5 || s == 8) << s;
    }
    // Session 5 is one that shows, so each refusal below has to come from the single condition
    // changed just before it.
    sessions.count = 5;
    progress.index = 0; // level 1: below the required level
    EXPECT_FALSE(controller.CanShow());
    progress.index = 1;
    perks.Grant(PerkId::AutoTripleCoins, 1h); // already running
    EXPECT_FALSE(controller.CanShow());
    perks.Clear(PerkId::AutoTripleCoins);
    // An interval of zero means no repeats: session 5 is refused, while session 2, the first one,
    // still shows.
    controller.showEveryNthSession = 0;
    EXPECT_FALSE(controller.CanShow());
    sessions.count = 2;
    EXPECT_TRUE(controller.CanShow());
    // A negative interval lifts the spacing: session 7 shows although 7 - 2 = 5 is not a multiple
    // of three.
    controller.showEveryNthSession = -1;
    sessions.count = 7;
    EXPECT_TRUE(controller.CanShow());

    ASSERT_EQ(controller.View(), &view);
    // The settings left by the last check allow the popup. The frames that follow give the popup
    // manager time to make it the current one.
    controller.TryShowPopup();
    Frames(5);
    EXPECT_EQ(popups.CurrentPopup(), &popup);
    // A click on the view has to travel through the controller to the purchaser, which is seen
    // only in the purchaser's count.
    view.OnPurchaseClicked();
    EXPECT_EQ(store.taken, 1);
}
