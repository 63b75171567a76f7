/*
 * Plays whole runs through the real loop, from the menu through the slingshot and the ride to the
 * game over. Input is scripted: the stick is held back for a few frames and let go, which launches
 * the sled. The tests then read the game state, the score, the wallet and the stored balances. One
 * plays ten runs twice to show that equal starts give equal ends, another compares rides with weak
 * and strong upgrades.
 */
#include "tests/game/run/RunWorld.h"

#include "engine/storage/KeyValueStore.h"
#include "game/run/GameManager.h"
#include "game/run/player/PlayerController.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace Frostmere;

namespace {

struct StateLog {
    std::vector<GameState> states;
    StateLog() {
        // The handler captures this, so the log has to stay where it was built for as long as it
        // listens.
        heard = EventBus<GameStateChangedEvent>::Register(this,
                                                          [this](const GameStateChangedEvent& e) { states.push_back(e.state); });
    }
    Engine::Connection heard;
};

} // namespace

TEST(RunEndToEnd, ALaunchedRunStopsPaysAndRestartsToTheMenu) {
    RunTesting::RunWorld world(3);
    // Created after the world, so states set while the world was being built are not in the list.
    StateLog log;
    GameManager& manager = *world.run.gameManager;
    world.Frames(30);
    EXPECT_EQ(manager.GetGameState(), GameState::Menu);

    manager.SetState(GameState::Slingshot, false);
    world.input->Scripted().Set("Player/Move", {0, -1});
    world.Frames(5);
    world.input->Scripted().Release("Player/Move");
    world.Frames(2);
    ASSERT_EQ(manager.GetGameState(), GameState::Play);

    // The limit of 7200 frames turns a run that never ends into a failure instead of a hang.
    ASSERT_TRUE(world.FramesUntil([&] { return manager.GetGameState() == GameState::GameOver; }, 60 * 120));
    const float score = manager.Score();
    EXPECT_GT(score, 120.0f) << "a first launch reaches the first kicker";
    const int coins = world.defaults->wallet.coins.Value();
    const int gems = world.defaults->wallet.gems.Value();
    // A score of 249.6 would pay 250 coins and, from 2.496, 2 gems; the floor of 1 gem matters for
    // scores up to 50.
    EXPECT_EQ(coins, static_cast<int>(std::nearbyint(score)));
    EXPECT_EQ(gems, std::max(1, static_cast<int>(std::nearbyint(score / 100.0f))));

    manager.Restart(false, false);
    EXPECT_EQ(manager.GetGameState(), GameState::Menu);
    EXPECT_EQ(log.states, (std::vector<GameState>{GameState::Slingshot, GameState::Play, GameState::GameOver, GameState::Menu}));

    // The balances are on disk: a new connection to the same file reads them.
    Engine::KeyValueStore reopened(world.store.Path() / "prefs.sqlite");
    // A missing key reads as −1, which cannot pass for a balance, since stored balances are
    // clamped at 0.
    EXPECT_EQ(reopened.GetInt("_coins").value_or(-1), coins);
    EXPECT_EQ(reopened.GetInt("_diamonds").value_or(-1), gems);
}

namespace {
std::uint64_t TenRunsHash(std::vector<std::string>& lines) {
    // The world is local to the call, so the second round starts afresh and shares nothing with
    // the first but the seed.
    RunTesting::RunWorld world(11);
    auto& driver = world.AddDriver(10, 11, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(world.FramesUntil([&] { return driver.Done(); }, 60 * 60 * 30));
    return driver.StateHash();
}
} // namespace

TEST(RunEndToEnd, TenScriptedRunsEndInTheSameStateTwice) {
    std::vector<std::string> first, second;
    const std::uint64_t a = TenRunsHash(first);
    const std::uint64_t b = TenRunsHash(second);
    // The lines are compared before the hashes, because a differing line shows where the two
    // rounds parted.
    EXPECT_EQ(first, second);
    EXPECT_EQ(a, b);
    ASSERT_EQ(first.size(), 11u);
    EXPECT_NE(first.back().find("simulated"), std::string::npos);
}

namespace {
// One full-pull launch straight down the first hill; the distance and the ride's ground changes.
struct Ride {
    float distance = 0;
    int groundChanges = 0;
    bool crashed = false;
};
Ride RideWithUpgrades(int level) {
    // Both rides use the same seed and the same pull, so the upgrade level is what sets them
    // apart.
    RunTesting::RunWorld world(3);
    world.defaults->upgrades.SetLevel(UpgradeType::Sled, level);
    world.defaults->upgrades.SetLevel(UpgradeType::Slingshot, level);
    GameManager& manager = *world.run.gameManager;
    world.Frames(30);
    manager.SetState(GameState::Slingshot, false);
    world.input->Scripted().Set("Player/Move", {0, -1});
    world.Frames(5);
    world.input->Scripted().Release("Player/Move");
    world.Frames(2);
    Ride ride;
    // Read only after the launch, so that changes during the pull are not counted.
    bool grounded = world.run.player->IsGrounded();
    for (int frame = 0; manager.GetGameState() == GameState::Play && frame < 60 * 200; ++frame) {
        world.Frames(1);
        if (world.run.player->IsGrounded() != grounded) ++ride.groundChanges;
        grounded = world.run.player->IsGrounded();
    }
    ride.distance = manager.Score();
    ride.crashed = world.run.player->IsCrashed();
    return ride;
}
} // namespace

TEST(RunEndToEnd, StrongerUpgradesReachVisiblyFurtherOnASteadyRide) {
    const Ride first = RideWithUpgrades(1);
    const Ride strong = RideWithUpgrades(11);
    EXPECT_GT(first.distance, 120.0f) << "the first launch reaches the first kicker";
    std::printf("rides: %.1f m and %.1f m (%d, %d ground changes)\n", first.distance, strong.distance, first.groundChanges,
                strong.groundChanges);
    // The margin of 50 m keeps a small gain from passing as a visible one.
    EXPECT_GT(strong.distance, first.distance + 50.0f);
    for (const Ride& ride : {first, strong}) {
        EXPECT_FALSE(ride.crashed);
        // Landings and take-offs at the kickers, not a sled that chatters on the snow.
        EXPECT_LT(ride.groundChanges, 20);
    }
}
