// A buyer killed at random moments: every purchase the store completed is granted exactly once,
// whether the kill came before the grant, inside it or after it. The store's receipts and the
// count of completed purchases are written together, so the count is the truth to check against.
#include "engine/storage/KeyValueStore.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/PrefsInt.h"

#include "../economy/KillRound.h"
#include "StoreTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <unistd.h>

using namespace StoreTest;

namespace {

constexpr const char* CompletedGemsKey = "kill_completed_gems";
constexpr const char* CompletedCoinsKey = "kill_completed_coins";

void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
}

// The shop with its receipt book counting each new receipt in the receipt's own write.
struct CountingShop : Shop {
    CountingShop() : Shop(Write) {}
    static void Write(const std::string& text) {
        WriteCountingReceipts(text, [](const Engine::LocalTestStore::Receipt& r) {
            return r.productId == "diamonds_small" ? CompletedGemsKey : CompletedCoinsKey;
        });
    }
};

[[noreturn]] void BuyerLoop(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    CountingShop shop;
    shop.service.ProcessUnfinished();
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = 1;; ++n) {
        if (shop.Buy(n % 3 == 0 ? "coins_small" : "diamonds_small").status != Engine::PurchaseStatus::Success) _exit(4);
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

} // namespace

TEST(StoreKillTest, EveryCompletedPurchaseIsGrantedExactlyOnce) {
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 320;
    std::mt19937 random(4242);
    int progressed = 0, leftUnfinished = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 4, 800, [&](int ackFd) { BuyerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "buyer ended by itself in round " << round;
        if (killed.lastStep > 0) ++progressed;

        // The next start: unfinished purchases are granted, then the books must balance.
        OpenStore(dir.Path());
        {
            CountingShop shop;
            leftUnfinished += static_cast<int>(shop.platform.UnfinishedTransactions().size());
            shop.service.ProcessUnfinished();
            ASSERT_TRUE(shop.platform.UnfinishedTransactions().empty());
            const int gems = LocalStorage::GetInt(CompletedGemsKey, 0), coins = LocalStorage::GetInt(CompletedCoinsKey, 0);
            ASSERT_EQ(shop.road.gems.Value(), 80 * gems) << "round " << round;
            ASSERT_EQ(shop.road.coins.Value(), 5000 * coins) << "round " << round;
        }
        PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    // The kills must have landed at many points, some of them between the store and the grant.
    EXPECT_GT(progressed, rounds / 2);
    EXPECT_GT(leftUnfinished, 0);
}
