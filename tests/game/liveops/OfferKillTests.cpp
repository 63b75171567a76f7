// A buyer killed at random moments: each window's purchase mark and its queued rewards are saved
// together or not at all, so the queue always holds exactly one group per window bought.
#include "OfferTestSupport.h"

#include "engine/storage/KeyValueStore.h"
#include "game/shell/storage/LocalStorage.h"
#include "tests/game/economy/KillRound.h"
#include "tests/game/analytics/QuietAnalytics.h"

#include <cstdlib>
#include <random>
#include <unistd.h>

using namespace OfferTest;

namespace {

// Equals the 2 open days plus 5 cooldown days in ShippedCoinRush. The window numbers below are
// right only while the two agree.
constexpr std::int64_t WeekTicks = 7 * TimeSpan::TicksPerDay;

// The schedule_anchor of ShippedCoinRush, where window 1 starts.
DateTime FirstWindow() { return At("2026-01-07"); }

void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
}

// The window the record belongs to, counted from 1; 0 without a record.
std::int64_t WindowOf(const std::optional<ScheduledOfferState>& state) {
    if (!state) return 0;
    // A window starting on 2026-01-21 is 14 days after the first, so 14 / 7 + 1 gives 3.
    return (state->WindowStartTicks - FirstWindow().Ticks()) / WeekTicks + 1;
}

struct Buyer {
    Clock clock;
    Screens screens;
    RewardScreen rewardScreen;
    NoFlights flights;
    RewardTest::Road road;
    StandInOfferProduct product{"com.test.offer", "$1.99"};
    CoinRush::CoinRushConfig config;
    Buyer() {
        // The id must match the one given to ScheduledOfferLocalStorage in the loop and in the
        // test, or they would read another record.
        config._offerId = "coin_rush";
        config._scheduleDataSetId = "CoinRush";
        config._iapProduct = &product;
        // One group per purchase, which is what lets the test compare the queue's length with the
        // number of windows bought.
        config._rewards = {RewardTest::Group({RewardTest::Entry(Rewards::RewardType::Gems, 5)})};
    }
};

[[noreturn]] void BuyerLoop(const std::filesystem::path& folder, int ackFd) {
    // The store comes first because the road and the offer's storage work on it.
    OpenStore(folder);
    DataSets data(folder / "data", ShippedCoinRush, ShippedChristmas);
    Buyer buyer;
    DateTime now = FirstWindow();
    // The source reads now by reference, so assigning it in the loop moves the offer's clock. The
    // function does not return, so the reference stays valid.
    DeviceClock::SetSource([&now] { return now; });
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    ScheduledOfferLocalStorage storage("coin_rush");
    AnalyticsTest::QuietAnalytics analytics;
    for (std::int64_t n = 1;; ++n) {
        const auto state = storage.Load();
        // A window recorded but not bought is tried again; otherwise the next one is due. No
        // record gives 0 + 1 = 1, window 3 bought gives 4, and window 3 unbought gives 3 again.
        const std::int64_t window = state && !state->Purchased ? WindowOf(state) : WindowOf(state) + 1;
        // One hour into the window: window 2 gives 2026-01-14 01:00, well inside the 2 open days.
        now = FirstWindow() + TimeSpan{(window - 1) * WeekTicks + TimeSpan::TicksPerHour};
        Rewards::RewardGranterController granter(buyer.road.service, buyer.rewardScreen, buyer.flights, *buyer.road.skins);
        CoinRush::CoinRushController offer(buyer.config, buyer.clock, buyer.screens, granter, buyer.road.levels, nullptr,
                                           analytics.facade);
        offer.Initialize();
        offer.Start();
        offer.RequestPurchase(nullptr, "kill");
        offer.Dispose();
        buyer.screens.Reset();
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

} // namespace

TEST(OfferKillTest, EveryBoughtWindowQueuesExactlyOneGroup) {
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    // Unset means 80 rounds; text that is not a number reads as 0 and is raised to 1.
    const int rounds = env ? std::max(1, std::atoi(env)) : 80;
    std::mt19937 random(2031);
    std::int64_t lastWindow = 0;
    int unbought = 0;
    for (int round = 1; round <= rounds; ++round) {
        // The rounds share one folder, so each buyer goes on from what the killed one had saved.
        const auto killed = EconomyTest::KillRound(random, 2, 20000, [&](int ackFd) { BuyerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "the buyer ended by itself in round " << round;

        OpenStore(dir.Path());
        {
            // A new road reads the queue back from the reopened store, and the scope ends it
            // before the store is taken away.
            RewardTest::Road road;
            const auto state = ScheduledOfferLocalStorage("coin_rush").Load();
            const auto queue = road.service.LoadPendingRewards();
            const std::int64_t queued = queue ? static_cast<std::int64_t>(queue->Rewards.size()) : 0;
            const std::int64_t window = WindowOf(state);
            // An unbought window 3 means 2 were bought, and the max keeps a missing record at 0
            // instead of -1.
            const std::int64_t bought = state && state->Purchased ? window : std::max<std::int64_t>(window - 1, 0);
            ASSERT_EQ(queued, bought) << "round " << round << ": window " << window;
            ASSERT_GE(window, lastWindow) << "round " << round;
            lastWindow = window;
            if (state && !state->Purchased) ++unbought;
        }
        LocalStorage::SetStore(nullptr);
    }
    // Without progress the comparisons above would hold trivially at 0 bought and 0 queued.
    EXPECT_GT(lastWindow, 10) << "the buyer hardly ever got anywhere";
    RecordProperty("windows", static_cast<int>(lastWindow));
    RecordProperty("unbought", unbought);
}
