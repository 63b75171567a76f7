// A chest claim killed at random moments pays the chest exactly once: every claim the caller
// committed is either paid or still on the stage, waiting to be shown again at the next start.
#include "game/economy/chests/PendingChest.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/PrefsInt.h"
#include "engine/storage/KeyValueStore.h"

#include "ChestTestSupport.h"
#include "KillRound.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <unistd.h>

using namespace ChestTest;
using Frostmere::LocalStorage;

namespace {

constexpr const char* ClaimsKey = "kill_chest_claims";

void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
}

// Starts as the game does (a pending chest first), then claims chests for ever: the claim's own
// step (its counter, as a cooldown would be) goes with the pending chest; opening pays it.
[[noreturn]] void ClaimerLoop(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    Stage stage;
    stage.service->ShowPending();
    const char ready = 'r';
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = 1;; ++n) {
        if (!stage.service->IsOpen()) {
            const bool shown = stage.service->Show(
                stage.chest, "kill", [] { LocalStorage::SetInt(ClaimsKey, LocalStorage::GetInt(ClaimsKey, 0) + 1); }, {});
            if (!shown) _exit(3);
        } else {
            stage.service->GetReward("btn_continue", "Regular Chest", "regular_chest").Forget();
            stage.Frames(11);
            stage.service->Hide(Frostmere::GameState::Menu);
        }
        if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
    }
}

} // namespace

TEST(ChestKillTest, EveryClaimedChestIsPaidExactlyOnce) {
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 300;
    std::mt19937 random(2027);
    int pendingSeen = 0, paidSeen = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto killed = EconomyTest::KillRound(random, 3, 3000, [&](int ackFd) { ClaimerLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "claimer ended by itself in round " << round;

        OpenStore(dir.Path());
        {
            Frostmere::Currency coins{"_coins", "Coins"};
            const int claims = LocalStorage::GetInt(ClaimsKey, 0);
            const bool pending = PendingChest::Read().has_value();
            pendingSeen += pending ? 1 : 0;
            paidSeen += claims - (pending ? 1 : 0) > 0 ? 1 : 0;
            ASSERT_EQ(coins.Value(), 375 * (claims - (pending ? 1 : 0))) << "round " << round;
        }
        Frostmere::PrefsInt::EndAllSessions();
        LocalStorage::SetStore(nullptr);
    }
    // The kills must have landed both with a chest on the stage and between chests.
    EXPECT_GT(pendingSeen, rounds / 10);
    EXPECT_LT(pendingSeen, rounds - rounds / 10);
    EXPECT_GT(paidSeen, rounds / 2);
}
