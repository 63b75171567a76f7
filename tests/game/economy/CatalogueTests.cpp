// The skin and sled catalogues: order, purchase, selection across a restart, single-flight loads.
#include "game/economy/customization/CatalogueContent.h"
#include "game/economy/customization/Catalogues.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"

#include "game/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace Frostmere;
using namespace Frostmere::Customization;

namespace {

// Answers only when told to, so a test can ask twice while a load runs.
template <typename T>
struct ManualLoader final : ITemplateLoader<T> {
    // Keeps the callback instead of answering, and counts the call so tests can see how many loads
    // were really started.
    void Load(const std::string& address, std::function<void(const T*)> done) override {
        ++loads;
        pending.emplace_back(address, std::move(done));
    }
    void Finish(bool ok) {
        // The list is emptied before any callback runs, so a callback that asks again is kept for
        // the next Finish rather than changing the list being walked.
        auto all = std::move(pending);
        pending.clear();
        for (auto& [address, done] : all) {
            // Lives for one pass of the loop, so the pointer given to done is valid only during
            // that call. Its id is the address, which lets a test recognise the look.
            T look;
            look.id = address;
            done(ok ? &look : nullptr);
        }
    }
    int loads = 0;
    std::vector<std::pair<std::string, std::function<void(const T*)>>> pending;
};

// Derives the name and the look's address from the id, so id 3 asks for "look_3". The currency is
// only pointed to and must outlive the item.
template <typename Item>
std::unique_ptr<Item> MakeItem(int id, int index, int price, Currency* currency, bool exclusive = false) {
    ItemData::Fields f;
    f.ID = id;
    f.Index = index;
    f.Price = price;
    f.currency = currency;
    f.IsExclusive = exclusive;
    f.Name = "item " + std::to_string(id);
    f.Template = "look_" + std::to_string(id);
    return std::make_unique<Item>(std::move(f));
}

class Catalogues : public ::testing::Test {
protected:
    // Collects every transaction event of the test. The fixture's address is the key under which
    // the destructor deregisters, so the handler cannot outlive the fixture.
    Catalogues() {
        subscription = EventBus<CurrencyTransactionEvent>::Register(
            this, [this](const CurrencyTransactionEvent& e) { spends.push_back(e); });
    }
    ~Catalogues() override { EventBus<CurrencyTransactionEvent>::Deregister(this); }
    // Declared before coins, so it is set up before the currency is built and destroyed after it.
    ShellTest::TempStorage storage;
    Currency coins{"_coins", "Coins"};
    std::vector<CurrencyTransactionEvent> spends;
    Engine::Connection subscription;
};

} // namespace

TEST_F(Catalogues, OrderedByIndexAndAFreshInstallSelectsTheDefaults) {
    std::vector<std::unique_ptr<SkinData>> items;
    items.push_back(MakeItem<SkinData>(5, 2, 10, &coins));
    items.push_back(MakeItem<SkinData>(0, 0, 0, &coins));
    items.push_back(MakeItem<SkinData>(9, 1, 10, &coins));
    items.push_back(MakeItem<SkinData>(7, 1, 10, &coins));
    items.push_back(MakeItem<SkinData>(5, 3, 10, &coins)); // a repeated id is left out
    SkinsDatabase skins(std::move(items));
    std::vector<int> ids;
    for (auto* item : skins.Data()) ids.push_back(item->ID());
    // Ids 9 and 7 share index 1 and keep the order they were added in. Of the two items with id 5,
    // the first one, at index 2, is kept.
    EXPECT_EQ(ids, (std::vector<int>{0, 9, 7, 5}));
    EXPECT_EQ(skins.GetSelected(), 0); // 28 is not in this catalogue
    // The static getter gives the raw selection, 28 on a fresh install, while the catalogue's
    // getter falls back to 0 when it has no such item.
    EXPECT_EQ(SkinData::GetSelected(), 28);
    // Holds for the free default item too: a price of 0 does not make it owned.
    for (auto* item : skins.Data()) EXPECT_FALSE(item->IsPurchased());

    std::vector<std::unique_ptr<SkinData>> with28;
    with28.push_back(MakeItem<SkinData>(0, 0, 0, &coins));
    with28.push_back(MakeItem<SkinData>(28, 1, 0, &coins));
    SkinsDatabase skins28(std::move(with28));
    EXPECT_EQ(skins28.GetSelected(), 28);
}

TEST_F(Catalogues, PurchaseSpendsOnceSelectsAndSurvivesARestart) {
    ManualLoader<SledLook> loader;
    std::vector<std::unique_ptr<SledData>> items;
    items.push_back(MakeItem<SledData>(0, 0, 0, &coins));
    items.push_back(MakeItem<SledData>(3, 1, 300, &coins));
    items.push_back(MakeItem<SledData>(4, 2, 50, &coins, true));
    SledsDatabase sleds(std::move(items), &loader);
    std::vector<std::string> selected;
    auto keep2 = sleds.OnSelected.Add([&](const SledLook& look) { selected.push_back(look.id); });
    coins.SetValue(299, true, true);

    SledData& racer = *sleds.Find(3);
    EXPECT_FALSE(racer.Purchase()); // short by one
    coins.SetValue(1000, true, true);
    // The balance of 1000 covers the price of 50, so only the exclusive flag can refuse this.
    EXPECT_FALSE(sleds.Find(4)->Purchase()); // exclusive, whatever the balance
    // Neither refusal may announce a transaction.
    EXPECT_TRUE(spends.empty());
    EXPECT_TRUE(racer.Purchase("sled_3", "Racer", "shop"));
    EXPECT_FALSE(racer.Purchase()); // owned already
    // 1000 - 300 = 700, so the refused second purchase took nothing.
    EXPECT_EQ(coins.Value(), 700);
    ASSERT_EQ(spends.size(), 1u);
    EXPECT_EQ(spends[0].transactionReason, "skin_purchase");
    EXPECT_EQ(spends[0].transactionType, TransactionType::spend);
    EXPECT_EQ(spends[0].transactionAmount, 300);
    EXPECT_EQ(spends[0].buttonID, "sled_3");
    // The purchase has already succeeded, but OnSelected passes the look itself and so has to wait
    // for the load.
    EXPECT_TRUE(selected.empty()); // the look is still loading
    loader.Finish(true);
    EXPECT_EQ(selected, std::vector<std::string>{"look_3"});

    // The reads below must come from what was saved: the owned flag, the selection and the
    // balance.
    storage.Reopen();
    EXPECT_EQ(LocalStorage::GetInt("sled_3", 0), 1);
    EXPECT_EQ(LocalStorage::GetInt("sled_selected", 0), 3);
    EXPECT_EQ(LocalStorage::GetInt("_coins", 0), 700);
    EXPECT_TRUE(racer.IsPurchased());
    EXPECT_TRUE(racer.IsSelected());
    EXPECT_EQ(sleds.GetSelected(), 3);
    // A selection the catalogue does not hold reads as 0.
    LocalStorage::SetInt("sled_selected", 77);
    EXPECT_EQ(sleds.GetSelected(), 0);
}

TEST_F(Catalogues, OneLoadAnswersEveryRequestAndAFailedLoadKeepsThemWaiting) {
    ManualLoader<SkinLook> loader;
    std::vector<std::unique_ptr<SkinData>> items;
    items.push_back(MakeItem<SkinData>(0, 0, 0, &coins));
    SkinsDatabase skins(std::move(items), &loader);
    std::vector<const SkinLook*> answers;
    auto& item = *skins.Find(0);
    item.GetTemplate([&](const SkinLook& look) { answers.push_back(&look); });
    item.GetTemplate([&](const SkinLook& look) { answers.push_back(&look); });
    // The second request joins the running load instead of starting another.
    EXPECT_EQ(loader.loads, 1);
    // A failure answers nobody and drops nobody: both requests stay queued for a later load.
    loader.Finish(false);
    EXPECT_TRUE(answers.empty());
    // An empty callback is allowed. The failed load is no longer running, so this call starts a
    // new one.
    item.GetTemplate({});
    EXPECT_EQ(loader.loads, 2);
    loader.Finish(true);
    // Both requests from before the failure are answered by the retry. The empty callback adds
    // nothing.
    ASSERT_EQ(answers.size(), 2u);
    // Both callbacks get the same object, not a copy each.
    EXPECT_EQ(answers[0], answers[1]);
    // The look is held by now, so the callback runs inside the call and the load count stays at 2.
    item.GetTemplate([&](const SkinLook& look) { answers.push_back(&look); });
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(loader.loads, 2);

    // Selecting tells analytics the raw stored selection, even one the catalogue lacks.
    std::vector<std::pair<int, int>> equipped;
    skins.SetEquippedListener([&](int from, int to) { equipped.emplace_back(from, to); });
    item.Select();
    // Nothing was selected before, so the old value is the default 28, although this catalogue
    // holds only id 0.
    EXPECT_EQ(equipped, (std::vector<std::pair<int, int>>{{28, 0}}));
}

TEST_F(Catalogues, ShippedContentIsCompleteAndDistinct) {
    Currency gems{"_diamonds", "Gems"}, hard{"_hard"}, tickets{"_sledpass"}, event{"_event_income_currency"};
    Currencies currencies({&coins, &gems, &hard, &tickets, &event});
    // The loaders are declared before the catalogues that receive pointers to them, and so are
    // destroyed after them.
    TableTemplateLoader<SkinLook> skinLooks(ShippedSkinLooks());
    TableTemplateLoader<SledLook> sledLooks(ShippedSledLooks());
    SkinsDatabase skins(ShippedSkins(currencies), &skinLooks);
    SledsDatabase sleds(ShippedSleds(currencies), &sledLooks);
    EXPECT_GE(skins.Count(), 8);
    EXPECT_GE(sleds.Count(), 6);
    // Id 0 must exist in both catalogues, because an unknown selection falls back to it.
    ASSERT_TRUE(skins.Find(0));
    ASSERT_TRUE(sleds.Find(0));
    std::set<std::string> skinKinds, sledKinds;
    for (auto* skin : skins.Data()) {
        EXPECT_GE(skin->Price(), 0);
        bool loaded = false;
        // The table loader has to answer within the call, since loaded is a local that is checked
        // right after.
        skin->GetTemplate([&](const SkinLook& look) {
            loaded = true;
            // Hat shape, accessory and the first coat value form the key, so two skins that agree
            // in all three count as the same look.
            skinKinds.insert(std::to_string(static_cast<int>(look.hatShape)) + "/" +
                             std::to_string(static_cast<int>(look.accessory)) + "/" + std::to_string(look.coat[0]));
        });
        EXPECT_TRUE(loaded) << skin->Name();
    }
    for (auto* sled : sleds.Data()) {
        sled->GetTemplate([&](const SledLook& look) {
            sledKinds.insert(std::to_string(static_cast<int>(look.shape)) + "/" + std::to_string(look.deck[0]));
        });
    }
    // A repeated key leaves the set smaller than the catalogue, so equal sizes mean that no two
    // skins look alike.
    EXPECT_EQ(static_cast<int>(skinKinds.size()), skins.Count());
    // Also catches a sled whose look never arrives, as it would add no key.
    EXPECT_EQ(static_cast<int>(sledKinds.size()), sleds.Count());
}
