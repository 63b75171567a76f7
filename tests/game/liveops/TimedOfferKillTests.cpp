// Buyers killed at random moments: a chain step's advance and its rewards, a piggy bank's take and
// the tickets it gives back, and a Black Friday take and its rewards are saved together or not at
// all.
#include "TimedOfferTestSupport.h"

#include "engine/storage/KeyValueStore.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "tests/game/economy/KillRound.h"
#include "tests/game/analytics/QuietAnalytics.h"

#include <cstdlib>
#include <random>
#include <unistd.h>

using namespace TimedOfferTest;

namespace {

// Four steps of one gem each make a finished chain worth four gems, the factor the check uses to
// turn weeks into claims.
constexpr int ChainSteps = 4;
// A single spend of this many tickets fills a level, and taking the level gives the same number
// back.
constexpr std::int32_t BankSize = 10;

// Opened by path, so that the buyer and, after the kill, the test work on the same prefs.db.
void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
}

// Forty rounds unless BRINDLE_KILL_ROUNDS is set. atoi turns text that is not a number into 0, and
// the max lifts that and negative values to 1.
int Rounds() {
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    return env ? std::max(1, std::atoi(env)) : 40;
}

// Adds up amounts whatever their type, which equals gems here because the chain and Black Friday
// buyers are set up with single-gem entries. No saved queue counts as 0.
std::int64_t QueuedGems(RewardTest::Road& road) {
    std::int64_t gems = 0;
    if (const auto queue = road.service.LoadPendingRewards())
        for (const auto& group : queue->Rewards)
            for (const auto& entry : group.Rewards) gems += entry.Amount;
    return gems;
}

// Reports a finished session through the descriptor. If the write fails, the process leaves
// through _exit, which runs no destructors that could still save something.
void Ack(int fd, std::int64_t n) {
    if (write(fd, &n, sizeof n) != sizeof n) _exit(2);
}
void Ready(int fd) {
    const char ready = 'r';
    if (write(fd, &ready, 1) != 1) _exit(2);
}

// Weeks of chains, one gem a step, each step claimed in its own session.
[[noreturn]] void ChainClaimer(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    TimedDataSets data(folder / "data", ShippedChain, ShippedPiggy, ShippedBlackFriday);
    RewardTest::Road road;
    RewardScreen rewardScreen;
    NoFlights flights;
    Clock clock;
    Attempts attempts;
    ChainScreens screens;
    Chain::ChainOfferConfig config;
    for (int i = 0; i < ChainSteps; ++i) {
        Chain::OfferEntry entry;
        entry._color = Chain::ChainOfferStepColor::Blue;
        entry._rewards = {RewardTest::Group({RewardTest::Entry(Rewards::RewardType::Gems, 1)})};
        config._entries.push_back(entry);
    }
    // The clock goes on from the window the saved chain belongs to.
    DateTime now = Chain::ChainOfferWindowStartStore::Load().value_or(At("2026-01-05T00:00:00Z")) + TimeSpan::FromSeconds(36000);
    // The lambda holds now by reference, so moving it in the loop moves the device clock for the
    // sessions that follow.
    DeviceClock::SetSource([&now] { return now; });
    Ready(ackFd);
    Chain::ChainOfferLocalStorage storage;
    for (std::int64_t n = 1;; ++n) {
        // A finished chain has nothing left to claim; a week later falls in the next window, where
        // the steps start from 0 again.
        if (storage.Load().value_or(Chain::ChainOfferState{}).CurrentStepIndex >= ChainSteps) now = now + TimeSpan::FromDays(7);
        // The granter, service and controller are new each time round, so a session has to take
        // its progress from the store, as after a real restart.
        Rewards::RewardGranterController granter(road.service, rewardScreen, flights, *road.skins);
        Chain::ChainOfferService service(ChainSteps, storage);
        AnalyticsTest::QuietAnalytics analytics;
        Chain::ChainOfferController chain(config, service, clock, screens, granter, road.levels, attempts, nullptr,
                                          analytics.facade);
        chain.Initialize();
        chain.Start();
        chain.OnStepButtonClicked(service.CurrentStepIndex(), nullptr);
        chain.Dispose();
        Ack(ackFd, n);
    }
}

// A bank of many levels: each is filled in one session and taken in the next.
[[noreturn]] void PiggyBuyer(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    TimedDataSets data(folder / "data", ShippedChain, ShippedPiggy, ShippedBlackFriday);
    RewardTest::Road road;
    DeviceTime time;
    StandInOfferProduct product{"com.test.piggy", "$1.99"};
    Piggy::PiggyBankConfig config;
    config._minRunsToUnlock = Runtime::Utils::Database::OverrideInfoInt{false, 0, {}};
    config._levels.assign(5000, Piggy::PiggyBankLevelData{&product, BankSize, BankSize, 86400, "", "chest"});
    road.levels.index = 1;
    // Monday 10:00 is within the five open days, and the clock stands still, so the window does
    // not close during the run.
    DeviceClock::SetSource([] { return At("2026-01-05T10:00:00Z"); });
    Ready(ackFd);
    Piggy::PiggyBankLocalStorage storage;
    Piggy::PiggyBankRunGateLocalStorage gate;
    for (std::int64_t n = 1;; ++n) {
        PiggyScreens screens;
        Piggy::PiggyBankService service(config.Levels(), time, storage);
        Piggy::PiggyBankRewardScreenController rewards(screens);
        AnalyticsTest::QuietAnalytics analytics;
        Piggy::PiggyBankController bank(config, service, time, screens, road.currencies, rewards, road.levels, gate, nullptr,
                                        analytics.facade);
        bank.Initialize();
        rewards.Start();
        bank.Start();
        // A full level is bought; otherwise the event alone reports a spend of BankSize to fill
        // it. The event leaves the wallet as it is, so the tickets found there come from banks
        // that were taken.
        if (service.IsPurchaseAvailable()) bank.OnBuyClicked();
        else
            EventBus<CurrencyTransactionEvent>::Raise(
                CurrencyTransactionEvent(&road.tickets, TransactionType::spend, BankSize, "kill", "", "", "", true));
        bank.Dispose();
        rewards.Dispose();
        Ack(ackFd, n);
    }
}

// Card after card against a cap too large to reach.
[[noreturn]] void BlackFridayBuyer(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    TimedDataSets data(folder / "data", ShippedChain, ShippedPiggy, ShippedBlackFriday);
    RewardTest::Road road;
    RewardScreen rewardScreen;
    NoFlights flights;
    Clock clock;
    Attempts attempts;
    BFScreens screens;
    StandInOfferProduct card{"com.test.bf", "$1.99"};
    BF::BlackFridayConfig config;
    config._maxPurchases = 1000000;
    config._offers = {{&card, {RewardTest::Group({RewardTest::Entry(Rewards::RewardType::Gems, 1)})}}};
    road.levels.index = 2;
    // 28 November lies inside the shipped window of 27 to 30 November, and the fixed source keeps
    // it there.
    DeviceClock::SetSource([] { return At("2026-11-28T10:00:00Z"); });
    Ready(ackFd);
    for (std::int64_t n = 1;; ++n) {
        // The loop does not close the reward screen, so the groups pile up in the queue, which is
        // where the check counts them.
        Rewards::RewardGranterController granter(road.service, rewardScreen, flights, *road.skins);
        BF::BlackFridayController offer(config, clock, screens, granter, road.levels, attempts, nullptr);
        offer.Initialize();
        offer.Start();
        offer.RequestOfferPurchase(0, nullptr);
        offer.Dispose();
        Ack(ackFd, n);
    }
}

// Each round starts the buyer on the same folder, kills it, then opens the store here and lets
// check compare what was saved. check returns the progress it read, and later rounds may not fall
// below it: what was once read back must still be there.
template <typename Body, typename Check>
void KillAndCheck(int seed, Body body, Check check) {
    TestSupport::TempDir dir;
    std::mt19937 random(static_cast<unsigned>(seed));
    std::int64_t progress = 0;
    const int rounds = Rounds();
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 3, 20000, [&](int ackFd) { body(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "the buyer ended by itself in round " << round;
        OpenStore(dir.Path());
        {
            // The road lives in its own block so that it is gone before the store is taken away
            // below.
            RewardTest::Road road;
            const std::int64_t now = check(road, round);
            ASSERT_GE(now, progress) << "round " << round << " lost progress";
            progress = now;
        }
        // Released before the next round, whose buyer opens the same file.
        LocalStorage::SetStore(nullptr);
        // A fatal failure inside a called function does not leave this one by itself, so it is
        // looked for here.
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Keeps the test from passing on nothing: with 40 rounds the final count must be above 10.
    EXPECT_GT(progress, rounds / 4) << "the buyer hardly ever got anywhere";
}

} // namespace

TEST(TimedOfferKillTest, EveryClaimedChainStepPaysExactlyOnce) {
    KillAndCheck(4051, ChainClaimer, [](RewardTest::Road& road, int round) -> std::int64_t {
        // A kill before the first save leaves no record; the default state then counts as no
        // progress.
        const auto state = Chain::ChainOfferLocalStorage().Load().value_or(Chain::ChainOfferState{});
        const auto start = Chain::ChainOfferWindowStartStore::Load();
        const std::int64_t weeks = start ? (start->Ticks() - At("2026-01-05T00:00:00Z").Ticks()) / TimeSpan::FromDays(7).ticks
                                         : 0;
        // A chain that began on 19 January and stands at step 2 gives 2 weeks, so 2 * 4 + 2 = 10
        // claims, matched by 10 gems in the wallet or still queued.
        const std::int64_t claimed = weeks * ChainSteps + state.CurrentStepIndex;
        EXPECT_EQ(road.gems.Value() + QueuedGems(road), claimed) << "round " << round;
        return claimed;
    });
}

TEST(TimedOfferKillTest, EveryTakenPiggyBankGivesItsTicketsBackExactlyOnce) {
    KillAndCheck(4052, PiggyBuyer, [](RewardTest::Road& road, int round) -> std::int64_t {
        const auto state = Piggy::PiggyBankLocalStorage().Load().value_or(Piggy::PiggyBankState{});
        // An index of 3 means three banks taken and 30 tickets. Fewer would mean a take saved
        // without its tickets, more would mean tickets given twice.
        EXPECT_EQ(road.tickets.Value(), BankSize * state.HighestUnlockedLevelIndex) << "round " << round;
        return state.HighestUnlockedLevelIndex;
    });
}

TEST(TimedOfferKillTest, EveryBlackFridayTakeQueuesExactlyOneGroup) {
    KillAndCheck(4053, BlackFridayBuyer, [](RewardTest::Road& road, int round) -> std::int64_t {
        const auto state = BF::BlackFridayLocalStorage().Load().value_or(BF::BlackFridayState{});
        // Each take queues a single gem, so the sum of the queue is also the number of groups.
        EXPECT_EQ(QueuedGems(road), state.TotalPurchases) << "round " << round;
        return state.TotalPurchases;
    });
}
