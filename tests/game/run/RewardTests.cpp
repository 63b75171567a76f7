/*
 * Checks what a run pays when it ends: coins, gems, ticket bonuses, air time, the best score and
 * the rating prompt. The table test calls the formulas directly, while the fixture's tests end a
 * run by hand through Emit, mostly by way of Stop, without simulating a ride. Results are read
 * from the record that OnCoinsThrown delivers and from the wallet balances. A ticket bonus needs
 * BeginRun before Stop, because the run's multiplier falls back to 1 once the run has ended.
 */
#include "tests/game/run/RunWorld.h"

#include "game/run/GameOverProcessor.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/utility/Extensions.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Frostmere;
using Engine::Vector3;

TEST(RunRewards, CoinsAndGemsOnATableOfScoresAndIncomeLevels) {
    struct Case {
        int incomeLevel;
        float score;
        int coins;
        int gems;
    } cases[] = {
        {1, 149, 149, 1}, {1, 150, 150, 2},     {1, 250, 250, 2},
        {1, 50, 50, 1},   {1, 0, 1, 1},         {6, 10.25f, 20, 1}, // 20.5 rounds to the even 20
        {7, 100, 220, 1}, {11, 1000, 4000, 10},
    };
    // Gems are a hundredth of the score, rounded half to even and never below 1: 150 gives 1.5 and
    // so 2, 250 gives 2.5 and also 2, 50 gives 0.5, which rounds to 0 and is raised to 1. Coins
    // multiply the score by the income factor first: level 7 turns 100 into 220 and level 11 turns
    // 1000 into 4000. A score of 0 still pays one coin.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        const float m = Extensions::CalculateCubicGrowth(c.incomeLevel);
        EXPECT_EQ(GameOverProcessor::CoinsFor(m, c.score), c.coins);
        EXPECT_EQ(GameOverProcessor::GemsFor(c.score), c.gems);
    }
}

namespace {

class RewardTest : public ::testing::Test {
protected:
    RunTesting::RunWorld world{1};
    GameOverProcessor& processor = *world.run.processor;
    std::optional<GameOverInfo> thrown;
    int bestUpdates = 0;
    // Declared after world, so the connections are destroyed before the processor they listen to.
    std::vector<Engine::Connection> heard;

    void SetUp() override {
        heard.push_back(processor.OnCoinsThrown.Add([this](const GameOverInfo& info) { thrown = info; }));
        heard.push_back(processor.OnBestScoreUpdated.Add([this](float) { ++bestUpdates; }));
        world.Frames(2);
    }
    void Stop(float score, int level = 0) {
        // Cleared first, so that a record seen afterwards can only come from this stop.
        thrown.reset();
        processor.Emit({0, 150, score}, score, {0, 0, 1}, false, level);
    }
};

} // namespace

TEST_F(RewardTest, TheFirstStopIsANewBestEvenAtZero) {
    // Updates heard during the two set-up frames must not count here.
    bestUpdates = 0;
    Stop(0);
    EXPECT_EQ(bestUpdates, 1);
    EXPECT_EQ(world.defaults->feedback.sounds.back(), "best_score");
    EXPECT_GT(glm::length(LocalStorage::GetVector3(processor.PositionKey())), 0.1f) << "the best flag's place is kept";
}

TEST_F(RewardTest, TheTicketMultiplierAddsItsBonusAndResetsAfterTheRun) {
    world.defaults->ticketMultiplier.current = 3;
    world.defaults->ticketMultiplier.BeginRun();
    Stop(40);
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->CoinsCount, 40);
    EXPECT_EQ(thrown->GemsCount, 1);
    // The bonus is the part above the base pay: 40 coins times (3 − 1) is 80, and 1 gem times 2 is
    // 2. The wallet gets both parts, 40 + 80 = 120 coins and 1 + 2 = 3 gems.
    EXPECT_EQ(thrown->MultiplierBonusCoins, 80);
    EXPECT_EQ(thrown->MultiplierBonusGems, 2);
    EXPECT_EQ(world.defaults->wallet.coins.Value(), 120);
    EXPECT_EQ(world.defaults->wallet.gems.Value(), 3);
    EXPECT_EQ(world.defaults->ticketMultiplier.RunMultiplier(), 1);
    // No BeginRun came before this stop, so it is paid at multiplier 1 and the bonus is 0.
    Stop(40);
    EXPECT_EQ(thrown->MultiplierBonusCoins, 0);
}

TEST_F(RewardTest, ARestartDuringTheFountainsDropsTheOldRunsLateEnd) {
    auto& multiplier = world.defaults->ticketMultiplier;
    auto& coins = world.defaults->wallet.coins;
    coins.holdFountain = true;
    multiplier.current = 3;
    multiplier.BeginRun();
    Stop(40);
    EXPECT_FALSE(thrown) << "the end waits for the fountains";
    processor.Restart();
    multiplier.BeginRun(); // the next run is under way
    // The held callbacks belong to the old run and land only after the new one has begun, which is
    // the order that could end the wrong run.
    for (auto& land : coins.held) land();
    EXPECT_FALSE(thrown) << "no late end screen for the old run";
    EXPECT_EQ(multiplier.RunMultiplier(), 3) << "the next run keeps its multiplier";
    EXPECT_EQ(coins.Value(), 120) << "the old run was paid all the same";
}

TEST_F(RewardTest, CurrenciesWithoutFountainsStillEndTheEmission) {
    world.defaults->wallet.coins.SetFountain(false);
    world.defaults->wallet.gems.SetFountain(false);
    Stop(120);
    ASSERT_TRUE(thrown) << "the end screens still get the record";
    EXPECT_EQ(world.defaults->wallet.coins.Value(), 120);
    EXPECT_EQ(world.defaults->wallet.gems.Value(), 1);
}

TEST_F(RewardTest, TheEndScreenGrantsWhenItIsEnabled) {
    world.defaults->ticketMultiplier.endScreenEnabled = true;
    Stop(300);
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->CoinsCount, 300);
    // The record still carries the 300 coins, but the processor leaves the wallet untouched.
    EXPECT_EQ(world.defaults->wallet.coins.Value(), 0);
}

TEST_F(RewardTest, AFinishPaysNothingHere) {
    thrown.reset();
    processor.Emit({0, 150, 400}, 400, {0, 0, 1}, true, 0);
    EXPECT_FALSE(thrown);
    EXPECT_EQ(world.defaults->wallet.coins.Value(), 0);
}

TEST_F(RewardTest, ARatingIsAskedAtMostTwicePerInstallation) {
    auto& prompts = world.defaults->feedback.ratingPrompts;
    Stop(1600, 3);
    EXPECT_EQ(prompts, 1);
    // A higher score at the same level is not enough; level 4 brings the second prompt, and after
    // that level 5 brings none.
    Stop(1700, 3);
    EXPECT_EQ(prompts, 1) << "the second prompt needs another level";
    Stop(1800, 4);
    EXPECT_EQ(prompts, 2);
    Stop(1900, 5);
    EXPECT_EQ(prompts, 2);
}

TEST_F(RewardTest, EventRunsAndShortNewBestsNeverAskForARating) {
    world.defaults->level.eventActive = true;
    Stop(2000, 1);
    world.defaults->level.eventActive = false;
    Stop(1400, 1);
    EXPECT_EQ(world.defaults->feedback.ratingPrompts, 0);
}

TEST_F(RewardTest, AirTimeRewardsAreAddedUpAndPaid) {
    EventBus<AirTimeEndedEvent>::Raise(AirTimeEndedEvent(60, 2, 15));
    EventBus<AirTimeEndedEvent>::Raise(AirTimeEndedEvent(70, 2, 10));
    Stop(10);
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->AirTimeReward, 25.0f);
    // The stop's own 10 coins plus the air time of 15 + 10 make 35.
    EXPECT_EQ(world.defaults->wallet.coins.Value(), 35);
    processor.Restart();
    EXPECT_EQ(processor.AirTimeReward(), 0);
}
