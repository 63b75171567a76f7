// A double-booster buyer killed at random moments: every purchase the store completed (the booster,
// and the auto-triple perk granted through the same road while the consumable booster sells) queues
// its reward exactly once and lifts the booster upgrade, whether the kill came before the grant,
// inside it or after it.
#include "engine/storage/KeyValueStore.h"
#include "game/economy/perks/PerkManager.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/PrefsInt.h"
#include "game/shell/timers/ITimerService.h"
#include "game/store/offers/ConsumableBooster.h"
#include "game/store/offers/OfferBlocks.h"

#include "../economy/KillRound.h"
#include "StoreTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <random>
#include <unistd.h>

using namespace StoreTest;
using namespace Frostmere::Runtime::Features::DoubleRocketBoosterConsumable;

namespace {

// Kept in LocalStorage, so the count outlives the killed buyer and the test can compare it with
// the queued rewards afterwards.
constexpr const char* CompletedKey = "kill_completed_boosters";
constexpr const char* Booster = "double_rocket_booster_consumable";

// The buyer and the checking test open the same prefs.db, so the test sees what the buyer got into
// the file before it died.
void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
}

struct NoTimers final : ITimerService {
    bool TryGetSecondsRemaining(const std::string&, float& seconds) override {
        seconds = 0;
        return false;
    }
    void Start(const std::string&, float) override {}
    void AddTime(const std::string&, float) override {}
    void Remove(const std::string&) override {}
    void Save() override {}
};
// Drops the request and never calls back, so no reward is reported as granted and the queued
// groups add up from round to round, as the final count needs.
struct Screen final : Runtime::Features::Rewards::IRewardScreen {
    void Show(Runtime::Features::Rewards::RewardScreenRequest) override {}
};
struct NoFlights final : Runtime::Features::Rewards::IRewardFlyUpFade {
    // Reports the flight as finished inside the call, so whatever waits on done goes on without an
    // animation.
    void Play(const std::vector<Runtime::Features::Rewards::RewardEntry>&, const Runtime::Features::Rewards::FlyUpRequest&,
              std::function<void(bool)> done) override {
        done(true);
    }
};
struct NoPopup final : IConsumableBoosterPopup {
    void ShowOffer(IAPProductData&) override {}
    void Enqueue(const std::string&) override {}
    bool IsCurrent() const override { return false; }
    void Close() override {}
    void Purchase(IAPProductData&) override {}
    CallbackList<>& OnPurchaseClicked() override { return clicks; }
    CallbackList<>& OnCloseClicked() override { return clicks; }
    CallbackList<> clicks;
};

// The shop counting each new booster receipt in the receipt's own write, with the booster's
// grant handler subscribed.
struct BoosterShop : Shop {
    // Declaration order matters: perks refers to timers, and granter to screen and flights, so
    // each is built before its user. The controllers come last and are destroyed first.
    NoTimers timers;
    Runtime::Features::Perks::Base::PerkManager perks{timers};
    Screen screen;
    NoFlights flights;
    Runtime::Features::Rewards::RewardGranterController granter{road.service, screen, flights, *road.skins};
    nlohmann::json remote = {{"IsEnabled", true}};
    ConsumableBoosterConfig config;
    NoPopup popup;
    std::unique_ptr<ConsumableBoosterService> boosterService;
    std::unique_ptr<ConsumableBoosterController> controller;
    Store::ShopBlockSlots slots;
    std::unique_ptr<Store::AutoTripleCoinsOfferController> autoTriple;

    BoosterShop() : Shop(Write) {
        // Captures this and hands out the address of a member, so the shop must stay where it was
        // built. Any id gets the same record.
        config._lookUp = [this](const std::string&) { return &remote; };
        config._legacyBoosterProduct = &Product("double_rocket_booster");
        config._doubleBoosterProduct = dynamic_cast<ConsumableBoosterProductData*>(&Product(Booster));
        config._boosterUpgrade = road.upgrade.get();
        boosterService = std::make_unique<ConsumableBoosterService>(perks, config);
        controller = std::make_unique<ConsumableBoosterController>(config, ConsumableBoosterPriceSet::Authored(), *boosterService,
                                                                   popup, granter);
        // Initialize comes before any purchase or recovery, so the booster's grant handler is
        // already there when a leftover transaction is processed.
        controller->Initialize();
        autoTriple = std::make_unique<Store::AutoTripleCoinsOfferController>(
            slots, *boosterService, granter, dynamic_cast<Store::PerkProductData*>(&Product("auto_triple_coins")),
            std::function<Store::ShopBlockState()>{}, std::function<void(Engine::RectTransform*)>{});
        autoTriple->Start();
    }
    // Static because it goes to the base constructor, before this class's own members exist. Both
    // products are counted under one key.
    static void Write(const std::string& text) {
        WriteCountingReceipts(text, [](const Engine::LocalTestStore::Receipt&) { return CompletedKey; });
    }
    // Counts reward groups, one expected per purchase however many rewards it holds. No stored
    // state counts as zero.
    std::size_t Queued() const {
        const auto state = road.service.LoadPendingRewards();
        return state ? state->Rewards.size() : 0;
    }
};

// Runs until it is killed and never returns. The _exit calls leave without destructors: 2 for a
// failed acknowledgement, 4 for a purchase that did not succeed.
[[noreturn]] void BuyerLoop(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    BoosterShop shop;
    shop.boosterService->EnsureBoosterUpgradeIfOwned();
    // Finishes what the previous kill left open before buying anything new.
    shop.service.ProcessUnfinished();
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = 1;; ++n) {
        // Purchases 1 and 2 are boosters, 3 is the auto-triple, 4 and 5 boosters again.
        if (shop.Buy(n % 3 == 0 ? "auto_triple_coins" : Booster).status != Engine::PurchaseStatus::Success) _exit(4);
        // Sent only after the purchase succeeded, so a kill just before this write leaves one more
        // completed purchase than was acknowledged.
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

} // namespace

TEST(BoosterKillTest, EveryCompletedBoosterOrAutoTriplePurchaseQueuesItsRewardExactlyOnce) {
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    // Unset gives 120 rounds. Text that is no number reads as 0 and is raised to 1.
    const int rounds = env ? std::max(1, std::atoi(env)) : 120;
    std::mt19937 random(9162);
    int progressed = 0, leftUnfinished = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 4, 800, [&](int ackFd) { BuyerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "buyer ended by itself in round " << round;
        if (killed.lastStep > 0) ++progressed;

        OpenStore(dir.Path());
        {
            BoosterShop shop;
            // Counted before recovery empties the list; a sum above zero at the end proves that
            // some kills landed inside a purchase.
            leftUnfinished += static_cast<int>(shop.platform.UnfinishedTransactions().size());
            shop.service.ProcessUnfinished();
            ASSERT_TRUE(shop.platform.UnfinishedTransactions().empty());
            const int completed = LocalStorage::GetInt(CompletedKey, 0);
            // The folder is shared by all rounds, so both numbers are running totals. Equality
            // catches a lost reward as well as a doubled one.
            ASSERT_EQ(shop.Queued(), static_cast<std::size_t>(completed)) << "round " << round;
            // An early kill can come before the first completed purchase, and then the upgrade may
            // still be at 0.
            if (completed > 0) {
                ASSERT_GE(shop.road.upgrade->Value(), 1) << "round " << round;
            }
        }
        // Done after the shop's scope has closed, since its parts work through LocalStorage. The
        // next round opens the file afresh.
        PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    // Guards against an empty pass: of 120 rounds, at least 61 must have acknowledged a purchase.
    EXPECT_GT(progressed, rounds / 2);
    EXPECT_GT(leftUnfinished, 0);
}
