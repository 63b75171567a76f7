// The conversion offers: the consumable double booster (trigger, price set, second charge), the
// limited offer (countdown, last chance, the end for good) and the repurchase offer (its trigger,
// its stored record), and the rules by which the store's offer blocks show.
#include "engine/core/Log.h"
#include "game/economy/perks/PerkManager.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/run/RunDefaults.h"
#include "game/run/player/modules/PlayerBoosterModule.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/timers/ITimerService.h"
#include "game/store/offers/ConsumableBooster.h"
#include "game/store/offers/LimitedOffer.h"
#include "game/store/offers/OfferBlocks.h"
#include "game/store/offers/RepurchaseOffer.h"

#include "StoreTestSupport.h"
#include "TestSupport.h"
#include "game/shell/ShellTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

using namespace StoreTest;
using namespace Frostmere::Runtime::Features::DoubleRocketBoosterConsumable;
using Frostmere::Runtime::Features::Perks::Base::PerkManager;

namespace {

// Fills in the state alone; the event's other members keep their defaults.
void EnterState(GameState state) {
    GameStateChangedEvent e;
    e.state = state;
    EventBus<GameStateChangedEvent>::Raise(e);
}

// Timers that keep the seconds the test gives them; a "restart" keeps them as they are.
class Timers final : public ITimerService {
public:
    // A timer runs only while its time is above zero. After 3600 s with 4000 passed, this gives 0
    // and false while Exists still says true, which is how a countdown that ended is told from one
    // that was never started.
    bool TryGetSecondsRemaining(const std::string& key, float& seconds) override {
        auto it = left.find(key);
        seconds = it == left.end() ? 0 : std::max(0.0f, it->second);
        return it != left.end() && it->second > 0;
    }
    bool Exists(const std::string& key) override { return left.contains(key); }
    void Start(const std::string& key, float seconds) override { left[key] = seconds; }
    // An unknown key starts from 0, because the map's index operator creates it.
    void AddTime(const std::string& key, float seconds) override { left[key] += seconds; }
    void Remove(const std::string& key) override { left.erase(key); }
    void Save() override {}
    // Moves every timer at once and lets them go below zero. Nothing is notified, so a controller
    // learns of the change at its next tick, event or start.
    void Pass(float seconds) {
        for (auto& [key, s] : left) s -= seconds;
    }
    std::map<std::string, float> left;
};

// Keeps each request instead of showing it, so a test decides when to call the request's callback
// and can look at the state before the grant.
struct RewardScreen final : Runtime::Features::Rewards::IRewardScreen {
    std::vector<Runtime::Features::Rewards::RewardScreenRequest> shown;
    void Show(Runtime::Features::Rewards::RewardScreenRequest request) override { shown.push_back(std::move(request)); }
};
struct NoFlights final : Runtime::Features::Rewards::IRewardFlyUpFade {
    void Play(const std::vector<Runtime::Features::Rewards::RewardEntry>&, const Runtime::Features::Rewards::FlyUpRequest&,
              std::function<void(bool)> done) override {
        done(true);
    }
};

struct BoosterPopup final : IConsumableBoosterPopup {
    std::vector<std::string> enqueued;
    IAPProductData* offered = nullptr;
    // Must be set before Purchase is called, since calling an empty std::function throws. The
    // fixture points it at the real store service.
    std::function<void(IAPProductData&)> buy;
    CallbackList<> purchase, close;
    void Enqueue(const std::string& reason) override { enqueued.push_back(reason); }
    // True from the first Enqueue on, because neither Close nor anything else here empties the
    // list.
    bool IsCurrent() const override { return !enqueued.empty(); }
    void Purchase(IAPProductData& product) override { buy(product); }
    void ShowOffer(IAPProductData& product) override { offered = &product; }
    void Close() override {}
    CallbackList<>& OnPurchaseClicked() override { return purchase; }
    CallbackList<>& OnCloseClicked() override { return close; }
};

// The store over the reward road, with the double booster's config, service and controller.
struct DoubleBoosterOffer : ::testing::Test {
    // Declared first, so it is built before the shop and destroyed after it, with everything that
    // reads or writes preferences living in between.
    ShellTest::TempStorage storage;
    Shop shop;
    Timers timers;
    PerkManager perks{timers};
    RewardScreen screen;
    NoFlights flights;
    Runtime::Features::Rewards::RewardGranterController granter{shop.road.service, screen, flights, *shop.road.skins};
    // Tests change this record while a service is running and expect the new value to count at the
    // next question, so the config must keep looking it up and not hold a copy.
    nlohmann::json remote = {{"IsEnabled", true}, {"PopupFrequency", 3}, {"PriceSet", ""}, {"BoosterDurationHours", 12}};
    ConsumableBoosterConfig config;
    BoosterPopup popup;

    DoubleBoosterOffer() {
        // Answers one id only. The fixture leaves the config's _remoteDataId alone, so its default
        // has to match this name, or the record would count as missing.
        config._lookUp = [this](const std::string& id) -> const nlohmann::json* {
            return id == "DoubleBooster" ? &remote : nullptr;
        };
        config._legacyBoosterProduct = &shop.Product("double_rocket_booster");
        config._doubleBoosterProduct = dynamic_cast<ConsumableBoosterProductData*>(
            &shop.Product("double_rocket_booster_consumable"));
        config._bundleProduct = dynamic_cast<ConsumableBoosterProductData*>(&shop.Product("double_rocket_booster_bundle"));
        config._boosterUpgrade = shop.road.upgrade.get();
        popup.buy = [this](IAPProductData& p) { shop.service.Purchase(p, {}); };
        perks.Initialize();
    }
    // Pairs with Initialize in the constructor. The destructor body runs before the members go, so
    // the timers are still alive during Dispose.
    ~DoubleBoosterOffer() override { perks.Dispose(); }
    // Each Active event counts as one booster use; no run or player is needed.
    void FireBooster(int times) {
        for (int i = 0; i < times; ++i) EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(BoosterState::Active));
    }
};

} // namespace

TEST_F(DoubleBoosterOffer, TheOfferShowsOnARetryAfterEnoughBoosterUsesAndTheCountStartsAgain) {
    shop.road.upgrade->SetValue(1, false, true);
    ConsumableBoosterService service(perks, config);
    ConsumableBoosterController controller(config, ConsumableBoosterPriceSet::Authored(), service, popup, granter);
    controller.Initialize();
    // PopupFrequency is 3, so a retry after two uses must stay silent, and the third use below
    // makes the offer due.
    FireBooster(2);
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::Retry));
    EXPECT_TRUE(popup.enqueued.empty()) << "two uses are not enough";
    FireBooster(1);
    // A new level or a restart from inside a run does not offer it; the count goes on.
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::New));
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::Restart));
    EXPECT_TRUE(popup.enqueued.empty());
    EXPECT_EQ(controller.BoosterUses(), 3);
    // The first retry with three uses counted opens the offer. The skipped restarts neither used
    // up the count nor added to it.
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::Retry));
    ASSERT_EQ(popup.enqueued, std::vector<std::string>{"auto"});
    EXPECT_EQ(popup.offered, config.DoubleBoosterProduct());
    EXPECT_EQ(controller.BoosterUses(), 0);
    // Without the booster upgrade nothing shows and the count stays.
    shop.road.upgrade->SetValue(0, false, true);
    FireBooster(5);
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::Retry));
    EXPECT_EQ(popup.enqueued.size(), 1u);
    EXPECT_EQ(controller.BoosterUses(), 5);
}

TEST_F(DoubleBoosterOffer, ThePriceSetPicksTheProductSoldAndItsGrantGoesThroughTheSameHandler) {
    auto& replacement = *config._bundleProduct;
    // Maps the standard booster to the bundle product, so selling one in place of the other can be
    // seen by comparing addresses.
    ConsumableBoosterPriceSet promo("promo", {{config._doubleBoosterProduct, &replacement}});
    config._priceSets = {&promo};
    struct Case {
        const char* id;
        // Ids match exactly, case included: "promo" finds the set, while "Promo", an empty id and
        // an unknown one all give null.
        ConsumableBoosterPriceSet* expected;
    } cases[] = {{"", nullptr}, {"promo", &promo}, {"Promo", nullptr}, {"missing", nullptr}};
    for (const auto& c : cases) {
        remote["PriceSet"] = c.id;
        EXPECT_EQ(config.ActivePriceSet(), c.expected) << c.id;
    }
    EXPECT_EQ(promo.Resolve(config._doubleBoosterProduct), &replacement);
    // A product without an entry in the set comes back unchanged, so callers can pass any product
    // through Resolve.
    EXPECT_EQ(promo.Resolve<IAPProductData>(&shop.Product("diamonds_small")), &shop.Product("diamonds_small"));

    shop.road.upgrade->SetValue(0, false, true);
    ConsumableBoosterService service(perks, config);
    // The set is handed over directly. The loop above left PriceSet at "missing", so the product
    // sold here follows from the constructor argument and not from the remote record.
    ConsumableBoosterController controller(config, promo, service, popup, granter);
    controller.Initialize();
    EXPECT_EQ(controller.SoldBooster(), &replacement);
    // The replacement bought: the booster level comes up to 1 and the reward screen grants the perk.
    ASSERT_EQ(shop.Buy("double_rocket_booster_bundle").status, Engine::PurchaseStatus::Success);
    EXPECT_EQ(shop.road.upgrade->Value(), 1);
    ASSERT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(screen.shown[0].rewards.size(), 2u);
}

TEST_F(DoubleBoosterOffer, TheBoughtBoosterIsTheRunsSecondChargeAndTheLegacyProductMakesItPermanent) {
    ConsumableBoosterService service(perks, config);
    ConsumableBoosterController controller(config, ConsumableBoosterPriceSet::Authored(), service, popup, granter);
    controller.Initialize();
    // Separate from the shop's own upgrade, so the booster level the module reads has to be set by
    // hand.
    MemoryRunUpgrades upgrades;
    upgrades.SetLevel(UpgradeType::Booster, 1);
    Player::Modules::PlayerBoosterModule module;
    module.Configure(&upgrades, &service);
    module.OnInit();
    module.OnLaunch({});
    // The base charge alone: the level is 1 and no perk is running yet.
    EXPECT_EQ(module.Charges(), 1);
    EXPECT_TRUE(service.ConsumableOfferEnabled());
    ASSERT_EQ(shop.Buy("double_rocket_booster_consumable").status, Engine::PurchaseStatus::Success);
    // The perk is granted when the reward screen reports its grant.
    ASSERT_EQ(screen.shown.size(), 1u);
    // The purchase by itself only opened the screen. This callback starts the perk, and the tick
    // after it comes before the service is asked.
    screen.shown[0].onGrantedAnimationFinished();
    perks.Tick();
    EXPECT_TRUE(service.IsConsumableActive());
    // Twelve hours are 43200 s; the tolerance of 5 leaves room for time that passes while the test
    // runs.
    EXPECT_NEAR(service.TimeLeft().count(), 12 * 3600.0, 5);
    // A new launch with the perk running has the base charge and the bought one, 1 + 1 = 2.
    module.OnLaunch({});
    EXPECT_EQ(module.Charges(), 2);
    // The module holds pointers to upgrades and service, so it is shut down while both are still
    // alive.
    module.OnDestroy();

    // Owning the legacy product: permanent, and every consumable offer is off.
    LocalStorage::SetBool(IAPProductData::OwnedKey("double_rocket_booster"), true);
    EXPECT_TRUE(service.OwnsPermanent());
    EXPECT_TRUE(service.HasDoubleCharge());
    EXPECT_FALSE(service.ConsumableOfferEnabled());
    EXPECT_FALSE(service.PermanentOfferEnabled());
    EXPECT_FALSE(shop.Product("double_rocket_booster_consumable").OwnerAllows());
}

TEST_F(DoubleBoosterOffer, WithTheConsumableVariantTheAutoTripleBlockHidesAndItsPurchaseGrantsThroughTheRewardScreenOnce) {
    using Runtime::Features::Rewards::RewardType;
    ConsumableBoosterService service(perks, config);
    Store::ShopBlockSlots slots;
    auto& autoTriple = dynamic_cast<Store::PerkProductData&>(shop.Product("auto_triple_coins"));
    // The state function always says visible, so when the block is hidden the cause is the variant
    // and not the state handed in.
    Store::AutoTripleCoinsOfferController offer(slots, service, granter, &autoTriple,
                                                [] {
                                                    Store::ShopBlockState s;
                                                    s.visible = true;
                                                    return s;
                                                },
                                                {});
    offer.Start();
    ASSERT_EQ(slots.Source(Store::ShopBlockSlot::Perk), &offer);
    // Asks the slot again on each call, so the same check serves before and after the variant is
    // switched.
    auto shown = [&] { return Store::ShopBlockSlots::ShowsBlock(slots.Source(Store::ShopBlockSlot::Perk)); };

    // The variant on: no block, and the product bought elsewhere shows one reward screen with the perk.
    EXPECT_FALSE(shown());
    ASSERT_EQ(shop.Buy("auto_triple_coins").status, Engine::PurchaseStatus::Success);
    ASSERT_EQ(screen.shown.size(), 1u);
    ASSERT_EQ(screen.shown[0].rewards.size(), 1u);
    EXPECT_EQ(screen.shown[0].rewards[0].Type, RewardType::AutoTripleRewards);
    // Counts groups waiting in the reward road, with 0 for no stored state. A second grant by the
    // product itself would show up here as 2.
    auto pendingGroups = [&] {
        const auto pending = shop.road.service.LoadPendingRewards();
        return pending ? pending->Rewards.size() : 0u;
    };
    EXPECT_EQ(pendingGroups(), 1u) << "no second grant from the product itself";
    // The group is filed under the consumable booster's id although auto_triple_coins was bought,
    // so code that looks up pending rewards by reason must expect that name.
    EXPECT_EQ(shop.road.service.LoadPendingRewards()->Transactions.at(0).Reason, "double_rocket_booster_consumable");

    // The variant off: the block shows and the product grants through its own step, once.
    remote["IsEnabled"] = false;
    EXPECT_TRUE(shown());
    EXPECT_FALSE(autoTriple.GrantsThroughRewards());
    screen.shown.clear();
    const auto before = pendingGroups();
    ASSERT_EQ(shop.Buy("auto_triple_coins").status, Engine::PurchaseStatus::Success);
    // Compared with the count taken just before, because the first purchase's group is still
    // pending: one group becomes two.
    EXPECT_EQ(pendingGroups(), before + 1);

    offer.Dispose();
    EXPECT_EQ(slots.Source(Store::ShopBlockSlot::Perk), nullptr);
    // Turned on again so that the check below means something: with the variant off the answer
    // would be false even if the controller's condition were still attached.
    remote["IsEnabled"] = true;
    EXPECT_FALSE(autoTriple.GrantsThroughRewards()) << "the condition goes with the controller";
}

TEST(DoubleBoosterRemoteData, AMissingOrBadRecordKeepsTheBoosterOffWithOneLogLine) {
    // No _lookUp is set here, so the config uses its own way of finding a record, and the made-up
    // id makes that search fail.
    ConsumableBoosterConfig config;
    config._remoteDataId = "NoSuchDataSet";
    std::vector<std::string> lines;
    auto listen = Engine::Log::AddListener([&](Engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(config.ConsumableVariantEnabled());
    // Only lines naming the id are counted, so other log output does not disturb the test. Three
    // questions must leave one line, as this is asked again and again during play.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("NoSuchDataSet") != std::string::npos; }),
              1);
    // Members of the wrong kind keep their defaults; a non-object is no record.
    std::string problem;
    auto data = ConsumableBoosterRemoteData::FromJson(
        nlohmann::json::parse(R"({"IsEnabled":"yes","PopupFrequency":-4,"BoosterDurationHours":6})"), &problem);
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->IsEnabled);
    EXPECT_EQ(data->PopupFrequency, 25);
    EXPECT_EQ(data->BoosterDurationHours, 6);
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(ConsumableBoosterRemoteData::FromJson(nlohmann::json::array()));
}

// ---- The limited offer ----

TEST(LimitedOffer, TheCountdownShowsHoursFromAnHourOn) {
    struct Case {
        float seconds;
        // Seconds round up before the format is chosen: 0.2 shows as 00:01 and 3599.5 becomes
        // 3600, which already takes the hour form. Zero and below show 00:00, and hours run past a
        // day, so 172800 reads 48:00:00.
        const char* text;
    } cases[] = {{0, "00:00"},    {-5, "00:00"},        {0.2f, "00:01"},   {59, "00:59"},       {299.2f, "05:00"},
                 {3599, "59:59"}, {3599.5f, "1:00:00"}, {3600, "1:00:00"}, {86399, "23:59:59"}, {172800, "48:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(FormatOfferCountdown(c.seconds), c.text) << c.seconds;
}

namespace {

// The reasons the offer's popup was shown for, as the analytics hear them.
struct ShownReasons : std::vector<std::string> {
    explicit ShownReasons(std::string popup) : name(std::move(popup)) {
        subscription = EventBus<PopupShownEvent>::Register(this, &ShownReasons::OnShown);
    }
    void OnShown(const PopupShownEvent& e) {
        // The event is shared by all popups; the name filter keeps other popups' reasons out of
        // the list.
        if (e.Name == name) push_back(e.Reason);
    }
    std::string name;
    Engine::Connection subscription;
};

// One object plays both the popup and the button, so calls that either of them receives end up in
// the same counters.
struct LimitedViews final : ILimitedOfferPopUp, ILimitedOfferButton {
    ShownReasons shown{LimitedOfferController::AnalyticsName};
    int enqueued = 0, timerTicks = 0, closed = 0;
    bool lastChance = false, requestShow = false, requestHide = false, highlighted = false;
    std::string popupTimer, buttonTimer;
    CallbackList<> click;
    // Leaves the timer text and the subscription alone, so events go on being recorded after a
    // reset.
    void Reset() {
        shown.clear();
        enqueued = timerTicks = closed = 0;
        lastChance = requestShow = requestHide = highlighted = false;
    }
    void Enqueue() override { ++enqueued; }
    void SetProductData(Store::LimitedTimeOfferProductData&) override {}
    void SetStoreReviewMode(bool) override {}
    void SetNormalMode() override { lastChance = false; }
    void SetLastChanceMode(bool) override { lastChance = true; }
    void SetTimerText(float s) override {
        // Reached through both interfaces, so one update of popup and button together adds 2.
        ++timerTicks;
        popupTimer = FormatOfferCountdown(s);
    }
    void SetPurchased() override {}
    void Close() override { ++closed; }
    bool IsLastChanceOpen() const override { return lastChance; }
    CallbackList<>& Clicked() override { return click; }
    void HighlightLowTimeLeft(bool on, bool) override { highlighted = on; }
    // Stays true once asked for, so a test can tell that the request came at some point even if a
    // later call took it back. Only Reset clears it; the hide request works the same way.
    void SetRequestShow(bool v) override { requestShow = requestShow || v; }
    void SetRequestHide(bool v) override { requestHide = requestHide || v; }
};
struct LimitedOfferFlow : ::testing::Test {
    ShellTest::TempStorage storage;
    Shop shop;
    Timers timers;
    RewardTest::Levels levels;
    struct Attempts final : IAttemptTracker {
        int total = 1;
        int CurrentLevelAttempts() const override { return 0; }
        int TotalAttempts() const override { return total; }
    } attempts;
    LimitedViews views;
    LimitedOfferRemote remote;
    LimitedOfferFlow() {
        levels.index = 4;
        // The first tier is off and the next two are on, so the medium offer with 3600 s must be
        // chosen over the large one with 60 s.
        remote.show[0] = 0;
        remote.show[1] = 1;
        remote.show[2] = 1;
        remote.duration[1] = 3600;
        remote.duration[2] = 60;
    }
    // A game session: the controller as the scene builds it.
    std::unique_ptr<LimitedOfferController> Session() {
        // The same views object is passed twice, as popup and as button. It belongs to the fixture
        // and outlives each controller, so its counters run on across sessions.
        auto offer = std::make_unique<LimitedOfferController>(levels, attempts, LimitedOfferViews{views, views}, timers, nullptr);
        offer->cheapOffer = dynamic_cast<Store::LimitedTimeOfferProductData*>(&shop.Product("cvr_offer_small"));
        offer->midOffer = dynamic_cast<Store::LimitedTimeOfferProductData*>(&shop.Product("cvr_offer_medium"));
        offer->expensiveOffer = dynamic_cast<Store::LimitedTimeOfferProductData*>(&shop.Product("cvr_offer_large"));
        // Without a delay the popup can open within the single tick below.
        offer->showPopUpDelay = 0;
        // Products and remote values go in before Start, which needs them to choose a tier. The
        // tick after it lets a test check the result as soon as Session returns.
        offer->LoadRemoteConfigs(remote);
        offer->Start();
        offer->Tick();
        return offer;
    }
};

} // namespace

TEST_F(LimitedOfferFlow, TheFirstTierOnIsSoldOnceAndItsLastChanceComesAfterARunAcrossARestart) {
    auto offer = Session();
    EXPECT_EQ(offer->ActiveOffer(), &shop.Product("cvr_offer_medium"));
    EXPECT_EQ(offer->OfferSecondsDuration(), 3600);
    EXPECT_EQ(views.shown, std::vector<std::string>{"force_show_offer"});
    EXPECT_EQ(views.enqueued, 1);
    EXPECT_TRUE(views.requestShow);
    EXPECT_EQ(views.popupTimer, "1:00:00");
    EXPECT_FALSE(views.highlighted);

    // The game closes and opens again: re-attached, never reopened by itself.
    offer.reset();
    timers.Pass(3400);
    offer = Session();
    // Still 1 from the first session: a running countdown brings back the button and the timer but
    // does not open the popup again.
    EXPECT_EQ(views.enqueued, 1);
    EXPECT_EQ(views.closed, 1);
    EXPECT_TRUE(views.highlighted) << "200 s left is under the highlight's 300";

    // Level loads re-attach: one countdown update a second, not one per attachment.
    for (int i = 0; i < 4; ++i) EventBus<LevelLoadingEndEvent>::Raise({});
    views.timerTicks = 0;
    timers.Pass(1);
    offer->Tick();
    // A second tick within the same second must add nothing, so the total stays at one popup
    // update and one button update.
    offer->Tick();
    EXPECT_EQ(views.timerTicks, 2) << "the popup and the button, once each";

    // The end comes during a run: the last chance waits for the menu.
    EnterState(GameState::Play);
    // 199 s were left, so the timer is now at -301. The tick removes it during the run, and the
    // pending last chance has to be remembered without it.
    timers.Pass(500);
    offer->Tick();
    EXPECT_FALSE(views.lastChance);
    EXPECT_FALSE(timers.Exists(LimitedOfferController::LIMITED_OFFER_TIMER_KEY));
    // The change of state alone opens the last chance; no tick follows before the checks.
    EnterState(GameState::Menu);
    EXPECT_TRUE(views.lastChance);
    EXPECT_TRUE(views.requestHide);
    EXPECT_EQ(views.shown.back(), "last_chance_offer");

    // Over for good: later sessions propose nothing.
    offer.reset();
    // Taken after the last chance, so whatever that added to the counter is not mistaken for a new
    // proposal.
    const int before = views.enqueued;
    offer = Session();
    EXPECT_EQ(views.enqueued, before);
    EXPECT_FALSE(offer->CanShowOffer());
}

TEST_F(LimitedOfferFlow, ACountdownThatRanOutWhileClosedOpensTheLastChanceAtOnceAndTakingTheBundleEndsIt) {
    {
        // This session only starts the countdown and leaves the running timer behind.
        auto offer = Session();
        offer.reset();
    }
    // Leaves the 3600 s timer at -400: it exists but no longer runs, which the next session must
    // take as ended and not as never started.
    timers.Pass(4000);
    auto offer = Session();
    EXPECT_TRUE(views.lastChance);
    EXPECT_EQ(views.shown.back(), "last_chance_offer");
    // Stored as soon as the last chance opens, with no purchase or closing needed, so quitting at
    // this point does not bring the offer back.
    EXPECT_TRUE(LocalStorage::GetBool(LimitedOfferController::LIMITED_OFFER_WAS_SHOWN_KEY, false));

    // A fresh player below the level gate sees nothing; taking the bundle ends the offer.
    LocalStorage::SetBool(LimitedOfferController::LIMITED_OFFER_WAS_SHOWN_KEY, false);
    timers.left.clear();
    levels.index = 0;
    views.Reset();
    offer.reset();
    offer = Session();
    EXPECT_EQ(views.enqueued, 0);
    EXPECT_TRUE(views.requestHide);
    // The level gate is checked again after a load, so the offer opens in the same session once
    // the level is high enough.
    levels.index = 5;
    EventBus<LevelLoadingEndEvent>::Raise({});
    offer->Tick();
    EXPECT_EQ(views.enqueued, 1);
    const int gems = shop.road.gems.Value();
    ASSERT_EQ(shop.Buy("cvr_offer_medium").status, Engine::PurchaseStatus::Success);
    EXPECT_EQ(shop.road.gems.Value(), gems + 900);
    EXPECT_TRUE(LocalStorage::GetBool(LimitedOfferController::LIMITED_OFFER_WAS_SHOWN_KEY, false));
    EXPECT_FALSE(timers.Exists(LimitedOfferController::LIMITED_OFFER_TIMER_KEY));
    EXPECT_EQ(views.closed, 1);
    // The product that was just sold is refused now, so its sale depends on the running offer and
    // not only on the product's own data.
    EXPECT_NE(shop.Buy("cvr_offer_medium").status, Engine::PurchaseStatus::Success) << "sold only while the offer runs";
}

// ---- The repurchase offer ----

namespace {

// Popup and button in one object, as for the limited offer. A percent or seconds of -1 means that
// Setup has not been called since the last reset.
struct RepurchaseViews final : IRepurchaseOfferPopup, IRepurchaseOfferButton {
    std::string product, original;
    int percent = -1, enqueued = 0, closed = 0;
    float seconds = -1;
    ShownReasons shown{RepurchaseOfferController::AnalyticsName};
    bool requestShow = false, requestHide = false;
    CallbackList<> click;
    void Reset() {
        product.clear();
        original.clear();
        percent = -1;
        enqueued = closed = 0;
        seconds = -1;
        shown.clear();
        requestShow = requestHide = false;
    }
    // Keeps what the popup was told, which shows whether the offer was rebuilt with the right
    // product, discount and time left.
    void Setup(Store::DiscountedIAPProductData& p, IAPProductData& o, int d, float s) override {
        product = p.ID();
        original = o.ID();
        percent = d;
        seconds = s;
    }
    void Enqueue() override { ++enqueued; }
    void Close() override { ++closed; }
    CallbackList<>& Clicked() override { return click; }
    void SetTimerText(float) override {}
    void SetOfferImage(const std::string&) override {}
    void SetRequestShow(bool v) override { requestShow = requestShow || v; }
    void SetRequestHide(bool v) override { requestHide = requestHide || v; }
};

struct RepurchaseOfferFlow : ::testing::Test {
    ShellTest::TempStorage storage;
    Shop shop;
    Timers timers;
    struct Attempts final : IAttemptTracker {
        int CurrentLevelAttempts() const override { return 0; }
        int TotalAttempts() const override { return 3; }
    } attempts;
    RepurchaseViews views;
    // This clock decides when a buyer has lapsed, while the countdown runs on timers. The two are
    // independent: a test moves now for the first and calls Pass for the second.
    DateTime now = DateTime::FromParts(2026, 3, 2, 12, 0, 0);
    RepurchaseOfferRemote remote{true, 86400, 48, 3};
    std::unique_ptr<RepurchaseOfferController> Session() {
        auto offer = std::make_unique<RepurchaseOfferController>(RepurchaseOfferViews{views, views}, attempts, timers);
        // Used when the last purchase has no discounted product of its own, as with coins_small.
        offer->_fallbackProduct = dynamic_cast<Store::DiscountedIAPProductData*>(&shop.Product("repurchase_diamonds_small"));
        for (const char* id : {"repurchase_diamonds_medium", "repurchase_diamonds_large", "repurchase_coins_large"})
            offer->_discountedProducts.push_back(dynamic_cast<Store::DiscountedIAPProductData*>(&shop.Product(id)));
        // Set before Start, because Start may already open the offer and has to judge the lapse by
        // the test's clock.
        offer->_utcNow = [this] { return now; };
        offer->LoadRemoteConfigs(remote);
        offer->Start();
        return offer;
    }
};

} // namespace

TEST_F(RepurchaseOfferFlow, ALapsedBuyerGetsTheDiscountOnceRebuiltFromItsRecordUntilItIsTaken) {
    auto offer = Session();
    EXPECT_EQ(views.enqueued, 0) << "no purchase yet: nothing lapsed";
    ASSERT_EQ(shop.Buy("diamonds_medium").status, Engine::PurchaseStatus::Success);
    // Noon on 2 March becomes noon on 4 March: the 48 hours are reached, yet the day rule still
    // holds the offer back. One more day opens it.
    now = now + TimeSpan::FromDays(2);
    EnterState(GameState::Menu);
    EXPECT_EQ(views.enqueued, 0) << "48 hours but only two calendar days";
    now = now + TimeSpan::FromDays(1);
    EnterState(GameState::Menu);
    ASSERT_EQ(views.enqueued, 1);
    EXPECT_EQ(views.product, "repurchase_diamonds_medium");
    EXPECT_EQ(views.original, "diamonds_medium");
    // The discount shown comes from the product pair: 25 for the medium diamonds, while the
    // fallback in the next test gives 20.
    EXPECT_EQ(views.percent, 25);
    EXPECT_EQ(views.seconds, 86400);
    EXPECT_EQ(views.shown, std::vector<std::string>{"force_show_offer"});

    // A restart: the popup is rebuilt from the stored record with the time left, not reopened.
    offer.reset();
    // Of 86400 s, 3600 have passed, which leaves the 82800 expected below.
    timers.Pass(3600);
    views.Reset();
    offer.reset();
    offer = Session();
    EXPECT_EQ(views.enqueued, 0);
    EXPECT_EQ(views.product, "repurchase_diamonds_medium");
    EXPECT_EQ(views.percent, 25);
    EXPECT_FLOAT_EQ(views.seconds, 82800);
    EXPECT_TRUE(views.requestShow);
    // A click on the button opens the popup under its own reason. The forced reason was cleared by
    // the reset, so this is the only entry.
    views.click();
    EXPECT_EQ(views.shown, std::vector<std::string>{"main_screen_button"});

    // Other products change nothing; taking the offered one ends it for good.
    EXPECT_NE(shop.Buy("repurchase_diamonds_large").status, Engine::PurchaseStatus::Success);
    const int gems = shop.road.gems.Value();
    ASSERT_EQ(shop.Buy("repurchase_diamonds_medium").status, Engine::PurchaseStatus::Success);
    EXPECT_EQ(shop.road.gems.Value(), gems + 500);
    EXPECT_EQ(views.closed, 1);
    EXPECT_TRUE(views.requestHide);
    EXPECT_FALSE(DiscountOfferData::Load().IsActive());
    // The record outlives the offer: it is no longer active, but this flag is what keeps a later
    // lapse from opening a second one.
    EXPECT_TRUE(DiscountOfferData::Load().hasBeenShown);
    // A new purchase followed by ten idle days would meet the trigger again, so the silence below
    // is due to the record alone.
    ASSERT_EQ(shop.Buy("diamonds_large").status, Engine::PurchaseStatus::Success);
    now = now + TimeSpan::FromDays(10);
    views.Reset();
    offer.reset();
    offer = Session();
    EXPECT_EQ(views.enqueued, 0);
}

TEST_F(RepurchaseOfferFlow, ACountdownThatEndedWhileClosedClosesTheOfferAtTheNextStart) {
    LocalStorage::SetString(RepurchaseTrigger::LastPurchaseIdKey, "coins_small"); // no discount of its own: the fallback
    // Written before the session starts, as if the purchase had been made five days ago, so Start
    // itself finds a lapsed buyer and no menu event is needed.
    LocalStorage::SetLong(RepurchaseTrigger::LastPurchaseTicksKey, (now - TimeSpan::FromDays(5)).Ticks());
    auto offer = Session();
    EXPECT_EQ(views.product, "repurchase_diamonds_small");
    EXPECT_EQ(views.percent, 20);
    offer.reset();
    // More than the 86400 s of the countdown, so the timer stands at -3600 when the next session
    // starts. That start must remove the timer and clear the record.
    timers.Pass(90000);
    views.Reset();
    offer.reset();
    offer = Session();
    EXPECT_TRUE(views.requestHide);
    EXPECT_FALSE(timers.Exists(RepurchaseOfferController::TIMER_KEY));
    EXPECT_FALSE(DiscountOfferData::Load().IsActive());
}

TEST(RepurchaseOffer, TheDiscountRoundsHalvesToEvenAndTheRecordReadsDefensively) {
    EXPECT_EQ(RepurchaseOfferController::DiscountPercent(0.2f), 20);
    EXPECT_EQ(RepurchaseOfferController::DiscountPercent(0.25f), 25);
    // 12.5 goes to 12 and 13.5 to 14, the even neighbour each time. Plain rounding up of halves
    // would give 13 for the first.
    EXPECT_EQ(RepurchaseOfferController::DiscountPercent(0.125f), 12);
    EXPECT_EQ(RepurchaseOfferController::DiscountPercent(0.135f), 14);
    struct Case {
        const char* text;
        // Two separate answers: parses means that the text is a JSON object, active that it holds
        // a complete offer. Members of the wrong kind make the offer inactive but do not make the
        // record unreadable.
        bool parses, active;
    } cases[] = {
        {R"({"offerProductId":"a","originalProductId":"b","discountPercent":25,"hasBeenShown":true})", true, true},
        {R"({"offerProductId":"a","hasBeenShown":true})", true, false}, // half an offer is none
        {R"({"offerProductId":7,"originalProductId":"b","discountPercent":"x"})", true, false},
        {"[]", false, false},
        {"{not json", false, false},
    };
    for (const auto& c : cases) {
        const auto data = DiscountOfferData::Parse(c.text);
        EXPECT_EQ(data.has_value(), c.parses) << c.text;
        if (data) {
            EXPECT_EQ(data->IsActive(), c.active) << c.text;
            // Writing a record out and reading it back must give an equal one, even for records
            // repaired on reading, or each save would change what is stored.
            EXPECT_EQ(DiscountOfferData::Parse(data->ToJson()), data) << c.text;
        }
    }
    ShellTest::TempStorage storage;
    Shop shop;
    LocalStorage::SetString(DiscountOfferData::STORAGE_KEY, "{broken");
    // Unreadable: no new one-time offer from it.
    EXPECT_TRUE(DiscountOfferData::Load().hasBeenShown);
}

// ---- The store's offer blocks ----

namespace {

// Answers follow from three flags. Ownership turns both offers off; otherwise the variant picks
// between them, so the consumable and the permanent offer are never on together.
struct FakeBoosterService final : IConsumableBoosterService {
    bool variant = false, ownsPermanent = false, legacy = true;
    bool HasDoubleCharge() const override { return ownsPermanent; }
    bool OwnsPermanent() const override { return ownsPermanent; }
    bool IsConsumableActive() const override { return false; }
    bool ConsumableOfferEnabled() const override { return variant && !ownsPermanent; }
    bool ConsumablePopupEnabled() const override { return false; }
    bool ConsumableVariantEnabled() const override { return variant; }
    bool PermanentOfferEnabled() const override { return legacy && !variant && !ownsPermanent; }
    std::chrono::duration<double> TimeLeft() const override { return {}; }
    void EnsureBoosterUpgrade() override {}
    void EnsureBoosterUpgradeIfOwned() override {}
};

} // namespace

TEST(ShopBlocks, EachBlockShowsByItsRule) {
    ShellTest::TempStorage storage;
    Shop shop;
    // No-ads: shown while neither no-ads product is owned, hidden once either is.
    std::vector<IAPProductData*> noAds{&shop.Product("no_ads"), &shop.Product("starter_pack")};
    EXPECT_TRUE(Store::ShopBlockRules::ShowsNoAds(noAds));
    ASSERT_EQ(shop.Buy("starter_pack").status, Engine::PurchaseStatus::Success);
    EXPECT_FALSE(Store::ShopBlockRules::ShowsNoAds(noAds));

    // Tickets: the feature on and the activation level (3) reached.
    struct TicketsCase {
        int enabled, level;
        bool shown;
    } tickets[] = {{1, 3, true}, {1, 2, false}, {0, 9, false}, {1, 10, true}};
    for (const auto& c : tickets) {
        // Changed under the same feature object, so the rule has to read the setting each time it
        // is asked.
        shop.road.ticketsEnabled = c.enabled;
        EXPECT_EQ(Store::ShopBlockRules::ShowsTickets(shop.road.ticketsFeature, c.level), c.shown) << c.enabled << " " << c.level;
    }

    // Consumable blocks: the booster's with the consumable offer; another perk's by replacesSmallPlanks.
    auto& booster = dynamic_cast<IPerkDurationProduct&>(shop.Product("double_rocket_booster_consumable"));
    auto& autoTriple = dynamic_cast<IPerkDurationProduct&>(shop.Product("auto_triple_coins"));
    struct BoosterCase {
        // With the variant off both blocks hide. With it on, the booster's block shows until the
        // permanent one is owned, whatever replaces says. The other block shows when owns and
        // replaces are equal, so a replacing block waits until the permanent booster is owned.
        bool variant, owns, replaces;
        bool booster, other;
    } cases[] = {
        {false, false, false, false, false}, {true, false, false, true, true}, {true, false, true, true, false},
        {true, true, false, false, false},   {true, true, true, false, true},
    };
    FakeBoosterService service;
    for (const auto& c : cases) {
        service.variant = c.variant;
        service.ownsPermanent = c.owns;
        EXPECT_EQ(Store::ShopBlockRules::ShowsConsumableBlock(booster, service, c.replaces), c.booster)
            << c.variant << c.owns << c.replaces;
        EXPECT_EQ(Store::ShopBlockRules::ShowsConsumableBlock(autoTriple, service, c.replaces), c.other)
            << c.variant << c.owns << c.replaces;
    }
    // The permanent double booster: its offer on, the variant off, not owned.
    service.variant = false;
    service.ownsPermanent = false;
    EXPECT_TRUE(service.PermanentOfferEnabled());

    // A slot's block shows only while a source is attached and says so.
    Store::ShopBlockSlots slots;
    int changes = 0;
    auto heard = slots.Changed().Add([&] { ++changes; });
    EXPECT_FALSE(Store::ShopBlockSlots::ShowsBlock(slots.Source(Store::ShopBlockSlot::Perk)));
    FakeBlockSource source;
    {
        // The returned handle is the attachment: when it goes at the end of the scope, the slot is
        // empty again. Attached alone is not enough, as the source still says hidden.
        auto attached = slots.Attach(Store::ShopBlockSlot::Perk, source);
        EXPECT_FALSE(Store::ShopBlockSlots::ShowsBlock(slots.Source(Store::ShopBlockSlot::Perk)));
        source.state.visible = true;
        EXPECT_TRUE(Store::ShopBlockSlots::ShowsBlock(slots.Source(Store::ShopBlockSlot::Perk)));
    }
    EXPECT_EQ(slots.Source(Store::ShopBlockSlot::Perk), nullptr);
    // One change for attaching and one for detaching. Setting the source's own visible flag
    // announces nothing; the next question simply reads it.
    EXPECT_EQ(changes, 2);
}
