// A claimer killed at random moments must grant every queued group exactly once: what the player
// holds plus what still waits is always what was queued.
#include "game/economy/perks/PerkManager.h"
#include "game/shell/ShellTestSupport.h"
#include "game/shell/storage/Binary.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/timers/TimerService.h"
#include "game/shell/timers/TimersManager.h"
#include "game/shell/storage/PrefsInt.h"
#include "engine/storage/KeyValueStore.h"

#include "KillRound.h"
#include "RewardTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <unistd.h>

using namespace Frostmere;
using namespace RewardTest;

namespace {

constexpr int CoinsPerGroup = 500; // half of the average price
constexpr int TicketsPerGroup = 2;
constexpr const char* QueuedGemsKey = "kill_queued_gems";
constexpr const char* QueuedGroupsKey = "kill_queued_groups";
constexpr const char* QueuedSkinsKey = "kill_queued_skins";
constexpr const char* DrainingKey = "kill_draining";

// The claimers fill the queue to three and drain it to empty in turn, so a kill finds every
// length however many steps a round takes.
bool FillingTheQueue(std::size_t length) {
    bool draining = LocalStorage::GetInt(DrainingKey, 0) == 1;
    if (length >= 3 || length == 0) {
        draining = length >= 3;
        LocalStorage::SetInt(DrainingKey, draining ? 1 : 0);
    }
    return !draining;
}

void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
    Binary::SetDefaultPath(folder / "saves");
}

// Queues a group (and every fourth time a skin with it, which is split off into a screen of its
// own) with the running totals in one step, or claims the head.
[[noreturn]] void ClaimerLoop(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    Road road;
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    const RewardTransactionInfo transaction{"kill", "test", "kill", "kill"};
    for (std::int64_t n = 1;; ++n) {
        auto queue = road.service.LoadPendingRewards();
        if (FillingTheQueue(queue ? queue->Rewards.size() : 0)) {
            const int gems = static_cast<int>(n % 7) + 1;
            const bool skin = n % 4 == 0;
            auto group = Group(
                {Entry(RewardType::Gems, gems), Entry(RewardType::Coins, 0, 0.5f), Entry(RewardType::Tickets, TicketsPerGroup)});
            if (skin) group.Rewards.push_back(Entry(RewardType::Skin, PricedSkin));
            LocalStorage::Transaction step;
            road.service.SavePendingRewards(group, &transaction);
            LocalStorage::SetInt(QueuedGemsKey, LocalStorage::GetInt(QueuedGemsKey, 0) + gems);
            LocalStorage::SetInt(QueuedGroupsKey, LocalStorage::GetInt(QueuedGroupsKey, 0) + 1);
            if (skin) LocalStorage::SetInt(QueuedSkinsKey, LocalStorage::GetInt(QueuedSkinsKey, 0) + 1);
            if (!step.Commit()) _exit(3);
        } else if (!road.service.ClaimHead()) {
            _exit(4);
        }
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

} // namespace

TEST(RewardKillTest, EveryQueuedGroupIsGrantedExactlyOnce) {
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 500;
    std::mt19937 random(2026);
    int progressed = 0;
    std::set<std::size_t> queueLengths;
    int grantedGroups = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 2, 1000, [&](int ackFd) { ClaimerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "claimer ended by itself in round " << round;
        if (killed.lastStep > 0) ++progressed;

        OpenStore(dir.Path());
        {
            Road road;
            int waitingGems = 0, waitingGroups = 0, waitingSkins = 0;
            const auto queue = road.service.LoadPendingRewards();
            for (const auto& group : queue ? queue->Rewards : std::vector<LiveOpsReward>{}) {
                if (group.Rewards.size() == 1 && group.Rewards[0].Type == RewardType::Skin) {
                    ++waitingSkins;
                    continue;
                }
                ++waitingGroups;
                waitingGems += group.Rewards[0].Amount;
            }
            queueLengths.insert(queue ? queue->Rewards.size() : 0);
            const int queuedGroups = LocalStorage::GetInt(QueuedGroupsKey, 0);
            const int grantedSkins = (road.skins->Find(PricedSkin)->IsPurchased() ? 1 : 0) + road.diamonds.Value() / SkinDiamonds;
            ASSERT_EQ(road.gems.Value() + waitingGems, LocalStorage::GetInt(QueuedGemsKey, 0)) << "round " << round;
            ASSERT_EQ(road.coins.Value() + CoinsPerGroup * waitingGroups, CoinsPerGroup * queuedGroups) << "round " << round;
            ASSERT_EQ(road.tickets.Value() + TicketsPerGroup * waitingGroups, TicketsPerGroup * queuedGroups)
                << "round " << round;
            ASSERT_EQ(road.diamonds.Value() % SkinDiamonds, 0) << "round " << round;
            ASSERT_EQ(grantedSkins + waitingSkins, LocalStorage::GetInt(QueuedSkinsKey, 0)) << "round " << round;
            grantedGroups = queuedGroups - waitingGroups;
        }
        PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    // The kills must have landed at many points of the queueing and claiming, or the test shows nothing.
    EXPECT_GT(progressed, rounds / 2);
    EXPECT_GE(queueLengths.size(), 4u);
    EXPECT_GT(grantedGroups, rounds / 2);
}

namespace {

using Frostmere::Runtime::Features::Perks::PerkId;
using Frostmere::Runtime::Features::Perks::Base::PerkManager;

constexpr float PerkHoursPerGroup = 0.25f; // 15 minutes of auto-triple coins
constexpr const char* QueuedPerkGroupsKey = "kill_queued_perk_groups";
const DateTime Frozen = DateTime::FromParts(2026, 1, 5, 9, 0, 0);

// Queues perk groups with their count in one step, or claims the head; the perk manager carries
// each claim over to the timers file on the next pass, as its frame tick does.
[[noreturn]] void PerkClaimerLoop(const std::filesystem::path& folder, int ackFd) {
    ShellTest::FakeClock clock(Frozen);
    OpenStore(folder);
    TimersManager timers;
    TimerService timerService(timers);
    PerkManager perks(timerService);
    perks.Initialize();
    Road road;
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    const RewardTransactionInfo transaction{"kill", "test", "kill", "kill"};
    for (std::int64_t n = 1;; ++n) {
        perks.Flush();
        auto queue = road.service.LoadPendingRewards();
        if (FillingTheQueue(queue ? queue->Rewards.size() : 0)) {
            LocalStorage::Transaction step;
            road.service.SavePendingRewards(
                Group({Entry(RewardType::AutoTripleRewards, 0, PerkHoursPerGroup), Entry(RewardType::Gems, 1)}), &transaction);
            LocalStorage::SetInt(QueuedPerkGroupsKey, LocalStorage::GetInt(QueuedPerkGroupsKey, 0) + 1);
            if (!step.Commit()) _exit(3);
        } else if (!road.service.ClaimHead()) {
            _exit(4);
        }
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

} // namespace

// Perk time lives in the timers file, beside the store: a claim killed anywhere still adds its
// perk time exactly once.
TEST(RewardKillTest, PerkTimeIsGrantedExactlyOnce) {
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 500;
    std::mt19937 random(7);
    int progressed = 0, claimed = 0;
    ShellTest::FakeClock clock(Frozen);
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 3, 1500, [&](int ackFd) { PerkClaimerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "claimer ended by itself in round " << round;
        if (killed.lastStep > 0) ++progressed;

        OpenStore(dir.Path());
        {
            TimersManager timers;
            TimerService timerService(timers);
            PerkManager perks(timerService);
            perks.Initialize(); // a restart: what the last session left in the store is set again
            Road road;
            const auto queue = road.service.LoadPendingRewards();
            const int waiting = queue ? static_cast<int>(queue->Rewards.size()) : 0;
            const int queued = LocalStorage::GetInt(QueuedPerkGroupsKey, 0);
            const double granted = perks.GetTimeLeft(PerkId::AutoTripleCoins).count();
            // One group more or less is 900 s; the float seconds of the timers drift far less.
            ASSERT_NEAR(granted, (queued - waiting) * PerkHoursPerGroup * 3600.0, 60.0) << "round " << round;
            ASSERT_EQ(road.gems.Value(), queued - waiting) << "round " << round;
            claimed = queued - waiting;
            perks.Dispose();
        }
        PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    EXPECT_GT(progressed, rounds / 2);
    EXPECT_GT(claimed, rounds / 2);
}
