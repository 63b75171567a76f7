// A player killed at random moments around daily claims: a day's mark and its queued reward are
// saved together or not at all, so the queue holds exactly one reward per day claimed.
#include "DailyLoginTestSupport.h"

#include "engine/storage/KeyValueStore.h"
#include "tests/game/economy/KillRound.h"
#include "tests/game/analytics/QuietAnalytics.h"

#include <cstdlib>
#include <random>
#include <unistd.h>

using namespace DailyLoginTest;

namespace {

const DateTime FirstDay = At("2026-03-01T12:00:00Z");

void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
}

// Days claimed so far: each claim is stamped with the day it was made on, one day after another.
std::int64_t ClaimedDays(const std::optional<DailyLoginRewardState>& state) {
    if (!state || state->LastClaimTimestamp.empty()) return 0;
    const auto last = DailyLoginRewardService::ParseMoment(state->LastClaimTimestamp);
    return last ? (last->Date() - FirstDay.Date()).ticks / TimeSpan::TicksPerDay : 0;
}

DailyLoginRewardConfig NoMilestones() {
    auto config = ShippedLikeConfig();
    config._milestones._entries.clear();
    return config;
}

[[noreturn]] void PlayerLoop(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    const auto config = NoMilestones();
    Clock clock;
    RewardTest::Road road;
    OfferTest::RewardScreen rewardScreen;
    OfferTest::NoFlights flights;
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = 1;; ++n) {
        DailyLoginRewardLocalStorage storage;
        // The first session opens the record; each later one comes the day after the last claim.
        const auto stored = storage.Load();
        clock.now = stored ? FirstDay + TimeSpan::FromDays(ClaimedDays(stored) + 1) : FirstDay;
        Screens screens;
        DailyLoginRewardService service(config, clock, storage);
        Rewards::RewardGranterController granter(road.service, rewardScreen, flights, *road.skins);
        AnalyticsTest::QuietAnalytics analytics;
        DailyLoginRewardController controller(config, service, screens, road.service, granter, nullptr, analytics.facade);
        controller.Initialize();
        controller.Start();
        GameStateChangedEvent e;
        e.state = GameState::Menu;
        EventBus<GameStateChangedEvent>::Raise(e);
        screens.popup.claimButton();
        screens.popup.FinishAnimations();
        controller.Dispose();
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

} // namespace

TEST(DailyLoginKillTest, EveryClaimedDayQueuesExactlyOneReward) {
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 300;
    std::mt19937 random(2033);
    std::int64_t lastDays = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 2, 4000, [&](int ackFd) { PlayerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "the player ended by itself in round " << round;
        OpenStore(dir.Path());
        {
            RewardTest::Road road;
            const std::int64_t days = ClaimedDays(DailyLoginRewardLocalStorage().Load());
            const auto queue = road.service.LoadPendingRewards();
            const std::int64_t queued = queue ? static_cast<std::int64_t>(queue->Rewards.size()) : 0;
            ASSERT_EQ(queued, days) << "round " << round;
            ASSERT_GE(days, lastDays) << "round " << round;
            lastDays = days;
        }
        LocalStorage::SetStore(nullptr);
    }
    EXPECT_GT(lastDays, 10) << "the player hardly ever got anywhere";
    RecordProperty("days", static_cast<int>(lastDays));
}
