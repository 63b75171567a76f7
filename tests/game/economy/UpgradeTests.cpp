// Upgrade levels, prices, cycles, the soft-to-hard switch and the manager's sets.
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"

#include "EconomyTestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace Frostmere;
using Frostmere::Upgrades::CycleCompleteHandle;

namespace {

// Checks what an upgrade costs, what a purchase changes and how a manager swaps whole sets of
// upgrades. The fixture builds UpgradePrefsInt objects over one price table and one shared state,
// and the tests then set balances, buy, and read back levels, money and raised events. Spends
// records the currency transactions seen while it is alive, so it is created after the balances
// are set up. The closing tests cover two helpers on their own: leases that delay a cycle's
// completion, and nested storage transactions.
struct Spends {
    Spends() {
        subscription = EventBus<CurrencyTransactionEvent>::Register(
            this, [this](const CurrencyTransactionEvent& e) { seen.push_back(e); });
    }
    // The handler captures this object, so it has to leave the bus before the object goes;
    // otherwise a later transaction would write into a dead vector.
    ~Spends() { EventBus<CurrencyTransactionEvent>::Deregister(this); }
    std::vector<CurrencyTransactionEvent> seen;
    Engine::Connection subscription;
};

class Upgrades : public ::testing::Test, protected EconomyTest::Fixture {
protected:
    Upgrades() {
        // Rows count from 1, so the slingshot costs 101 at level 1 and the sled 201. The two
        // ranges do not overlap, which lets a test choose a balance that pays for only one of
        // them.
        prices.Fill("Upgrades", "slingshot", 10, [](int row) { return 100 + row; });
        prices.Fill("Upgrades", "sled", 10, [](int row) { return 200 + row; });
    }
    UpgradePrefsInt& Make(UpgradePrefsInt::Settings s) {
        // Each upgrade lives behind its own pointer, so the reference returned by Make stays valid
        // when the vector grows. The vector is also destroyed before the base fixture, and with it
        // the upgrades that were given the shared state and the prices.
        owned.push_back(std::make_unique<UpgradePrefsInt>(std::move(s), shared, prices));
        owned.back()->Init();
        return *owned.back();
    }
    std::vector<std::unique_ptr<UpgradePrefsInt>> owned;
};

} // namespace

TEST(UpgradeLevels, CycleArithmetic) {
    struct Case {
        int level, cycle, index, visual;
        bool completes;
    };
    // Level 0 stands before the first cycle and completes nothing. From level 1 on, the index runs
    // from 1 to the cycle length and the visual level counts the full cycles already left behind.
    // With a cycle of 5, level 10 has index 5 and visual level 1 and completes its cycle; level 11
    // starts again at index 1 with visual level 2.
    for (const Case& c : std::vector<Case>{{0, 5, 0, 0, false},
                                           {1, 5, 1, 0, false},
                                           {5, 5, 5, 0, true},
                                           {6, 5, 1, 1, false},
                                           {10, 5, 5, 1, true},
                                           {11, 5, 1, 2, false},
                                           {3, 1, 1, 2, true}}) {
        EXPECT_EQ(UpgradePrefsInt::IndexInCycleOf(c.level, c.cycle), c.index) << c.level;
        EXPECT_EQ(UpgradePrefsInt::VisualLevelOf(c.level, c.cycle), c.visual) << c.level;
        EXPECT_EQ(UpgradePrefsInt::CompletesCycle(c.level, c.cycle), c.completes) << c.level;
    }
}

TEST_F(Upgrades, SoftPriceByRowAndLevelsWithoutAPriceAreNotForSale) {
    auto& slingshot = Make(Soft("slingshot", UpgradeType::Slingshot));
    struct Case {
        int level;
        std::optional<int> price;
    };
    // Levels outside the table use the nearest row: level 0 takes the price of row 1, and level 12
    // that of row 10.
    for (const Case& c : std::vector<Case>{{0, 101}, {1, 101}, {5, 105}, {10, 110}, {12, 110}})
        EXPECT_EQ(slingshot.SoftPriceOf(c.level), c.price) << c.level;

    // Cells that are missing or not a positive whole number give no price.
    for (const char* bad : {"", "abc", "-5", "0", "1.5", "99999999999"}) {
        prices.table["Upgrades"]["3"]["slingshot"] = bad;
        EXPECT_EQ(slingshot.SoftPriceOf(3), std::nullopt) << '"' << bad << '"';
    }
    prices.table["Upgrades"]["3"].erase("slingshot");
    EXPECT_EQ(slingshot.SoftPriceOf(3), std::nullopt);

    auto noTable = Soft("income", UpgradeType::Income);
    noTable.upgradesConfig._file = "Missing";
    auto& income = Make(noTable);
    coins.SetValue(1000, true, true);
    Spends spends;
    // The flag reported starts as true, so the false expected below can only come from the
    // callback.
    bool called = false, reported = true;
    EXPECT_FALSE(
        income.Purchase(CurrencyType::Soft, [&](bool ok, CurrencyType) { called = true, reported = ok; }, "b", "mainMenu"));
    EXPECT_TRUE(called);
    EXPECT_FALSE(reported);
    EXPECT_EQ(coins.Value(), 1000);
    EXPECT_EQ(income.Value(), 1);
    EXPECT_TRUE(spends.seen.empty());
}

TEST_F(Upgrades, SoftPurchaseSpendsRaisesTheTransactionAndCompletesCyclesBeforeTheLevelMoves) {
    auto& slingshot = Make(Soft("Slingshot", UpgradeType::Slingshot));
    // The column is filled after the upgrade was made and initialised, so the purchase below
    // relies on prices being looked up when they are needed. At level 5 the price is 10 times 5,
    // which is 50.
    prices.Fill("Upgrades", "Slingshot", 10, [](int row) { return 10 * row; });
    slingshot.SetValue(5, true, true);
    coins.SetValue(100, true, true);
    Spends spends;
    int levelAtCycle = -1;
    std::vector<int> upgraded;
    auto keep2 = slingshot.OnCycleComplete.Add([&](std::shared_ptr<CycleCompleteHandle> h) {
        ASSERT_TRUE(h);
        // Keeps the level as a listener sees it at this moment. It must still be 5, the level that
        // completes the cycle, although the same purchase then moves it to 6.
        levelAtCycle = slingshot.Value();
    });
    auto keep3 = slingshot.OnUpgraded.Add(
        [&](int level, int index, int cycle) { upgraded.insert(upgraded.end(), {level, index, cycle}); });

    EXPECT_TRUE(slingshot.Purchase(CurrencyType::Soft, {}, "buy", "mainMenu"));
    EXPECT_EQ(levelAtCycle, 5);
    EXPECT_EQ(slingshot.Value(), 6);
    // Level 6 is the first step of the next cycle, hence index 1; the last number is the cycle
    // length, not the number of the cycle.
    EXPECT_EQ(upgraded, (std::vector<int>{6, 1, 5}));
    EXPECT_EQ(coins.Value(), 50);
    ASSERT_EQ(spends.seen.size(), 1u);
    const auto& t = spends.seen[0];
    EXPECT_EQ(t.currency, &coins);
    EXPECT_EQ(t.transactionType, TransactionType::spend);
    EXPECT_EQ(t.transactionAmount, 50);
    EXPECT_EQ(t.transactionReason, "slingshot_upgrade");
    EXPECT_EQ(t.buttonID, "buy");
    EXPECT_EQ(t.buttonName, "slingshot upgrade for 50 Coins");
    EXPECT_EQ(t.location, "mainMenu");
    EXPECT_FALSE(t.isBatched);

    // Short of coins: nothing spent, no event, the callback hears of it.
    std::optional<bool> result;
    // Level 6 costs 60 and only 50 coins are left.
    EXPECT_FALSE(slingshot.Purchase(CurrencyType::Soft, [&](bool ok, CurrencyType) { result = ok; }, "buy", "mainMenu"));
    EXPECT_EQ(result, false);
    EXPECT_EQ(coins.Value(), 50);
    EXPECT_EQ(spends.seen.size(), 1u);

    // A first booster purchase completes no cycle.
    auto booster = Soft("booster", UpgradeType::Booster);
    // Level 0 divides evenly by any cycle length, so a plain remainder test would wrongly report a
    // finished cycle when the first booster is bought.
    booster.defaultLevel = 0;
    prices.Fill("Upgrades", "booster", 2, [](int) { return 5; });
    auto& rocket = Make(booster);
    int cycles = 0;
    auto keep4 = rocket.OnCycleComplete.Add([&](auto) { ++cycles; });
    EXPECT_TRUE(rocket.Purchase(CurrencyType::Soft, {}, "b", "m"));
    EXPECT_EQ(rocket.Value(), 1);
    EXPECT_EQ(cycles, 0);
    // The level is stored.
    storage.Reopen();
    EXPECT_EQ(LocalStorage::GetInt("upgrade_Slingshot", 0), 6);
}

TEST_F(Upgrades, HardPriceRisesPerRunUpToItsCapAndStartsOverAtRestart) {
    struct Case {
        int cap;
        std::vector<int> prices;
    };
    // A cap of 0 means no limit, so the price climbs by 20 with each purchase: 20, 40, 60. A cap
    // of 2 stops the multiplier at 2, so the third purchase costs 40 again.
    for (const Case& c : std::vector<Case>{{0, {20, 40, 60}}, {2, {20, 40, 40}}}) {
        auto s = Soft("sled", UpgradeType::Sled);
        // Each round gets its own id, so the second sled does not share one with the sled of the
        // first round.
        s.id = "sled_" + std::to_string(c.cap);
        s.upgradeStrategy = UpgradeStrategy::Boosters;
        s.maxHardPriceMultiplier = c.cap;
        auto& sled = Make(s);
        EXPECT_EQ(sled.ActiveCurrencyType(), CurrencyType::Hard);
        gems.SetValue(1000, true, true);
        for (int expected : c.prices) {
            EXPECT_EQ(sled.Price(), expected) << "cap " << c.cap;
            // The gems actually taken are compared with the expected price as well, so a purchase
            // that shows one price and charges another would fail.
            const int before = gems.Value();
            EXPECT_TRUE(sled.Purchase(CurrencyType::Hard, {}, "hard", "mainMenu"));
            EXPECT_EQ(before - gems.Value(), expected);
        }
        EventBus<RestartEvent>::Raise();
        EXPECT_EQ(sled.Price(), 20);
    }
    // A free hard step does not raise the multiplier.
    auto s = Soft("free", UpgradeType::Income);
    s.upgradeStrategy = UpgradeStrategy::Boosters;
    s.hardBasePrice = 0;
    auto& free = Make(s);
    EXPECT_TRUE(free.Purchase(CurrencyType::Hard, {}, "hard", "mainMenu"));
    EXPECT_EQ(free.HardPriceMultiplier(), 1);
}

TEST_F(Upgrades, AGroupSwitchesTheUpgradeJustBoughtToHardUntilSomethingIsAffordableAgain) {
    auto& slingshot = Make(Soft("slingshot", UpgradeType::Slingshot, "main"));
    auto& sled = Make(Soft("sled", UpgradeType::Sled, "main"));
    std::vector<std::string> changes;
    auto keep5 = slingshot.ActivePurchaseCurrencyChanged.Add([&] { changes.push_back("slingshot"); });
    auto keep6 = sled.ActivePurchaseCurrencyChanged.Add([&] { changes.push_back("sled"); });
    coins.SetValue(101, false, true); // the slingshot exactly; the sled costs 201
    EXPECT_TRUE(slingshot.Purchase(CurrencyType::Soft, {}, "b", "m"));
    EXPECT_EQ(slingshot.ActiveCurrencyType(), CurrencyType::Hard);
    // Both upgrades are now out of reach with no coins left, but only the one just bought
    // switches. The sled stays on soft currency and raises no change.
    EXPECT_EQ(sled.ActiveCurrencyType(), CurrencyType::Soft);
    EXPECT_EQ(changes, std::vector<std::string>{"slingshot"});

    coins.AddValue(50, false); // 50: still nothing affordable
    EXPECT_EQ(slingshot.ActiveCurrencyType(), CurrencyType::Hard);
    coins.AddValue(100, false); // 150: the slingshot's next level (102) is affordable
    EXPECT_EQ(slingshot.ActiveCurrencyType(), CurrencyType::Soft);

    // Without a group an upgrade switches right after its own step; a restart brings it back.
    auto incomeSettings = Soft("sled", UpgradeType::Income);
    // The settings reuse the price column of the sled, so this upgrade needs an id of its own to
    // stay apart from the sled made above.
    incomeSettings.id = "upgrade_income";
    auto& income = Make(incomeSettings);
    // After paying 201, 799 coins remain, more than the next price of 202. The switch to hard
    // currency below therefore does not depend on running short, unlike the switch back within a
    // group.
    coins.SetValue(1000, true, true);
    EXPECT_TRUE(income.Purchase(CurrencyType::Soft, {}, "b", "m"));
    EXPECT_EQ(income.ActiveCurrencyType(), CurrencyType::Hard);
    EventBus<RestartEvent>::Raise();
    EXPECT_EQ(income.ActiveCurrencyType(), CurrencyType::Soft);
}

TEST_F(Upgrades, AnUnknownCurrencyTypeThrowsAndChargesNothing) {
    auto& slingshot = Make(Soft("slingshot", UpgradeType::Slingshot));
    coins.SetValue(1000, true, true);
    // The cast gives a value that is none of the currencies used here. The exception has to come
    // before any change, which the untouched coins and level confirm.
    EXPECT_THROW(slingshot.Purchase(static_cast<CurrencyType>(7), {}, "b", "m"), std::out_of_range);
    EXPECT_EQ(coins.Value(), 1000);
    EXPECT_EQ(slingshot.Value(), 1);
    // No rewarded videos in this build: the video path does not start.
    EXPECT_FALSE(slingshot.Purchase(CurrencyType::Ads, {}, "b", "m"));
}

TEST_F(Upgrades, ManagerSetsRelaysAndSnapshots) {
    auto& slingshot = Make(Soft("slingshot", UpgradeType::Slingshot));
    auto& sledA = Make(Soft("sled", UpgradeType::Sled));
    auto sledBSettings = Soft("sled", UpgradeType::Sled);
    sledBSettings.id = "upgrade_sled_b";
    auto& sledB = Make(sledBSettings);
    auto& income = Make(Soft("income", UpgradeType::Income));
    auto boosterSettings = Soft("booster", UpgradeType::Booster);
    boosterSettings.upgradeStrategy = UpgradeStrategy::Boosters;
    auto& booster = Make(boosterSettings);

    UpgradesManager manager;
    // A null entry is skipped, and when two upgrades have the same type the later one wins, so
    // sledB becomes the sled.
    manager.Init({&slingshot, &sledA, nullptr, &sledB, &income, &booster});
    EXPECT_EQ(manager.Sled(), &sledB);

    std::vector<std::string> seen;
    auto keep7 = manager.OnUpgradeUpdated.Add([&](UpgradeType t, int level, bool immediately) {
        seen.push_back(fmt::format("updated {} {} {}", static_cast<int>(t), level, immediately));
    });
    auto keep8 = manager.OnUpgradeActiveCurrencyChanged.Add(
        [&](UpgradeType t) { seen.push_back(fmt::format("currency {}", static_cast<int>(t))); });
    auto keep9 = manager.OnUpgradeSoftCurrencyUpdated.Add(
        [&](UpgradeType t) { seen.push_back(fmt::format("soft {}", static_cast<int>(t))); });

    // An event set without every type is refused and the current set stays.
    manager.SetUpgrades({&slingshot, &sledA, &income});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(manager.Sled(), &sledB);

    manager.Shared().lastUpgraded = &slingshot;
    manager.Shared().instantUpgradesCounter = 3;
    // At this point sledB is the active sled, so this change to sledA is not relayed and leaves no
    // entry in seen. Its level appears only when the new set is announced, as "updated 1 7 true".
    sledA.SetValue(7, true, true);
    manager.SetUpgrades({&slingshot, &sledA, &income, &booster});
    EXPECT_EQ(manager.Shared().lastUpgraded, nullptr);
    EXPECT_EQ(manager.Shared().instantUpgradesCounter, 0);
    // A new set is announced type by type, in a fixed order: the level, then the active currency,
    // then the soft currency. The booster, which was set up with the Boosters strategy, gets no
    // soft report.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"updated 0 1 true", "currency 0", "soft 0", "updated 1 7 true", "currency 1", "soft 1",
                                        "updated 2 1 true", "currency 2", "soft 2", "updated 3 1 true", "currency 3"}));
    // sledA is in both sets: one relay, one report per change.
    seen.clear();
    sledA.SetValue(8, false, false);
    EXPECT_EQ(seen, std::vector<std::string>{"updated 1 8 false"});

    manager.ResetUpgrades();
    EXPECT_EQ(manager.Sled(), &sledB);
    slingshot.SetValue(3, true, true);
    // The levels of the two sleds differ on purpose: sledA stands at 8, so the 7 in the snapshot
    // shows that it reads the set restored by ResetUpgrades.
    sledB.SetValue(7, true, true);
    income.SetValue(2, true, true);
    booster.SetValue(0, true, true);
    const auto dictionary = UpgradesInfo::GenerateDictionary(manager);
    // The order of the entries is part of the comparison, and the booster's level goes out under
    // the name rocket_level.
    EXPECT_EQ(dictionary, (std::vector<std::pair<std::string, std::int32_t>>{
                              {"slingshot_level", 3}, {"sled_level", 7}, {"income_level", 2}, {"rocket_level", 0}}));
}

TEST(CycleCompleteHandles, CompleteWhenTheLastLeaseGoes) {
    auto handle = CycleCompleteHandle::Create();
    int completed = 0;
    auto keep10 = handle->OnComplete.Add([&] { ++completed; });
    auto a = handle->Acquire();
    auto b = handle->Acquire();
    EXPECT_TRUE(handle->IsAcquired());
    a->Dispose();
    // Disposing of the same lease twice must count once. If it counted twice, the handle would
    // complete here while b is still held.
    a->Dispose();
    EXPECT_EQ(completed, 0);
    // Letting go of the pointer without Dispose also releases the lease, and as it is the last
    // one, completion fires exactly once.
    b.reset();
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(handle->IsAcquired());
}

TEST(StorageSteps, AStepThatGivesUpLeavesNothingAndInnerStepsJoinTheOuter) {
    ShellTest::TempStorage storage;
    LocalStorage::SetInt("a", 1);
    {
        LocalStorage::Transaction outer;
        LocalStorage::SetInt("a", 2);
        {
            LocalStorage::Transaction inner;
            LocalStorage::SetInt("b", 5);
            // True here means only that the inner step agreed. Its value for "b" still depends on
            // the outer step, which ends without a commit and takes both writes back.
            EXPECT_TRUE(inner.Commit()); // joins the outer step
        }
        // No commit: nothing of the step stays.
    }
    EXPECT_EQ(LocalStorage::GetInt("a", 0), 1);
    EXPECT_FALSE(LocalStorage::HasKey("b"));
    {
        LocalStorage::Transaction outer;
        LocalStorage::SetInt("a", 3);
        {
            LocalStorage::Transaction inner;
        } // gave up: the whole step fails
        // One inner step that ended without a commit is enough to spoil the outer one: Commit
        // reports false and "a" falls back from 3 to 1.
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(LocalStorage::GetInt("a", 0), 1);
    {
        LocalStorage::Transaction step;
        LocalStorage::SetInt("a", 4);
        EXPECT_TRUE(step.Commit());
    }
    // Reopening shows that the committed 4 reached the storage itself and was not just held in
    // memory.
    storage.Reopen();
    EXPECT_EQ(LocalStorage::GetInt("a", 0), 4);
}
