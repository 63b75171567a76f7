// The coin rush sold through the real store: the store asks the offer before each take, and a
// purchase the offer started is paid for even when the store's confirmation comes after the
// window has closed.
#include "OfferTestSupport.h"

#include "engine/services/LocalTestStore.h"
#include "game/liveops/StoreOfferProduct.h"
#include "game/store/ShippedCatalog.h"
#include "game/store/StoreService.h"

using namespace OfferTest;
using Frostmere::Runtime::Features::LiveOps::StoreOfferProduct;

namespace {

class StoreOffer : public Offers {
protected:
    StoreOffer() {
        catalog->SetPriceSource([this](const std::string& id) { return platform.Price(id); });
        Store::IAPProductData::Fields f;
        f.assetName = f.id = "com.test.coin_rush";
        f.listPrice = {"€2.99", 2.99, "EUR"};
        auto& made = catalog->Add(
            std::make_unique<Store::OfferProductData>(std::move(f), Store::OfferProductData::Offer::ScheduledOffer));
        offerProduct = std::make_unique<StoreOfferProduct>(made, service);
        coinRushConfig._iapProduct = offerProduct.get();
    }
    // The offer lets go of the product before the store goes.
    ~StoreOffer() override { End(); }
    std::unique_ptr<Store::ProductCatalog> catalog = Store::BuildShippedCatalog(road.currencies);
    Engine::LocalTestStore platform{[this](const std::string& id) -> std::optional<Engine::LocalTestStore::Product> {
                                        auto* p = catalog->FindById(id);
                                        if (!p) return std::nullopt;
                                        return Engine::LocalTestStore::Product{p->ID(), p->Type(), p->ListPrice()};
                                    },
                                    {[] { return LocalStorage::GetString("LocalStore_Receipts", ""); },
                                     [](const std::string& t) { LocalStorage::SetString("LocalStore_Receipts", t); }}};
    Store::ImmediateGrantEffects effects;
    Store::StoreService service{platform, *catalog, effects, road.service};
    std::unique_ptr<StoreOfferProduct> offerProduct;
};

TEST_F(StoreOffer, TheStoreSellsTheProductOnlyWhileTheOfferIsOnSale) {
    Engine::LogCapture log;
    auto& offer = StartCoinRush();
    offer.RequestPurchase(nullptr, "test");
    EXPECT_TRUE(offer.Service().Purchased());
    EXPECT_EQ(QueuedGroups(), 1u);
    rewardScreen.GrantAndClose();
    EXPECT_EQ(road.gems.Value(), 40);

    // Bought in this window: neither the offer nor a store row can take it again.
    offer.RequestPurchase(nullptr, "test");
    Engine::PurchaseResult direct;
    service.Purchase(*catalog->FindById("com.test.coin_rush"), {}, [&](const Engine::PurchaseResult& r) { direct = r; });
    EXPECT_EQ(direct.status, Engine::PurchaseStatus::Failed);
    EXPECT_TRUE(log.Contains("com.test.coin_rush is sold only through its offer, which does not allow it now"));
    EXPECT_EQ(QueuedGroups(), 0u);
    EXPECT_EQ(road.gems.Value(), 40);
}

TEST_F(StoreOffer, ALateConfirmationIsStillPaidFor) {
    std::function<void(bool)> answer;
    platform.SetConfirm(
        [&](const Engine::LocalTestStore::Product&, std::function<void(bool)> reply) { answer = std::move(reply); });
    auto& offer = StartCoinRush();
    offer.RequestPurchase(nullptr, "test");
    ASSERT_TRUE(answer);
    device.Advance(2 * 24 * 3600.0); // the window closes while the player reads the dialog
    offer.Advance(1);
    EXPECT_FALSE(offer.IsAvailable());
    answer(true);
    EXPECT_EQ(QueuedGroups(), 1u);
    EXPECT_TRUE(offer.Service().Purchased());

    // A refused confirmation grants nothing.
    device.Advance(5 * 24 * 3600.0);
    offer.Advance(1);
    offer.RequestPurchase(nullptr, "test");
    answer(false);
    EXPECT_EQ(QueuedGroups(), 1u);
}

TEST_F(StoreOffer, APurchaseLeftUnfinishedIsPaidAtTheNextStartAfterTheWindowClosed) {
    Engine::LogCapture log;
    // The store took the payment; the game died before the grant.
    LocalStorage::SetString("LocalStore_Receipts",
                            Engine::LocalTestStore::FormatReceipts({{"tx-1", "com.test.coin_rush", false}}));
    device.Advance(3 * 24 * 3600.0); // the window has closed since
    auto& offer = StartCoinRush();
    EXPECT_FALSE(offer.IsAvailable());
    service.ProcessUnfinished();
    EXPECT_EQ(QueuedGroups(), 1u);
    EXPECT_TRUE(platform.UnfinishedTransactions().empty());
    EXPECT_TRUE(log.Contains("granted all the same"));

    // With no offer there to pay it (switched off, or not in this build) it comes as gems.
    End();
    LocalStorage::SetString("LocalStore_Receipts",
                            Engine::LocalTestStore::FormatReceipts({{"tx-2", "com.test.coin_rush", false}}));
    const int gems = road.gems.Value();
    service.ProcessUnfinished();
    EXPECT_EQ(road.gems.Value(), gems + service.OwnerlessGems(*catalog->FindById("com.test.coin_rush")));
    EXPECT_EQ(service.OwnerlessGems(*catalog->FindById("com.test.coin_rush")), 242) << "2.99 at the 0.99 pack's 80 gems";
    EXPECT_TRUE(log.Contains("was paid for while no offer gives it"));
}

} // namespace
