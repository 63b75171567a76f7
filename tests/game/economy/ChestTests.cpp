// Chest content and the chest stage: the strategy's rounding, the remote multiplier's checks,
// one opening from Show to Hide, the refused second Show and the pending chest at start-up.
#include "game/economy/chests/PendingChest.h"
#include "game/shell/storage/LocalStorage.h"
#include "engine/storage/KeyValueStore.h"

#include "ChestTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ChestTest;
using Frostmere::GameState;
using Frostmere::LocalStorage;
using Strategies::UpgradesBasedSoftStrategy;

namespace {

// Gives each test a store in a folder of its own, so no balance or pending chest leaks between
// tests. A Stage is local to the test body and is gone before TearDown takes the store away; the
// folder object goes last.
class ChestStore : public ::testing::Test {
protected:
    TestSupport::TempDir dir;
    void SetUp() override { LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(dir.Path() / "prefs.db")); }
    void TearDown() override { LocalStorage::SetStore(nullptr); }
};

TEST(ChestStrategy, AveragesTruncateAndProductsRoundHalfToEven) {
    struct Case {
        std::vector<std::int32_t> prices;
        float multiplier;
        std::int32_t amount;
    };
    // In the first row 1001 / 4 is cut to 250, and 250 * 1.5 gives 375. The rows for 251 and 253
    // belong together: plain rounding up of halves would give 377 and 380, so the first of them
    // tells the two roundings apart. With no prices the amount is 0, not a division by zero.
    const Case cases[] = {
        {{100, 200, 300, 401}, 1.5f, 375}, // sum 1001, average 250
        {{251}, 1.5f, 376},                // 376.5 to the even 376
        {{253}, 1.5f, 380},                // 379.5 to the even 380
        {{}, 1.5f, 0},
        {{2147483647, 1}, 1.5f, 2147483647}, // the sum overflows: the average is the maximum
        {{2000000000}, 2.0f, 2147483647},    // the product saturates
        {{-10}, 1.5f, 2147483647},           // a negative product counts as an overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpgradesBasedSoftStrategy::Amount(UpgradesBasedSoftStrategy::AveragePrice(c.prices), c.multiplier), c.amount)
            << c.prices.size() << " prices, x" << c.multiplier;
}

// The upper limit 100 is itself accepted, while 0 and negative values are refused. The "nan" row
// matters because comparisons with NaN are false, so a check that merely rejects values below or
// above the limits would let it through.
TEST(ChestStrategy, TheRemoteMultiplierIsCheckedAndAMissingCellIsTheShippedValue) {
    const std::pair<std::optional<std::string>, float> cases[] = {
        {std::nullopt, 1.5f}, {"2.5", 2.5f}, {"100", 100.0f}, {"100.5", 1.5f}, {"0", 1.5f},
        {"-3", 1.5f},         {"nan", 1.5f}, {"1e9", 1.5f},   {"abc", 1.5f},   {"", 1.5f},
    };
    for (const auto& [cell, multiplier] : cases) {
        // The cell is read through a function, here one returning its own copy of the value. No
        // currency and no prices are needed, because Multiplier is the one method called.
        UpgradesBasedSoftStrategy strategy(nullptr, {}, [cell] { return cell; });
        EXPECT_FLOAT_EQ(strategy.Multiplier(), multiplier) << cell.value_or("(missing)");
    }
}

// Each item becomes amount * (multiplier - 1): 375 * 2 = 750 and 4 * 2 = 8, in the same order and
// currency. A multiplier of 1 keeps the item with amount 0 rather than dropping it, and 2000000000
// * 2 stops at the 32-bit maximum.
TEST(ChestRewarded, TheExtraIsWhatTheMultiplierAddsOnTop) {
    Frostmere::Currency coins{"_coins"}, gems{"_gems"};
    const std::vector<RewardItem> items{RewardItem(&coins, 375), RewardItem(&gems, 4)};
    const auto triple = ChestOpeningService::CalculateRewarded(items, 3);
    ASSERT_EQ(triple.size(), 2u);
    EXPECT_EQ(triple[0].Amount(), 750);
    EXPECT_EQ(triple[1].Amount(), 8);
    EXPECT_EQ(triple[1].GetCurrency(), &gems);
    EXPECT_EQ(ChestOpeningService::CalculateRewarded(items, 1)[0].Amount(), 0);
    EXPECT_EQ(ChestOpeningService::CalculateRewarded({RewardItem(&coins, 2000000000)}, 3)[0].Amount(), 2147483647);
}

TEST_F(ChestStore, OneOpeningFromShowToHide) {
    Stage stage;
    int callbacks = 0, shown = 0, hidden = 0;
    auto a = stage.service->OnChestShown.Add([&](const ChestConfig&) { ++shown; });
    auto b = stage.service->OnChestHidden.Add([&] { ++hidden; });
    bool committed = false;
    ASSERT_TRUE(stage.service->Show(stage.chest, "free_chest", [&] { committed = true; }, [&] { ++callbacks; }));
    EXPECT_TRUE(committed);
    EXPECT_EQ(stage.flow.state, GameState::ChestOpening);
    EXPECT_EQ(shown, 1);
    // Show has already stored which chest is open and for what reason, so a stop from here on can
    // bring it back.
    ASSERT_EQ(PendingChest::Read(), (PendingChestRecord{"regular_chest", "free_chest"}));

    // The call itself pays, clears the stored record and runs the callback, all before the first
    // frame. The returned task finishes later, when the opening has been played.
    auto reward = stage.service->GetReward("btn_continue", "Regular Chest", "regular_chest");
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(stage.coins.Value(), 375); // credited at once, before the lid opens
    EXPECT_FALSE(PendingChest::Read());
    EXPECT_EQ(stage.fountain->emitted, 0);
    stage.Frames(12); // the second of game time before the lid and the fountain
    ASSERT_TRUE(reward.IsCompleted());
    const ChestResult result = reward.GetResult();
    EXPECT_GT(stage.fountain->emitted, 0);
    ASSERT_EQ(result.Items.size(), 1u);
    EXPECT_EQ(result.Items[0].Amount(), 375);
    EXPECT_TRUE(result.AllowRewardedVideo);

    // The extra is computed from the items of the first reward, so 375 + 750 makes 1125. The lid
    // is open by now and the fountain settles at once, so the task is complete on return.
    auto extra = stage.service->GrantRewarded(ChestOpeningService::CalculateRewarded(result.Items, 3), "btn_continue",
                                              "Regular Chest", "regular_chest_rewarded_video");
    EXPECT_TRUE(extra.IsCompleted());
    EXPECT_EQ(stage.coins.Value(), 1125);
    auto again = stage.service->GetReward("btn_continue", "Regular Chest", "regular_chest");
    EXPECT_EQ(callbacks, 1); // the callback runs once per Show
    again.Forget();
    stage.service->Hide(GameState::Menu);
    EXPECT_EQ(stage.flow.state, GameState::Menu);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(stage.service->IsOpen());
}

// The commit function doubles as a probe: had the refused Show run it, committed would be true.
// The stored reason must still be "menu", since overwriting it would change the chest that a
// restart shows.
TEST_F(ChestStore, ASecondShowWhileOpenIsRefusedAndWritesNothing) {
    Stage stage;
    ASSERT_TRUE(stage.service->Show(stage.chest, "menu", {}, {}));
    bool committed = false;
    EXPECT_FALSE(stage.service->Show(stage.chest, "free_chest", [&] { committed = true; }, {}));
    EXPECT_FALSE(committed);
    EXPECT_EQ(PendingChest::Read()->reason, "menu");
    ChestConfig unknown;
    unknown.ID = "nowhere";
    // The stage is closed first, so the next refusal can only come from the chest's ID, for which
    // no environment was added, and not from a chest that is still open.
    stage.service->Hide(GameState::Menu);
    EXPECT_FALSE(stage.service->Show(unknown, "menu", [&] { committed = true; }, {}));
    EXPECT_FALSE(committed);
}

// Three stages over one store stand for three starts of the game; what passes from one to the next
// is in the store. The first never calls GetReward, so the second finds the record unpaid, pays
// 375 and clears it, and the third has nothing to show.
TEST_F(ChestStore, AChestOpenWhenTheGameStoppedIsShownAgainAndPaidOnce) {
    {
        Stage first;
        ASSERT_TRUE(first.service->Show(first.chest, "free_chest", {}, {}));
    } // the game stops with the chest on the stage
    Stage second;
    ASSERT_TRUE(second.service->ShowPending());
    EXPECT_EQ(second.flow.state, GameState::ChestOpening);
    second.service->GetReward("btn_continue", "Regular Chest", "regular_chest").Forget();
    EXPECT_EQ(second.coins.Value(), 375);
    second.Frames(12);
    second.service->Hide(GameState::Menu);
    Stage third;
    EXPECT_FALSE(third.service->ShowPending());

    // Valid JSON with a number where the chest's ID belongs is not a usable record. ShowPending
    // removes the key as well as refusing, so the same bad record does not come back at each
    // start.
    LocalStorage::SetString(PendingChest::Key, "{\"chest\": 7}");
    EXPECT_FALSE(third.service->ShowPending());
    EXPECT_FALSE(LocalStorage::HasKey(PendingChest::Key));
}

// Parsing must invert Serialize exactly, and it yields no value for JSON of the wrong shape: a
// null, an array, an object without its reason, or a number as the chest.
TEST(PendingChestRecord, RoundTripsAndRefusesWhatIsNotARecord) {
    const PendingChestRecord record{"regular_chest", "task_reward"};
    EXPECT_EQ(PendingChest::Parse(PendingChest::Serialize(record)), record);
    for (const char* bad :
         {"", "null", "[]", "{\"chest\":\"\",\"reason\":\"x\"}", "{\"chest\":\"a\"}", "{\"chest\":1,\"reason\":\"x\"}"})
        EXPECT_FALSE(PendingChest::Parse(bad)) << bad;
}

} // namespace
