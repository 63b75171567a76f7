// The store: what each product kind grants, the processed-transaction ledger under replays and
// restores, ownership, offer-bound products and the local test store itself.
#include "game/economy/rewards/RewardGranterService.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"

#include "../shell/ShellTestSupport.h"
#include "StoreTestSupport.h"
#include "game/store/StoreScreen.h"
#include "game/store/ReviewShop.h"
#include "game/store/PromotionAttentionNotification.h"
#include "game/store/Products.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

using namespace StoreTest;
using Engine::PurchaseStatus;
using Frostmere::Runtime::Features::Rewards::RewardType;

namespace {

// Gives a test its own temporary storage, a shop on top of it and a recording of the currency
// transactions raised meanwhile. A purchase made through Buy runs from the local test store to the
// purchase service, whose grants show up in the road's balances, in `transactions` or in the
// pending reward queue, so tests compare those three. The order of the members matters: storage
// comes before the shop that reads and writes it, and the vector comes before the listener that
// appends to it, so both outlive their users.
class Store : public ::testing::Test {
protected:
    ShellTest::TempStorage storage;
    Shop shop;
    std::vector<CurrencyTransactionEvent> transactions;
    Engine::Connection listening = EventBus<CurrencyTransactionEvent>::Register(
        this, std::function<void(const CurrencyTransactionEvent&)>(
                  [this](const CurrencyTransactionEvent& e) { transactions.push_back(e); }));
    // Reads the pending queue back from the reward service; no queue at all counts as zero
    // entries.
    int Queued() {
        auto q = shop.road.service.LoadPendingRewards();
        return q ? static_cast<int>(q->Rewards.size()) : 0;
    }
};

} // namespace

// Each kind's grant on its first purchase: balances, transaction texts and queued rewards.
TEST_F(Store, EachKindGrantsWhatItSells) {
    // The four numbers are changes caused by one purchase, not balances. A null buttonName marks a
    // product that must raise no currency transaction.
    struct Case {
        const char* product;
        int gems, coins, tickets, queued;
        const char* buttonName;
        const char* location;
    };
    const Case cases[] = {
        {"diamonds_small", 80, 0, 0, 0, "80 Gems for IAP", "iaps shop"},
        {"coins_large", 0, 30000, 0, 0, "30000 Coins for IAP", "iaps shop"},
        {"tickets_pack", 0, 0, 10, 0, "10 Tickets for IAP", "iaps shop"},
        {"starter_pack", 250, 0, 0, 0, "250 Gems for Started Pack", "iaps shop"},
        {"no_ads", 0, 0, 0, 0, nullptr, nullptr},
        {"auto_triple_coins", 0, 0, 0, 1, nullptr, nullptr},
        {"hill_helper_pack", 0, 15000, 5, 0, "5 Tickets for IAP", "iaps shop"},
    };
    // All cases share one shop, so balances pile up and the values before the purchase have to be
    // taken first. After diamonds_small the gems stand at 80, and starter_pack then brings them to
    // 330, which passes as a change of 250.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        const int gems = shop.road.gems.Value(), coins = shop.road.coins.Value(), tickets = shop.road.tickets.Value();
        const int queued = Queued();
        transactions.clear();
        ASSERT_EQ(shop.Buy(c.product).status, PurchaseStatus::Success);
        EXPECT_EQ(shop.road.gems.Value() - gems, c.gems);
        EXPECT_EQ(shop.road.coins.Value() - coins, c.coins);
        EXPECT_EQ(shop.road.tickets.Value() - tickets, c.tickets);
        EXPECT_EQ(Queued() - queued, c.queued);
        if (c.buttonName) {
            ASSERT_FALSE(transactions.empty());
            // Only the last transaction is compared. hill_helper_pack pays both coins and tickets
            // and its row expects the ticket text, so its tickets must be booked after its coins.
            EXPECT_EQ(transactions.back().transactionReason, "iap_purchase");
            EXPECT_EQ(transactions.back().buttonName, c.buttonName);
            EXPECT_EQ(transactions.back().buttonID, "NULL");
            EXPECT_EQ(transactions.back().location, c.location);
        } else {
            EXPECT_TRUE(transactions.empty());
        }
    }
    // The perk waits on the reward road as its timed entry.
    auto q = shop.road.service.LoadPendingRewards();
    // Stops the test here when there is no queue, since the next lines dereference it.
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Rewards.back().Rewards.at(0).Type, RewardType::AutoTripleRewards);
    EXPECT_FLOAT_EQ(q->Rewards.back().Rewards.at(0).Percentage, 24.0f);
}

// ProcessTransaction answers whether this call processed the transaction. The id decides that, not
// the product: tx-1 is refused on a repeat, also after the storage is reopened, while tx-2 pays
// for the same product again.
TEST_F(Store, AReplayedTransactionGrantsNothingAgain) {
    auto& gems = shop.Product("diamonds_medium");
    EXPECT_TRUE(shop.service.ProcessTransaction(gems, "tx-1", {}));
    EXPECT_FALSE(shop.service.ProcessTransaction(gems, "tx-1", {}));
    storage.Reopen();
    EXPECT_FALSE(shop.service.ProcessTransaction(gems, "tx-1", {}));
    EXPECT_TRUE(shop.service.ProcessTransaction(gems, "tx-2", {}));
    // Two accepted transactions at 500 gems each; the two refused repeats added nothing.
    EXPECT_EQ(shop.road.gems.Value(), 1000);
    // Ids that could not be a save key are refused, and grant nothing.
    for (const char* bad : {"", "a b", "x/../y", "quote'"}) EXPECT_FALSE(shop.service.ProcessTransaction(gems, bad, {})) << bad;
    EXPECT_EQ(shop.road.gems.Value(), 1000);
}

// Buying on the platform directly, with an empty callback, goes around the service, so a completed
// receipt exists that nobody has granted.
TEST_F(Store, ATransactionLeftUnfinishedIsGrantedOnceAtTheNextStart) {
    // The store completed it, but the game never heard (it was killed in between).
    shop.platform.Purchase("diamonds_small", {});
    ASSERT_EQ(shop.platform.UnfinishedTransactions().size(), 1u);
    EXPECT_EQ(shop.road.gems.Value(), 0);
    // Grants the waiting transaction and also finishes it on the platform. Both halves matter: the
    // list must be empty afterwards, and the second call must leave the gems at 80.
    shop.service.ProcessUnfinished();
    EXPECT_EQ(shop.road.gems.Value(), 80);
    EXPECT_TRUE(shop.platform.UnfinishedTransactions().empty());
    shop.service.ProcessUnfinished();
    EXPECT_EQ(shop.road.gems.Value(), 80);
}

TEST_F(Store, OwnershipComesFromAPurchaseOrARestoreOnly) {
    auto& starter = shop.Product("starter_pack");
    EXPECT_FALSE(starter.IsPurchased());
    EXPECT_TRUE(starter.CanBePurchased());
    ASSERT_EQ(shop.Buy("starter_pack").status, PurchaseStatus::Success);
    EXPECT_TRUE(starter.IsPurchased());
    EXPECT_FALSE(starter.CanBePurchased());
    // The product is owned by now, so the purchase itself is refused and the gems stay at 250.
    EXPECT_EQ(shop.Buy("starter_pack").status, PurchaseStatus::Failed);
    EXPECT_EQ(shop.road.gems.Value(), 250);

    // Restore on this device: known transactions grant nothing.
    int granted = -1;
    // The callback receives the number of products granted. Starting from -1 tells a restore that
    // granted 0 from one whose callback did not run.
    shop.service.Restore([&](int n) { granted = n; });
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(shop.road.gems.Value(), 250);

    // A wiped device (the store keeps its receipts): the restore owns it again and pays the
    // bonus once, since this device never had it.
    const auto receipts = LocalStorage::GetString(ReceiptsKey, "");
    // The wipe takes the receipts along with the game's own records because both live in the same
    // key-value store. That is why their text is copied before and put back after.
    LocalStorage::DeleteAllAndRaiseCleared();
    LocalStorage::SetString(ReceiptsKey, receipts);
    // Starts the balance from zero, so the 250 gems seen below can only be what the restore paid.
    shop.road.gems.SetValue(0, true, true);
    EXPECT_FALSE(starter.IsPurchased());
    shop.service.Restore([&](int n) { granted = n; });
    EXPECT_EQ(granted, 1);
    EXPECT_TRUE(starter.IsPurchased());
    EXPECT_EQ(shop.road.gems.Value(), 250);
    shop.service.Restore([&](int n) { granted = n; });
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(shop.road.gems.Value(), 250);
    // Consumables are not given back by a restore.
    EXPECT_EQ(shop.Buy("diamonds_small").status, PurchaseStatus::Success);
    shop.service.Restore([&](int n) { granted = n; });
    EXPECT_EQ(granted, 0);
}

// The bonus is remembered per product, apart from the transaction ledger. Transactions a and b are
// both new and both accepted, yet the gems stop at 250 instead of 500. no_ads sells no currency,
// so no bonus key may be written for it.
TEST_F(Store, TheNoAdsBonusIsPaidOnlyOnceAndNeedsACurrency) {
    auto& starter = shop.Product("starter_pack");
    EXPECT_TRUE(shop.service.ProcessTransaction(starter, "a", {}));
    EXPECT_TRUE(shop.service.ProcessTransaction(starter, "b", {}));
    EXPECT_EQ(shop.road.gems.Value(), 250);
    EXPECT_TRUE(LocalStorage::HasKey(NoAdsProductData::BonusKey("starter_pack")));
    EXPECT_TRUE(shop.service.ProcessTransaction(shop.Product("no_ads"), "c", {}));
    EXPECT_FALSE(LocalStorage::HasKey(NoAdsProductData::BonusKey("no_ads")));
}

TEST_F(Store, AnOfferBoundProductIsSoldOnlyWhenItsOfferAllows) {
    auto& offer = shop.Product("leacher_offer");
    EXPECT_EQ(shop.Buy("leacher_offer").status, PurchaseStatus::Failed);
    bool open = false;
    // The check is asked again at purchase time and captures `open` by reference, so changing the
    // flag below is enough to open the sale. Before this line the product has no check, and that
    // refuses the sale as well.
    offer.SetOwnerCheck([&] { return open; });
    EXPECT_EQ(shop.Buy("leacher_offer").status, PurchaseStatus::Failed);
    open = true;
    int heard = 0;
    auto c = offer.OnPurchased.Add([&] { ++heard; });
    transactions.clear();
    // The request is filled by position. Its second value, leacher_shop, is the one expected as
    // the transaction's location, not the "iaps shop" further along.
    ASSERT_EQ(shop.Buy("leacher_offer", PurchaseRequest{{}, "leacher_shop", "Leacher", "menu", "iaps shop", {}, {}}).status,
              PurchaseStatus::Success);
    EXPECT_EQ(heard, 1);
    // The discount pays the original's amount, booked under the selling shop.
    EXPECT_EQ(shop.road.gems.Value(), 1200);
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_EQ(transactions[0].location, "leacher_shop");
}

TEST_F(Store, ACancelledOrFailedPurchaseGrantsNothing) {
    shop.platform.SetConfirm([](const Engine::LocalTestStore::Product&, std::function<void(bool)> answer) { answer(false); });
    EXPECT_EQ(shop.Buy("diamonds_small").status, PurchaseStatus::Cancelled);
    EXPECT_EQ(shop.road.gems.Value(), 0);
    EXPECT_TRUE(shop.platform.UnfinishedTransactions().empty());
    Engine::PurchaseResult r;
    // Asks the platform directly because Shop::Buy dereferences the catalogue entry, which an
    // unknown id does not have. The result must be Failed and not Cancelled, although the
    // declining confirmation is still set.
    shop.platform.Purchase("not_sold", [&](const Engine::PurchaseResult& x) { r = x; });
    EXPECT_EQ(r.status, PurchaseStatus::Failed);
}

TEST(LocalTestStoreReceipts, DamagedTextKeepsOnlyWellFormedReceipts) {
    using R = Engine::LocalTestStore::Receipt;
    struct Case {
        const char* text;
        std::size_t kept;
        bool damaged;
    };
    // Empty text means no receipts and is not damage, while valid JSON that is no array is. A
    // missing "finished" is accepted. In the last row a space in the id, an empty product, a
    // numeric id and a bare 7 each drop one entry, and only "d" remains.
    const Case cases[] = {
        {"", 0, false},
        {"not json", 0, true},
        {"{}", 0, true},
        {R"([{"tx":"a","product":"p","finished":true},{"tx":"b","product":"q"}])", 2, false},
        {R"([{"tx":"a b","product":"p"},{"tx":"c","product":""},{"tx":3,"product":"p"},7,{"tx":"d","product":"p"}])", 1, true},
    };
    for (const auto& c : cases) {
        bool damaged = false;
        EXPECT_EQ(Engine::LocalTestStore::ParseReceipts(c.text, &damaged).size(), c.kept) << c.text;
        EXPECT_EQ(damaged, c.damaged) << c.text;
    }
    // Holds one finished and one unfinished receipt, so the round trip covers both flag values as
    // well as the order.
    const std::vector<R> round{{"x1", "p", true}, {"x2", "q", false}};
    EXPECT_EQ(Engine::LocalTestStore::ParseReceipts(Engine::LocalTestStore::FormatReceipts(round)), round);
}

TEST(ProductRules, DiscountStepsAndPerkLabels) {
    struct Case {
        double price, reference;
        int step, expected;
    };
    // The discount goes to the nearest step: 4.99 of 9.99 is about 50.05 % and gives 50, so it is
    // not rounded up, while 1.99 of 2.99 is about 33.4 % and gives 35, so it is not cut down. A
    // price of zero, a price at or above the reference, or a step of zero gives 0.
    const Case cases[] = {{4.99, 9.99, 10, 50}, {5.5, 10, 10, 50}, {10, 10, 10, 0},    {11, 10, 10, 0},
                          {5, 10, 0, 0},        {0, 10, 10, 0},    {1.99, 2.99, 5, 35}};
    for (const auto& c : cases)
        EXPECT_EQ(ReferencePriceDiscount::StepPercent(c.price, c.reference, c.step), c.expected) << c.price << " " << c.reference;

    // The last callable supplies the 24 that the label turns into "24H".
    AutoTripleCoinsProductData perk({}, [] { return true; }, [] { return 24; });
    EXPECT_EQ(perk.GetDurationLabel("auto_triple_coins"), "24H");
    EXPECT_EQ(perk.GetDurationLabel("double_rocket_booster_consumable"), "");
    EXPECT_THROW(PerkProductData::BuildReward("nope", 1), std::invalid_argument);
    EXPECT_EQ(PerkProductData::BuildReward("double_rocket_booster_consumable", 2).Rewards.at(0).Type,
              RewardType::DoubleRocketBoosterConsumableTime);
}

TEST_F(Store, APerkWhoseGrantGoesThroughItsOfferQueuesNothingButStillTellsListeners) {
    auto& perk = dynamic_cast<PerkProductData&>(shop.Product("auto_triple_coins"));
    // A condition that answers true means the grant is handled elsewhere: the purchase succeeds
    // and listeners hear it, but the one queue entry this product otherwise adds must be missing.
    perk.SetRewardGrantCondition([] { return true; });
    int heard = 0;
    auto c = perk.OnPurchased.Add([&] { ++heard; });
    ASSERT_EQ(shop.Buy("auto_triple_coins").status, PurchaseStatus::Success);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(Queued(), 0);
}

TEST(StoreScreenRules, RefillCountdownAndTheScrollToTheGems) {
    // Part seconds round up, so 59.2 becomes 60 and shows as a full minute. The hours appear once
    // there is one: 3600 gives three fields, 0 only two.
    EXPECT_EQ(IAPStoreUI::FormatCountdown(59.2f), "01:00");
    EXPECT_EQ(IAPStoreUI::FormatCountdown(0), "00:00");
    EXPECT_EQ(IAPStoreUI::FormatCountdown(3600), "01:00:00");
    EXPECT_EQ(IAPStoreUI::FormatCountdown(86399), "23:59:59");
    struct Case {
        float content, view, y, h, position;
        std::optional<float> goal;
    };
    // Position 1 is the top of the list and 0 the bottom. With content 2000 and view 600 the list
    // can travel 1400. An item at -1400 goes to the middle by moving 1400 - 300 = 1100, hence 1 -
    // 1100/1400. At -1900 the move would be 1600, more than the travel, so the goal is held at 0.
    const Case cases[] = {
        {500, 600, -100, 50, 1, std::nullopt},         // everything fits
        {2000, 600, -100, 50, 1, std::nullopt},        // already in view
        {2000, 600, -1400, 100, 1, 1 - 1100.0f / 1400}, // below: its point to the middle
        {2000, 600, -1900, 100, 1, 0.0f},              // as far as the list goes
        {2000, 600, -580, 100, 1, 1 - 280.0f / 1400},  // only 20 % showing is not enough
        {2000, 600, -540, 100, 1, std::nullopt},       // 60 % showing is
    };
    for (const auto& c : cases) {
        const auto goal = IAPStoreUI::GemsScrollGoal(c.content, c.view, c.y, c.h, c.position);
        // An empty goal means no scrolling is needed. Stopping on a mismatch also keeps the
        // comparison below from reading an empty expected value.
        ASSERT_EQ(goal.has_value(), c.goal.has_value()) << c.y;
        if (goal) {
            EXPECT_NEAR(*goal, *c.goal, 1e-5f) << c.y;
        }
    }
}

TEST(ReviewShop, OneProductPerIdInTheReviewOrder) {
    using P = ReviewShopProducts;
    EXPECT_EQ(P::SplitTrailingNumber("gems10"), (std::pair<std::string, long long>{"gems", 10}));
    EXPECT_EQ(P::SplitTrailingNumber("gems"), (std::pair<std::string, long long>{"gems", -1}));
    EXPECT_EQ(P::SplitTrailingNumber(""), (std::pair<std::string, long long>{"", -1}));
    EXPECT_EQ(P::SplitTrailingNumber("gems99999999999"), (std::pair<std::string, long long>{"gems99999999999", -1}));
    // One more than the largest 32-bit int. A number that does not fit stays part of the prefix
    // and the result is -1, as if there were none, although the pair could hold it.
    EXPECT_EQ(P::SplitTrailingNumber("gems2147483648"), (std::pair<std::string, long long>{"gems2147483648", -1}));

    auto make = [](std::string asset, std::string id, bool isNew = false) {
        IAPProductData::Fields f;
        f.assetName = std::move(asset);
        f.id = std::move(id);
        f.reviewModeIsNew = isNew;
        return f;
    };
    // The asset names run against the ids: a is pack10, b is pack2, c is pack. Sorting by asset
    // name would give a, b, c, so the expected c, b, a can only come from the ids.
    IAPProductData plain10(make("a", "pack10")), plain2(make("b", "pack2")), plain(make("c", "pack"));
    IAPProductData fresh(make("z", "zzz", true)), empty(make("e", ""));
    DiscountedIAPProductData discounted(make("a0", "pack2"), &plain2);
    IAPProductData offer(make("o", "offer"));
    offer.SetOfferBound(true);
    // The discounted product stands before plain2, so keeping simply the first product of an id
    // would pick the wrong one. The product with an empty id and the null entry must be skipped.
    const auto order = P::SelectOnePerBundleId({&plain10, &discounted, &plain2, &plain, &fresh, &empty, &offer, nullptr});
    std::vector<std::string> assets;
    for (auto* p : order) assets.push_back(p->AssetName());
    // New first; then the prefix and the number (none before 2 before 10); the discounted
    // double of pack2 and the offer's product are left out.
    EXPECT_EQ(assets, (std::vector<std::string>{"z", "c", "b", "a"}));
    EXPECT_TRUE(P::SelectOnePerBundleId({}).empty());
}

TEST(PromotionMarker, PlaysWhileAPackIsPromotedAndStopsWhenNoneIs) {
    Engine::Runtime runtime;
    runtime.AddSystem<Engine::TweenManager>(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("ui");
    Frostmere::Currency gems("gems_promo");
    Frostmere::Store::IAPProductData::Fields fields;
    fields.assetName = "gems_small";
    // The two packs differ only in the last argument, and that 200 is what makes the second one
    // promoted.
    Frostmere::Store::CurrencyProductData plain(fields, gems, 100), promoted(fields, gems, 100, 200);
    auto& markerObject = scene.CreateObject("Marker");
    auto& marker = markerObject.AddComponent<Frostmere::UI::AttentionNotification>();
    int states = 0;
    auto heard = marker.OnStateUpdated.Add([&](bool) { ++states; });
    markerObject.SetActive(false);
    auto& host = scene.CreateObject("StoreButton");
    // Kept inactive until the marker and the packs are set, so that activating the host below
    // makes its first check with both in place.
    host.SetActive(false);
    auto& promotion = host.AddComponent<Frostmere::Runtime::UI::PromotionAttentionNotification>();
    promotion._notification = &marker;
    promotion._packs = {&plain, &promoted};
    // Drops whatever was counted during the setup, so the 1 expected below belongs to the
    // activation alone.
    states = 0;
    host.SetActive(true);
    EXPECT_TRUE(markerObject.ActiveSelf()) << "the second pack is promoted";
    EXPECT_EQ(states, 1);
    runtime.Frame(0.3);
    EXPECT_NEAR(markerObject.GetTransform().LocalScale().x, 1.0f, 0.05f);
    promotion._packs = {&plain};
    // Replacing the list has no effect by itself here; Refresh looks at the packs again and stops
    // the marker.
    promotion.Refresh();
    EXPECT_FALSE(markerObject.ActiveSelf());
    promotion._packs = {};
    promotion.Refresh();
    EXPECT_FALSE(markerObject.ActiveSelf()) << "no packs stops the marker";
    // The runtime is declared first and so destroyed last. Ending the scenes here takes the
    // components down while the packs, the currency and the counter they refer to still exist.
    runtime.DestroyScenes();
}
