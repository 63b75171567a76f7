// Black Friday: its calendar window, the shared cap with single takes and the buy-all, the grant
// that never goes past the cap, the automatic popup, the discount and the buy-all's price.
#include "TimedOfferTestSupport.h"

#include "game/shell/storage/LocalStorage.h"

using namespace TimedOfferTest;
using BF::BlackFridayController;
using Rewards::RewardType;

namespace {

// These tests drive one Black Friday controller as a player would: ask for a purchase, close the
// reward screens, then check counts, gems and what the screens were told. The fixture owns the
// fake clock, the products and the store. Begin builds a fresh session over them and End tears it
// down and reopens the store, so whatever survives a restart was saved. Screens are rebuilt with
// each session, and their counters of hides, closes and popups start again from there. The record
// test at the end needs no session and works on JSON text alone.
class BlackFriday : public ::testing::Test {
protected:
    explicit BlackFriday(const char* blackFriday = ShippedBlackFriday)
        : device(At("2026-11-28T12:00:00Z")), data(store.Path() / "data", ShippedChain, ShippedPiggy, blackFriday) {
        road.levels.index = 2;
        attempts.total = 1;
        // Card i pays i + 1 gems, so a gem total tells which cards were granted: the buy-all pays
        // 1 + 2 + 3 = 6. The config keeps the addresses of the fixture's products, so a test can
        // still change a price afterwards.
        for (std::size_t i = 0; i < cards.size(); ++i)
            config._offers.push_back(
                {&cards[i], {RewardTest::Group({RewardTest::Entry(RewardType::Gems, static_cast<int>(i + 1))})}});
        config._buyAllProduct = &buyAll;
        config._buyAllOriginalPriceProduct = &original;
    }
    ~BlackFriday() override { End(); }

    // Starts a session, ending a running one first, so a second call acts as a restart. The
    // returned reference dies at the next End or Begin; later code must use the new one or offer.
    BlackFridayController& Begin() {
        End();
        granter = std::make_unique<Rewards::RewardGranterController>(road.service, rewardScreen, flights, *road.skins);
        screens = std::make_unique<BFScreens>();
        offer = std::make_unique<BlackFridayController>(config, clock, *screens, *granter, road.levels, attempts, nullptr);
        offer->Initialize();
        offer->Start();
        return *offer;
    }
    void End() {
        // Nothing to do before the first Begin or after an explicit End, which lets Begin and the
        // destructor call this freely.
        if (!offer) return;
        // The controller goes before the granter and screens it was built over, and the store is
        // reopened once they are all gone.
        offer->Dispose();
        offer.reset();
        granter.reset();
        screens.reset();
        store.Reopen();
    }
    // A loop, because closing one reward screen can open the next queued one, as after a buy-all.
    void CloseRewards() {
        while (rewardScreen.open) rewardScreen.GrantAndClose();
    }

    // Members initialise in declaration order: store has to stay above data, whose constructor
    // uses its path.
    ShellTest::TempStorage store;
    ShellTest::FakeClock device;
    TimedDataSets data;
    RewardTest::Road road;
    RewardScreen rewardScreen;
    NoFlights flights;
    Clock clock;
    Attempts attempts;
    std::array<StandInOfferProduct, 3> cards{StandInOfferProduct{"com.test.bf_1", "$1.99"},
                                             StandInOfferProduct{"com.test.bf_2", "$2.99"},
                                             StandInOfferProduct{"com.test.bf_3", "$3.99"}};
    StandInOfferProduct buyAll{"com.test.bf_all", "$4.99"}, original{"com.test.bf_original", "$9.99"};
    BF::BlackFridayConfig config;
    std::unique_ptr<Rewards::RewardGranterController> granter;
    std::unique_ptr<BFScreens> screens;
    std::unique_ptr<BlackFridayController> offer;
};

TEST_F(BlackFriday, SingleTakesAndTheBuyAllShareTheCap) {
    struct Take {
        int card; // -1 for the buy-all
        std::vector<int> counts;
        int gems;
    };
    auto& bf = Begin();
    ASSERT_TRUE(bf.IsAvailable());
    int gems = 0;
    // The gem total runs 1, 7, 9. A buy-all raises each card's count by one but is a single
    // purchase, so the counts end at 2, 2, 1 while TotalPurchases is 3.
    for (const Take& take : {Take{0, {1, 0, 0}, 1}, Take{-1, {2, 1, 1}, 6}, Take{1, {2, 2, 1}, 2}}) {
        if (take.card < 0) bf.RequestBuyAllPurchase(nullptr);
        else bf.RequestOfferPurchase(take.card, nullptr);
        // Checked before CloseRewards, which may add further screens to shown.
        EXPECT_TRUE(rewardScreen.shown.back().showOnTop && rewardScreen.shown.back().keepUnderlyingPopupVisible);
        CloseRewards();
        gems += take.gems;
        EXPECT_EQ(bf.Service().State().PurchaseCounts, take.counts);
        EXPECT_EQ(road.gems.Value(), gems);
    }
    EXPECT_EQ(bf.Service().TotalPurchases(), 3);
    EXPECT_FALSE(bf.IsAvailable()) << "sold out";
    EXPECT_EQ(screens->button.hides, 1);
    EXPECT_EQ(screens->popup.closes, 1) << "closing the last reward screen closes the sold-out popup";
    EXPECT_TRUE(screens->popup.setups.back().IsOutOfStock);
    EXPECT_FALSE(screens->popup.setups.back().CanBuyAll);

    // Past the cap nothing is sold; a purchase the store completed all the same (two were under
    // way at once) is paid and not counted again.
    bf.RequestOfferPurchase(2, nullptr);
    // The refusal comes before the product is taken, so the store sees no purchase.
    EXPECT_EQ(cards[2].takes, 0);
    // Completes the purchase without asking the offer. Card 2 pays its 3 gems on top of 9, and the
    // total stays at 3.
    cards[2].TakeIgnoringRule();
    CloseRewards();
    EXPECT_EQ(road.gems.Value(), 9 + 3);
    EXPECT_EQ(bf.Service().TotalPurchases(), 3);
}

TEST_F(BlackFriday, ThreeTakesOfOneCardAndABuyAllFirstGrantInCardOrder) {
    auto& bf = Begin();
    bf.RequestBuyAllPurchase(nullptr);
    ASSERT_FALSE(rewardScreen.shown.empty());
    EXPECT_EQ(bf.Service().State().PurchaseCounts, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(bf.Service().RemainingPurchases(), 2);
    // Read while the reward screen is still open: the rewards are already queued in storage, one
    // group per card, before the player closes anything.
    const auto queued = road.service.LoadPendingRewards();
    ASSERT_TRUE(queued);
    ASSERT_EQ(queued->Rewards.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(queued->Rewards[static_cast<std::size_t>(i)].Rewards[0].Amount, i + 1);
    EXPECT_EQ(queued->Transactions.front().ButtonId, "black_friday_all");
    CloseRewards();
    bf.RequestOfferPurchase(0, nullptr);
    CloseRewards();
    bf.RequestOfferPurchase(0, nullptr);
    CloseRewards();
    // One card may take all that the cap leaves: two single takes on top of the buy-all bring card
    // 0 to 3.
    EXPECT_EQ(bf.Service().State().PurchaseCounts, (std::vector<int>{3, 1, 1}));
    EXPECT_TRUE(bf.Service().IsOutOfStock());
}

TEST_F(BlackFriday, TheWindowTheGateAndTheAutomaticPopup) {
    road.levels.index = 0; // level 1, below the gate of 2
    auto& bf = Begin();
    EXPECT_FALSE(bf.IsAvailable());
    EventBus<PreloadingCompleteEvent>::Raise({});
    // Index 1 is level 2, so the gate lets its own level in.
    road.levels.index = 1;
    bf.Advance(1);
    EXPECT_TRUE(bf.IsAvailable());
    EXPECT_TRUE(screens->popup.shown.empty()) << "a session that began below the gate owes no popup";
    End();
    // A new session over the same store, now starting above the gate, gets the popup that the
    // first one did not.
    auto& again = Begin();
    EventBus<PreloadingCompleteEvent>::Raise({});
    EXPECT_EQ(screens->popup.shown, std::vector<std::string>{"auto"});
    End();
    Begin();
    EventBus<PreloadingCompleteEvent>::Raise({});
    EXPECT_TRUE(screens->popup.shown.empty()) << "once a window";
    (void)again;
    // 1 December 00:00 is past the last day.
    device.Advance(2.5 * 86400.0);
    // The end of the window is noticed on an update, which hides the button; hides counts this
    // session only.
    offer->Advance(1);
    EXPECT_FALSE(offer->IsAvailable());
    EXPECT_EQ(screens->button.hides, 1);
}

TEST_F(BlackFriday, TheDiscountAndAnEmptyBuyAllPrice) {
    struct Row {
        double buyAll, original;
        int percent;
    };
    // GetDiscountPercent is static, so the rows need no session. 4.99 of 9.99 is about 50 percent
    // off; a buy-all dearer than the original gives 0, not a negative number, and an original
    // price of 0 gives 0 as well.
    for (const Row& row : {Row{4.99, 9.99, 50}, Row{19.99, 9.99, 0}, Row{4.99, 0, 0}, Row{5, 10, 50}, Row{0.5, 1, 50}}) {
        buyAll.priceValue = row.buyAll;
        original.priceValue = row.original;
        EXPECT_EQ(BlackFridayController::GetDiscountPercent(&buyAll, &original), row.percent)
            << row.buyAll << " of " << row.original;
    }
    EXPECT_EQ(BlackFridayController::GetDiscountPercent(&buyAll, nullptr), 0);
    // Without a price text the buy-all cannot be offered: the display data says so, and a direct
    // request is refused too.
    buyAll.SetPrice("");
    auto& bf = Begin();
    const auto shown = bf.GetDisplayData();
    EXPECT_TRUE(shown.BuyAllPrice.empty());
    EXPECT_FALSE(shown.CanBuyAll);
    EXPECT_EQ(shown.BuyAllDiscountPercent, 0);
    bf.RequestBuyAllPurchase(nullptr);
    EXPECT_EQ(buyAll.takes, 0);
}

TEST(BlackFridayRecord, StoredAndRemoteRecordsAreCheckedOnLoad) {
    using BF::BlackFridayLocalStorage;
    BF::BlackFridayState state{639000000000000000, true, 2, {1, 0, 1}};
    EXPECT_EQ(BlackFridayLocalStorage::Parse(BlackFridayLocalStorage::ToJson(state)), state);
    // Each of these rejects the whole record: empty text, a root that is no object, a negative
    // total, and fields of the wrong type.
    for (const char* bad : {"", "7", R"({"TotalPurchases":-1})", R"({"WindowStartTicks":"x"})", R"({"PurchaseCounts":3})"})
        EXPECT_FALSE(BlackFridayLocalStorage::Parse(bad)) << bad;
    // A damaged count list is dropped; the service then starts the counts afresh.
    const auto damaged = BlackFridayLocalStorage::Parse(R"({"TotalPurchases":1,"PurchaseCounts":[1,-4]})");
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->PurchaseCounts.empty());
    EXPECT_EQ(damaged->TotalPurchases, 1);

    std::string problem;
    // A level given as text is not converted to 3: MinLevel stays at 2, the rest still loads, and
    // problem receives a message.
    const auto remote = BF::BlackFridayRemoteData::FromJson(R"({"IsEnabled":true,"MinLevel":"3","ScheduleStart":"2026-11-27"})",
                                                            &problem);
    ASSERT_TRUE(remote);
    EXPECT_TRUE(remote->IsEnabled);
    EXPECT_EQ(remote->MinLevel, 2);
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(BF::BlackFridayRemoteData::FromJson("[]"));
}

} // namespace
