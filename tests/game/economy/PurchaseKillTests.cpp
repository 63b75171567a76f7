// A buyer killed at random moments must never lose coins without getting the skin or the upgrade
// level, nor get them without paying: coins plus the prices of what is owned stay what they were.
#include "game/economy/customization/Catalogues.h"
#include "game/economy/upgrades/UpgradePrefsInt.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/PrefsInt.h"
#include "engine/storage/KeyValueStore.h"

#include "EconomyTestSupport.h"
#include "KillRound.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <unistd.h>

using namespace Frostmere;
using namespace Frostmere::Customization;

namespace {

// Far more than everything costs: the skins come to 3642 coins and the sled's 29 upgrades to 2465.
// A purchase therefore never fails for want of coins.
constexpr int Budget = 1000000;
constexpr int SkinCount = 12;

int PriceOf(int id) { return 100 + 37 * id; }
// The price of going up from the given level, so level 1 to 2 costs 43.
int LevelPrice(int level) { return 40 + 3 * level; }
constexpr int MaxLevel = 30;

// Builds the currency, the skins and the sled upgrade over whatever store is open, so OpenStore
// has to be called first. The skins and the sled keep pointers to coins, so a Shop must stay where
// it was built; coins is declared first and thus outlives both.
struct Shop {
    Currency coins{"_coins", "Coins"};
    std::unique_ptr<SkinsDatabase> skins;
    EconomyTest::PriceTables prices;
    UpgradeGroupState shared;
    std::unique_ptr<UpgradePrefsInt> sled;
    Shop() {
        // The price table is filled before the sled is made from it.
        prices.Fill("Upgrades", "sled", MaxLevel, LevelPrice);
        UpgradePrefsInt::Settings s;
        s.id = "upgrade_sled";
        s.name = "Sled";
        s.upgradeType = UpgradeType::Sled;
        s.softCurrency = &coins;
        s.upgradesConfig._file = "Upgrades";
        s.upgradesConfig._property = "sled";
        sled = std::make_unique<UpgradePrefsInt>(s, shared, prices);
        std::vector<std::unique_ptr<SkinData>> items;
        for (int id = 0; id < SkinCount; ++id) {
            ItemData::Fields f;
            f.ID = id;
            f.Index = id;
            f.Price = PriceOf(id);
            f.currency = &coins;
            f.Name = "skin " + std::to_string(id);
            items.push_back(std::make_unique<SkinData>(std::move(f)));
        }
        skins = std::make_unique<SkinsDatabase>(std::move(items));
    }
    // What the player holds, counted in coins.
    long long Worth() {
        long long worth = coins.Value();
        for (auto* skin : skins->Data())
            if (skin->IsPurchased()) worth += skin->Price();
        // Level 1 is the free start and adds nothing. At level 3 the sum is 43 + 46 = 89, the
        // coins paid to get there.
        for (int level = 1; level < sled->Value(); ++level) worth += LevelPrice(level);
        return worth;
    }
};

// Buyer and checker both come through here, so they work on the same database file under the
// folder.
void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
}

// Runs in the child and never returns: it is killed, or it leaves with an exit code, which the
// parent sees as a buyer that ended by itself. The ready byte goes out only after the shop is
// built, so the parent starts its random wait when buying is about to begin.
[[noreturn]] void BuyerLoop(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    Shop shop;
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = 1;; ++n) {
        bool bought = false;
        // Even steps try the sled first, odd steps go straight to the skins. A sled that is full
        // or not bought falls through to the skins in the same step.
        if (n % 2 == 0 && shop.sled->Value() < MaxLevel) bought = shop.sled->Purchase(CurrencyType::Soft, {}, "kill", "test");
        if (!bought) {
            for (auto* skin : shop.skins->Data())
                if (!skin->IsPurchased()) {
                    bought = skin->Purchase("kill", "kill", "test");
                    break;
                }
        }
        // Reached when a step finds no skin left, even if the sled could still rise. From a fresh
        // store the odd steps buy twelve skins by step 23, so step 25 comes here with the sled at
        // level 13.
        if (!bought) {
            // Everything owned: give it all back in one step and go round again.
            LocalStorage::Transaction refund;
            for (auto* skin : shop.skins->Data()) {
                skin->Lock();
                shop.coins.AddValue(skin->Price(), false);
            }
            // This has to run before the level is set back to 1, since the loop reads the current
            // level to know what was paid. All of it belongs to the transaction: a kill halfway
            // through separate writes would change the total worth.
            for (int level = 1; level < shop.sled->Value(); ++level) shop.coins.AddValue(LevelPrice(level), false);
            shop.sled->SetValue(1, false, false);
            if (!refund.Commit()) _exit(3);
        }
        // The step is acknowledged after its purchase. A kill between the two leaves the store one
        // step ahead of the last number the parent read, so the test compares worth and never step
        // numbers.
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

} // namespace

TEST(PurchaseKillTest, ASkinOrAnUpgradeIsBoughtAndPaidForOrNeither) {
    TestSupport::TempDir dir;
    OpenStore(dir.Path());
    LocalStorage::SetInt("_coins", Budget);
    // The parent lets go of its store before the first fork, so each child opens its own.
    LocalStorage::SetStore(nullptr);

    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    // Text that is not a number gives 0 from atoi and is raised to one round.
    const int rounds = env ? std::max(1, std::atoi(env)) : 220;
    // The fixed seed repeats the chosen waits, though where a kill lands still depends on how the
    // processes are scheduled.
    std::mt19937 random(2024);
    int progressed = 0;
    std::set<int> ownedCounts;
    for (int round = 1; round <= rounds; ++round) {
        // The folder is the same in every round, so each buyer carries on from what the last one
        // left behind.
        const auto killed = EconomyTest::KillRound(random, 5, 1000, [&](int ackFd) { BuyerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "buyer ended by itself in round " << round;
        if (killed.lastStep > 0) ++progressed;

        // The store is opened anew after the kill, so the check reads what reached the file and
        // nothing held in memory.
        OpenStore(dir.Path());
        {
            Shop shop;
            ASSERT_EQ(shop.Worth(), Budget) << "round " << round << ": coins " << shop.coins.Value();
            int owned = 0;
            for (auto* skin : shop.skins->Data()) owned += skin->IsPurchased() ? 1 : 0;
            ownedCounts.insert(owned);
        }
        // The shop has gone out of scope by now. Sessions are ended and the store detached before
        // the next fork.
        PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    // The kills must have landed at many points of the buying, or the test shows nothing.
    EXPECT_GT(progressed, rounds / 2);
    // The number of owned skins can be 0 to 12; at least five different values must have been
    // seen.
    EXPECT_GE(ownedCounts.size(), 5u);
}
