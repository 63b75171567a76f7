// The reward vocabulary, the stored queue and the granting road.
#include "game/economy/perks/PerkManager.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"

#include "RewardTestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace RewardTest;
using Frostmere::Runtime::Features::Perks::Base::PerkGrantedEvent;

namespace {

// The expected answers to two separate questions: whether an entry is worth granting before it is
// resolved, and whether its amount is final and fit to show.
struct MagnitudeCase {
    RewardEntry entry;
    bool positive, resolved;
};

TEST(RewardEntryRules, WhatIsWorthGrantingAndShowing) {
    // Coins are granted by percentage, so 500 with no percentage is not positive, while 0 with 1.5
    // is positive but not yet resolved. A skin's amount is its id, so 0 is valid and -1 is not. A
    // perk may carry its time in either field.
    const MagnitudeCase cases[] = {
        {Entry(RewardType::Coins, 500, 0), false, true},
        {Entry(RewardType::Coins, 0, 1.5f), true, false},
        {Entry(RewardType::Skin, 0), true, true},
        {Entry(RewardType::Skin, -1), false, false},
        {Entry(RewardType::Gems, 0), false, false},
        {Entry(RewardType::AutoTripleRewards, 0, 0.5f), true, true},
        {Entry(RewardType::DoubleRocketBoosterConsumableTime, 2), true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.entry.HasPositiveAmount(), c.positive) << RewardTypeName(c.entry.Type) << " " << c.entry.Amount;
        EXPECT_EQ(c.entry.HasResolvedAmount(), c.resolved) << RewardTypeName(c.entry.Type) << " " << c.entry.Amount;
    }
}

TEST(RewardEntryRules, PerkDurationsAndTheirLabels) {
    struct Case {
        std::int32_t amount;
        float percentage;
        long minutes;
        const char* label;
    };
    // Amount counts whole hours and percentage is a fraction of hours that wins when it is set: 5
    // with 0.5 lasts 30 minutes, not 5 hours. Halves go to the even minute, so 0.025 hours (1.5
    // minutes) gives 2 and 0.075 hours (4.5 minutes) gives 4. Labels do not roll over into days,
    // hence 48H.
    const Case cases[] = {{0, 0.5f, 30, "30M"}, {2, 0, 120, "2H"},    {0, 1.25f, 75, "1H 15M"}, {0, 0.025f, 2, "2M"},
                          {0, 0.075f, 4, "4M"}, {48, 0, 2880, "48H"}, {5, 0.5f, 30, "30M"}};
    for (const auto& c : cases) {
        const auto entry = Entry(RewardType::AutoTripleRewards, c.amount, c.percentage);
        EXPECT_EQ(entry.Duration().count(), c.minutes) << c.label;
        EXPECT_EQ(entry.DurationLabel(), c.label);
    }
}

TEST(RewardEntryRules, RemoteOverridesAndPerkIds) {
    // The base entry is the same each time, amount 3 and percentage 0.5, so any difference in the
    // result comes from the override.
    auto with = [](RewardType type, std::optional<float> value) {
        OverridableRewardEntry e{Entry(type, 3, 0.5f), [value] { return value; }};
        return e.Resolve();
    };
    // Zero counts as no override, just like an absent value: the entry comes back as it was.
    EXPECT_EQ(with(RewardType::Gems, 0.0f), Entry(RewardType::Gems, 3, 0.5f));
    EXPECT_EQ(with(RewardType::Gems, std::nullopt), Entry(RewardType::Gems, 3, 0.5f));
    // The override lands in the field that the type pays by. Gems take it as a whole amount, so
    // 2.5 becomes 2, while coins keep the fraction in their percentage.
    EXPECT_EQ(with(RewardType::Gems, 2.5f).Amount, 2);
    EXPECT_EQ(with(RewardType::Coins, 2.5f).Percentage, 2.5f);
    RewardType type{};
    EXPECT_TRUE(PerkRewards::TryGetRewardType("auto_triple_coins", type));
    EXPECT_EQ(type, RewardType::AutoTripleRewards);
    // Ids are matched with case. The failed lookup must also overwrite the earlier match in type
    // with the zero value, so a caller cannot go on using a stale result.
    EXPECT_FALSE(PerkRewards::TryGetRewardType("Auto_triple_coins", type));
    EXPECT_EQ(static_cast<int>(type), 0);
}

TEST(RewardEntryRules, SumsSaturateAndFilterByCurrency) {
    Currency coins{"_coins", "Coins"}, gems{"_diamonds", "Gems"};
    // The three amounts add up to 2147484005, which is past the 32-bit maximum of 2147483647. The
    // sum must stop at that maximum instead of wrapping to a negative number.
    const std::vector<RewardItem> items = {{&coins, 2147483000}, {&gems, 5}, {&coins, 1000}};
    EXPECT_EQ(RewardExtensions::Sum(items), 2147483647);
    // The filter compares currency pointers, so the two coin items are left out. Without a filter,
    // amounts of different currencies are added together.
    EXPECT_EQ(RewardExtensions::Sum(items, &gems), 5);
    EXPECT_EQ(RewardExtensions::Sum({}), 0);
}

class RewardQueue : public ::testing::Test {
protected:
    ShellTest::TempStorage store;
    PendingRewardsStorage storage;
    // Writes raw text under the queue's key without going through Save, which lets a test store
    // queues that Save would not produce.
    void Store(const std::string& text) { LocalStorage::SetString(PendingRewardsStorage::STATE_KEY, text); }
};

TEST_F(RewardQueue, RoundTripKeepsEveryFieldAndSurvivesARestart) {
    PendingRewardsState state;
    // The two groups differ in presentation and chest, and the last entry sets a chest of its own
    // along with both an amount and a percentage. A field lost on the way would make the final
    // comparison fail.
    state.Rewards = {
        Group({Entry(RewardType::Coins, 0, 1.5f), Entry(RewardType::Skin, 0)}, RewardPresentation::Chest, ChestType::Chest6),
        Group({RewardEntry{RewardType::DoubleRocketBoosterConsumableTime, 2, 0.25f, ChestType::Chest2}})};
    // The second transaction is left empty on purpose: it must come back as an empty one in its
    // place, or the pairing with the groups would be lost.
    state.Transactions = {{"r", "wbg_popup", "b", "name"}, {}};
    storage.Save(state);
    // Reopening between Save and Load makes the load depend on what was persisted.
    store.Reopen();
    EXPECT_EQ(storage.Load(), state);
}

// Each stored text, and what a load keeps of it: the group sizes, or none.
TEST_F(RewardQueue, MalformedQueuesDropOnlyWhatIsBad) {
    // An absent groups value means Load returns nothing. keyKept tells whether the queue's key is
    // still stored after the load, and backedUp whether the raw text was copied to the backup key.
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::vector<std::size_t>> groups;
        bool keyKept, backedUp;
    };
    auto g = [](const std::string& entries, int presentation = 0, int chest = 0) {
        return "{\"Presentation\":" + std::to_string(presentation) + ",\"ChestType\":" + std::to_string(chest) +
               ",\"Rewards\":[" + entries + "]}";
    };
    // The amount is a long long so that a case can write a number that does not fit the entry's
    // 32-bit field.
    auto e = [](int type, long long amount = 5, int chest = 0) {
        return "{\"Type\":" + std::to_string(type) + ",\"Amount\":" + std::to_string(amount) +
               ",\"Percentage\":1.0,\"ChestType\":" + std::to_string(chest) + "}";
    };
    auto q = [](const std::string& groups, const std::string& transactions) {
        return "{\"Rewards\":[" + groups + "],\"Transactions\":[" + transactions + "]}";
    };
    const std::string t = R"({"Reason":"a","Location":"","ButtonId":"","ButtonName":""})";
    // Damage is dropped at the smallest level that holds it. In the first case kind 5 is removed:
    // the second group loses its sole entry and goes, the third keeps two of three, which leaves
    // sizes 1 and 2. A bad chest or presentation on a group drops the whole group, while a bad
    // chest on an entry drops that entry. Chest 6 is the last accepted value. If no group is left
    // the key is deleted without a backup; a backup is made when the text as a whole cannot be
    // read as a queue.
    const Case cases[] = {
        {"removed kind", q(g(e(0)) + "," + g(e(5)) + "," + g(e(1) + "," + e(5) + "," + e(7)), t + "," + t + "," + t),
         std::vector<std::size_t>{1, 2}, true, false},
        {"only the removed kind", q(g(e(5) + "," + e(5)), t), std::nullopt, false, false},
        {"unknown kind", q(g(e(9) + "," + e(1)) + "," + g(e(-1)), t), std::vector<std::size_t>{1}, true, false},
        {"chest type out of range", q(g(e(0, 5, 7)) + "," + g(e(0), 0, 7) + "," + g(e(2), 1, 6), ""), std::vector<std::size_t>{1},
         true, false},
        {"presentation out of range", q(g(e(0), 2) + "," + g(e(1)), ""), std::vector<std::size_t>{1}, true, false},
        {"amount beyond 32 bits", q(g(e(1, 1LL << 40) + "," + e(2)), ""), std::vector<std::size_t>{1}, true, false},
        {"wrong types",
         q(R"({"Presentation":"0","ChestType":0,"Rewards":[]},7,null)"
           "," +
               g(e(0)),
           ""),
         std::vector<std::size_t>{1}, true, false},
        {"not json", "{\"Rewards\":[", std::nullopt, false, true},
        {"not an object", "[1,2]", std::nullopt, false, true},
        {"rewards not a list", "{\"Rewards\":3}", std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        Store(c.text);
        // The cases share one store, so a backup left by an earlier case would be mistaken for one
        // made by this case.
        LocalStorage::DeleteKey(PendingRewardsStorage::BACKUP_KEY);
        const auto loaded = storage.Load();
        // This has to stop the test on a mismatch, because the code below dereferences the
        // expected groups whenever something was loaded.
        ASSERT_EQ(loaded.has_value(), c.groups.has_value()) << c.name;
        if (loaded) {
            std::vector<std::size_t> sizes;
            for (const auto& group : loaded->Rewards) sizes.push_back(group.Rewards.size());
            EXPECT_EQ(sizes, *c.groups) << c.name;
            // Holds even for the cases that store an empty transaction list: the load fills the
            // list up to one transaction for each surviving group.
            EXPECT_EQ(loaded->Transactions.size(), loaded->Rewards.size()) << c.name;
            // What was cleaned is what is stored now.
            EXPECT_EQ(storage.Load(), loaded) << c.name;
        }
        EXPECT_EQ(LocalStorage::HasKey(PendingRewardsStorage::STATE_KEY), c.keyKept) << c.name;
        EXPECT_EQ(LocalStorage::HasKey(PendingRewardsStorage::BACKUP_KEY), c.backedUp) << c.name;
        if (c.backedUp) {
            // The backup is the stored text byte for byte, not a cleaned or re-serialised form.
            EXPECT_EQ(LocalStorage::GetString(PendingRewardsStorage::BACKUP_KEY), c.text) << c.name;
        }
    }
}

TEST_F(RewardQueue, TheTransactionsFollowTheirGroupsThroughTheCleanUp) {
    // The middle group contains just the removed kind 5, so it disappears. The transactions carry
    // only a reason, and their absent fields must not make the load reject them.
    Store(R"({"Rewards":[{"Presentation":0,"ChestType":0,"Rewards":[{"Type":0,"Amount":5,"Percentage":1,"ChestType":0}]},
                          {"Presentation":0,"ChestType":0,"Rewards":[{"Type":5,"Amount":5,"Percentage":0,"ChestType":0}]},
                          {"Presentation":1,"ChestType":3,"Rewards":[{"Type":1,"Amount":5,"Percentage":0,"ChestType":0}]}],
              "Transactions":[{"Reason":"A"},{"Reason":"B"},{"Reason":"C"}]})");
    const auto loaded = storage.Load();
    ASSERT_TRUE(loaded);
    // B has to leave together with its group. Cutting the list to length from the end would keep A
    // and B, and the third group would then be reported under the wrong reason.
    ASSERT_EQ(loaded->Transactions.size(), 2u);
    EXPECT_EQ(loaded->Transactions[0].Reason, "A");
    EXPECT_EQ(loaded->Transactions[1].Reason, "C");
    // The chest confirms that index 1 now holds what was the third group, the one that C belongs
    // to.
    EXPECT_EQ(loaded->Rewards[1].ChestType, ChestType::Chest3);
}

class RewardGranting : public ::testing::Test {
protected:
    ShellTest::TempStorage store;
    Road road;
    // Both lists are declared before the connections whose callbacks append to them. Members are
    // destroyed in reverse, so the connections go first and the lists outlive them.
    std::vector<CurrencyTransactionEvent> earned;
    std::vector<PerkGrantedEvent> perks;
    Engine::Connection onEarn = EventBus<CurrencyTransactionEvent>::Register(
        this, std::function<void(const CurrencyTransactionEvent&)>([this](const auto& e) { earned.push_back(e); }));
    Engine::Connection onPerk = EventBus<PerkGrantedEvent>::Register(
        &perks, std::function<void(const PerkGrantedEvent&)>([this](const auto& e) { perks.push_back(e); }));
    // The fields are reason, location, button id and button name, in that order.
    RewardTransactionInfo transaction{"weekly_complete", "tasks", "weekly", "Coins for completing weekly"};
};

TEST_F(RewardGranting, CoinsAreAFactorOfTheAveragePriceRoundedHalfToEven) {
    struct Case {
        int average;
        float percentage;
        int paid;
    };
    // 333 * 1.5 is 499.5 and goes to 500, while 5 * 0.5 is 2.5 and goes to 2. The second case is
    // the one that tells half-to-even from half-up.
    for (const Case& c : {Case{1000, 1.5f, 1500}, Case{333, 1.5f, 500}, Case{5, 0.5f, 2}}) {
        // The average is fixed when a Road is built, so each case needs one of its own.
        Road local(c.average);
        EXPECT_EQ(local.service.ResolveForPlayer(Entry(RewardType::Coins, 0, c.percentage)).Amount, c.paid);
    }
    // The first entry has an amount but no percentage, so it pays nothing and raises no event. The
    // total is 1000 * 1.5 alone, not 1700.
    road.service.Grant(Group({Entry(RewardType::Coins, 200, 0), Entry(RewardType::Coins, 0, 1.5f)}), &transaction);
    EXPECT_EQ(road.coins.Value(), 1500);
    ASSERT_EQ(earned.size(), 1u);
    EXPECT_EQ(earned[0].currency, &road.coins);
    EXPECT_EQ(earned[0].transactionType, TransactionType::earn);
    EXPECT_EQ(earned[0].transactionReason, "weekly_complete");
    EXPECT_EQ(earned[0].buttonID, "weekly");
    EXPECT_EQ(earned[0].location, "tasks");
    EXPECT_FALSE(earned[0].isBatched);
    // Entries that would pay nothing are left out of the resolved list, so a screen has no empty
    // reward to show.
    EXPECT_TRUE(road.service.ResolveRewardsForPlayer({Entry(RewardType::Coins, 200, 0)}).empty());
}

TEST_F(RewardGranting, TicketsPayGemsWhileTheyAreLocked) {
    road.service.Grant(Entry(RewardType::Tickets, 5), &transaction);
    EXPECT_EQ(road.tickets.Value(), 5);
    road.ticketsEnabled = 0;
    // Resolving only reports what would be paid. The 7 gems reach the balance with the Grant that
    // follows, which is why the total below counts them once.
    EXPECT_EQ(road.service.ResolveForPlayer(Entry(RewardType::Tickets, 5)), Entry(RewardType::Gems, 7));
    road.service.Grant(Entry(RewardType::Tickets, 5), nullptr);
    road.ticketsEnabled = 1;
    road.levels.index = 1; // below the activation level
    // 6 is not in the fallback table, so the default of 20 gems is paid. The switch is on again
    // here, which leaves the level as the sole reason for the lock.
    road.service.Grant(Entry(RewardType::Tickets, 6), nullptr);
    EXPECT_EQ(road.tickets.Value(), 5);
    EXPECT_EQ(road.gems.Value(), 7 + 20);
    ASSERT_EQ(earned.size(), 3u);
    EXPECT_EQ(earned[1].currency, &road.gems);
    // A null transaction is accepted, and the event then carries an empty reason.
    EXPECT_EQ(earned[1].transactionReason, "");
}

TEST_F(RewardGranting, ASkinIsUnlockedOnceThenPaysDiamonds) {
    const auto group = Group({Entry(RewardType::Skin, PricedSkin)});
    // While the skin is still locked, resolving gives back the same entry and does not unlock it.
    EXPECT_EQ(road.service.ResolveForPlayer(group.Rewards[0]), group.Rewards[0]);
    road.service.Grant(group, &transaction);
    EXPECT_TRUE(road.skins->Find(PricedSkin)->IsPurchased());
    // Unlocking moves no currency, so no transaction event is raised.
    EXPECT_TRUE(earned.empty());
    EXPECT_EQ(road.service.ResolveForPlayer(group.Rewards[0]), Entry(RewardType::Diamonds, SkinDiamonds));
    // Three different reasons lead to the same fallback: the skin is already owned, it is free and
    // so needs no unlocking, or its id is not in the catalogue. Each pays 5 diamonds, 15 in all.
    road.service.Grant(group, &transaction);
    road.service.Grant(Entry(RewardType::Skin, FreeSkin), &transaction);
    road.service.Grant(Entry(RewardType::Skin, 999), &transaction);
    EXPECT_EQ(road.diamonds.Value(), 3 * SkinDiamonds);
    ASSERT_EQ(earned.size(), 3u);
    EXPECT_EQ(earned[0].currency, &road.diamonds);
    // Paying the fallback must not mark the free skin as bought.
    EXPECT_FALSE(road.skins->Find(FreeSkin)->IsPurchased());
    // An exclusive skin has no price and is only ever given: its reward unlocks it, once.
    const auto exclusive = Entry(RewardType::Skin, ExclusiveSkin);
    EXPECT_EQ(road.service.ResolveForPlayer(exclusive), exclusive);
    road.service.Grant(exclusive, &transaction);
    EXPECT_TRUE(road.skins->Find(ExclusiveSkin)->IsPurchased());
    // Still 15: the first grant of the exclusive skin unlocks it and pays nothing.
    EXPECT_EQ(road.diamonds.Value(), 3 * SkinDiamonds);
    road.service.Grant(exclusive, &transaction);
    EXPECT_EQ(road.diamonds.Value(), 4 * SkinDiamonds);
}

TEST_F(RewardGranting, PerksAreGrantedAsTheirDurations) {
    road.service.Grant(
        Group({Entry(RewardType::AutoTripleRewards, 2), Entry(RewardType::DoubleRocketBoosterConsumableTime, 0, 0.5f),
               Entry(RewardType::AutoTripleRewards, 0)}),
        &transaction);
    // Three entries but two events, because the last perk has neither an amount nor a percentage
    // and is skipped.
    ASSERT_EQ(perks.size(), 2u);
    EXPECT_EQ(perks[0].FeatureId, "auto_triple_coins");
    // The event counts in seconds: 2 hours are 7200, and half an hour given as a percentage is
    // 1800.
    EXPECT_DOUBLE_EQ(perks[0].Duration.count(), 7200.0);
    EXPECT_EQ(perks[1].FeatureId, "double_rocket_booster_consumable");
    EXPECT_DOUBLE_EQ(perks[1].Duration.count(), 1800.0);
    EXPECT_TRUE(earned.empty());
}

TEST_F(RewardGranting, SkinsAreQueuedAsScreensOfTheirOwn) {
    // Saved without a transaction; the queue stores an empty one so that its two lists keep the
    // same length.
    road.service.SavePendingRewards(Group({Entry(RewardType::Gems, 1)}), nullptr);
    // A mixed group is split on saving. The coins stay in front with the chest presentation, and
    // each skin follows as a normal group without a chest, under the same transaction.
    road.service.SavePendingRewards(
        Group({Entry(RewardType::Skin, PricedSkin), Entry(RewardType::Coins, 0, 2.0f), Entry(RewardType::Skin, FreeSkin)},
              RewardPresentation::Chest, ChestType::Chest2),
        &transaction);
    // A group made up only of skins is not split. Neither id is in the catalogue, so claiming it
    // pays diamonds twice.
    road.service.SavePendingRewards(Group({Entry(RewardType::Skin, 1), Entry(RewardType::Skin, 2)}), &transaction);
    auto state = road.service.LoadPendingRewards();
    ASSERT_TRUE(state);
    const std::vector<LiveOpsReward> expected = {
        Group({Entry(RewardType::Gems, 1)}),
        Group({Entry(RewardType::Coins, 0, 2.0f)}, RewardPresentation::Chest, ChestType::Chest2),
        Group({Entry(RewardType::Skin, PricedSkin)}), Group({Entry(RewardType::Skin, FreeSkin)}),
        Group({Entry(RewardType::Skin, 1), Entry(RewardType::Skin, 2)})};
    EXPECT_EQ(state->Rewards, expected);
    // One group from the first save, three from the second and one from the third.
    ASSERT_EQ(state->Transactions.size(), 5u);
    EXPECT_EQ(state->Transactions[0], RewardTransactionInfo{});
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(state->Transactions[i], transaction);

    // Claiming takes the head each time, and the last claim deletes the record.
    for (std::size_t left = 4; left > 0; --left) {
        auto claim = road.service.ClaimHead();
        ASSERT_TRUE(claim);
        // An absent remaining state counts as zero groups, so a queue that ended too early fails
        // here instead of being dereferenced.
        EXPECT_EQ(claim->remaining ? claim->remaining->Rewards.size() : 0u, left);
    }
    ASSERT_TRUE(road.service.ClaimHead());
    EXPECT_FALSE(LocalStorage::HasKey(PendingRewardsStorage::STATE_KEY));
    // Claiming from an empty queue returns nothing and grants nothing, as the balances below
    // confirm.
    EXPECT_FALSE(road.service.ClaimHead());
    EXPECT_EQ(road.gems.Value(), 1);
    // The stored entry kept its percentage of 2.0, and the claim turned it into 2 * 1000 coins.
    EXPECT_EQ(road.coins.Value(), 2000);
    EXPECT_TRUE(road.skins->Find(PricedSkin)->IsPurchased());
    EXPECT_EQ(road.diamonds.Value(), 3 * SkinDiamonds); // the free skin and the two missing ones
}

TEST_F(RewardGranting, AKindNoApplicatorTakesIsLoggedAtGrantAndRefusedAtResolve) {
    // A second service over the same currencies and storage, but with the currency applicator
    // alone, so nothing in it handles skins.
    RewardGranterService bare(road.currencies, {&road.currency}, road.storage);
    bare.Grant(Entry(RewardType::Skin, PricedSkin), &transaction);
    EXPECT_FALSE(road.skins->Find(PricedSkin)->IsPurchased());
    // Grant must get past a kind it cannot handle, but Resolve has to return an entry and has none
    // to give, so it throws.
    EXPECT_THROW(bare.ResolveForPlayer(Entry(RewardType::Skin, PricedSkin)), std::logic_error);
}

} // namespace
