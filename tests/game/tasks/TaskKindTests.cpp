// Each kind's feed and rule: what counts, by how much, and what does not.
#include "game/economy/chests/ChestConfig.h"
#include "game/economy/customization/Catalogues.h"
#include "game/run/collectables/CollectableEvents.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

using namespace TasksTest;

namespace {

// Feeds task kinds the events they listen to and reads what each adds to its progress record. Make
// builds a kind through the factory, starts it and keeps it with its record in made; a test then
// raises events on the EventBus, changes an upgrade level or calls a fake feed, and checks
// progress.Value(). The bus is shared, so tasks made earlier in a test still hear later events
// until they are disposed, which the destructor does for whatever is left in made.
struct Kinds : ::testing::Test {
    ShellTest::TempStorage storage;
    Wallet wallet;
    FakeFeeds feeds;
    TaskFactory factory{feeds};
    PrefsInt slingshot{"up_slingshot", 1}, sled{"up_sled", 1}, income{"up_income", 1}, booster{"up_booster", 1};
    // The task is the pair's second member, so it is destroyed before the record it refers to.
    // Growth of the vector moves only the pointers, so references handed out by Make stay valid.
    std::vector<std::pair<std::unique_ptr<TaskProgress>, std::unique_ptr<Task>>> made;

    Kinds() {
        UseUtcZone();
        RegisterTaskKinds(factory);
        feeds.upgrades = {{TaskUpgradeType::Slingshot, &slingshot},
                          {TaskUpgradeType::Sled, &sled},
                          {TaskUpgradeType::Income, &income},
                          {TaskUpgradeType::Booster, &booster}};
    }
    ~Kinds() override {
        // Some tests dispose a task themselves, so Dispose runs twice on it and has to bear that.
        // Every entry must still hold a task.
        for (auto& [p, t] : made) t->Dispose();
        PrefsInt::EndAllSessions();
    }
    // The default target of 1000 lies far above what the tests add, so no record completes midway;
    // a completed one would ignore further values.
    Task& Make(const std::string& kind, int target = 1000) {
        auto progress = std::make_unique<TaskProgress>(kind, static_cast<float>(target));
        std::unique_ptr<Task> task;
        TaskDefinition definition{kind, kind, "", kind, target, nullptr, {}};
        EXPECT_TRUE(factory.Create(definition, progress.get(), task)) << kind;
        task->Start();
        made.emplace_back(std::move(progress), std::move(task));
        return *made.back().second;
    }
    // Only announces a transaction; the currency's balance is not changed.
    static void Spend(Currency& c, int amount, TransactionType type = TransactionType::spend, std::string reason = "shop",
                      std::string location = "shop") {
        EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(&c, type, amount, reason, "b", "n", location, false));
    }
};

} // namespace

TEST_F(Kinds, CountingKindsAddOneForEachEventThatPasses) {
    struct Case {
        const char* kind;
        std::function<void()> counts, ignored;
    };
    const Case cases[] = {
        {"air_tricks", [] { EventBus<AirTrickPerformedEvent>::Raise({}); }, nullptr},
        {"complete_levels", [] { EventBus<LevelCompletedEvent>::Raise({}); }, nullptr},
        {"ramp_jumps", [] { EventBus<RampJumpedEvent>::Raise({}); }, nullptr},
        {"touch_flag", [] { EventBus<TouchTheFlagEvent>::Raise({}); }, nullptr},
        {"triple_it", [] { EventBus<TripleItCollectedEvent>::Raise({}); }, nullptr},
        {"rocket_use", [] { EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(BoosterState::Active)); },
         [] {
             EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(BoosterState::Available));
             EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(BoosterState::Ended));
         }},
        {"sling_shot", [] { EventBus<SlingshotLaunchedEvent>::Raise(SlingshotLaunchedEvent(true, {})); },
         [] { EventBus<SlingshotLaunchedEvent>::Raise(SlingshotLaunchedEvent(false, {})); }},
        {"collect_coins",
         [this] {
             EventBus<CurrencyCollectableCollectedEvent>::Raise(
                 CurrencyCollectableCollectedEvent(&wallet.coins, 10, false, nullptr));
         },
         [this] {
             EventBus<CurrencyCollectableCollectedEvent>::Raise(
                 CurrencyCollectableCollectedEvent(&wallet.gems, 1, false, nullptr));
         }},
        {"ads_diamonds", [this] { Spend(wallet.diamonds, 5, TransactionType::earn, "rv_watched", "iaps_shop"); },
         [this] {
             // Each event breaks one condition of the counted one: the first has another location,
             // the second another currency.
             Spend(wallet.diamonds, 5, TransactionType::earn, "rv_watched", "elsewhere");
             Spend(wallet.gems, 5, TransactionType::earn, "rv_watched", "iaps_shop");
         }},
        {"char_purchase", [] { EventBus<Customization::SkinPurchasedEvent>::Raise({}); }, nullptr},
        {"rv_watched", [this] { feeds.videos(true); }, [this] { feeds.videos(false); }},
        {"open_chest", [] { EventBus<Gameplay::ChestCollectedEvent>::Raise({}); }, nullptr},
        {"slingshot_upgrade", [this] { slingshot.AddValue(2, false); }, [this] { sled.AddValue(1, false); }},
        {"sled_upgrade", [this] { sled.AddValue(1, false); }, [this] { income.AddValue(1, false); }},
        {"income_upgrade", [this] { income.AddValue(1, false); }, [this] { booster.AddValue(1, false); }},
        {"rocket_upgrade", [this] { booster.AddValue(1, false); }, [this] { slingshot.AddValue(1, false); }},
    };
    for (const auto& c : cases) {
        Task& task = Make(c.kind);
        c.counts();
        if (c.ignored) c.ignored();
        // Counting again after the ignored events shows that they neither added to the total nor
        // stopped the task from listening.
        c.counts();
        EXPECT_EQ(task.progress.Value(), 2) << c.kind;
    }
    // One for each change of a level, not for each level gained: slingshot by 1 and booster by 3
    // make 2.
    Task& any = Make("any_upgrade");
    slingshot.AddValue(1, false);
    booster.AddValue(3, false);
    EXPECT_EQ(any.progress.Value(), 2);
}

TEST_F(Kinds, SpendKindsAddTheAmountByCurrencyName) {
    Task& coins = Make("spend_coins");
    Task& diamonds = Make("spend_diamonds");
    Spend(wallet.coins, 250);
    Spend(wallet.coins, 100, TransactionType::earn);
    Spend(wallet.diamonds, 7);
    Spend(wallet.gems, 9);
    EXPECT_EQ(coins.progress.Value(), 250);
    EXPECT_EQ(diamonds.progress.Value(), 7);
}

TEST_F(Kinds, AccumulatingKindsCountGrowthWithinAPhase) {
    Task& air = Make("airtime");
    // Each value is the time so far in the current phase, so only its rise counts: 0.8 + 0.8, then
    // the drop to 0 starts a new phase, then 0.9 + 0.8.
    for (float t : {0.0f, 0.8f, 1.6f, 0.0f, 0.9f, 1.7f}) EventBus<AirTimeUpdatedEvent>::Raise(AirTimeUpdatedEvent(0, t, 0));
    EXPECT_EQ(air.progress.Value(), 3); // 3.3 s in all

    // A rebuilt object starts again from the stored whole seconds.
    Task& first = Make("airtime");
    for (float t : {0.0f, 1.6f}) EventBus<AirTimeUpdatedEvent>::Raise(AirTimeUpdatedEvent(0, t, 0));
    // Both objects write to the same record, so the first is disposed before the second is built.
    first.Dispose();
    auto& record = first.progress;
    TaskDefinition d{"airtime", "airtime", "", "airtime", 1000, nullptr, {}};
    std::unique_ptr<Task> again;
    ASSERT_TRUE(factory.Create(d, &record, again));
    again->Start();
    for (float t : {0.0f, 1.7f}) EventBus<AirTimeUpdatedEvent>::Raise(AirTimeUpdatedEvent(0, t, 0));
    // The first object counted 1.6 s but stored 1; the second goes on from 1 and reaches 2.7,
    // stored as 2. Had the lost 0.6 been kept, 3.3 would give 3.
    EXPECT_EQ(record.Value(), 2);
    again->Dispose();

    Task& distance = Make("sled_distance");
    Task& crash = Make("crash_distance");
    EventBus<ScoreChangedEvent>::Raise(ScoreChangedEvent(40.5f, 0));
    EventBus<CrashStateChangedEvent>::Raise(CrashStateChangedEvent(true));
    EventBus<ScoreChangedEvent>::Raise(ScoreChangedEvent(50.0f, 0));
    EventBus<CrashStateChangedEvent>::Raise(CrashStateChangedEvent(false));
    EventBus<ScoreChangedEvent>::Raise(ScoreChangedEvent(55.0f, 0));
    EventBus<ScoreChangedEvent>::Raise(ScoreChangedEvent(3.0f, 0)); // a new run
    EventBus<ScoreChangedEvent>::Raise(ScoreChangedEvent(10.0f, 0));
    // 40.5 + 9.5 + 5 make 55, the drop to 3 only sets a new base, then 7 more: 62 in all. Counting
    // the 3 as well would give 65.
    EXPECT_EQ(distance.progress.Value(), 62);
    // Only the rise from 40.5 to 50 falls inside the crash; 9.5 is stored as 9.
    EXPECT_EQ(crash.progress.Value(), 9);
}

TEST_F(Kinds, SpeedKeepsTheHighest) {
    Task& speed = Make("speed");
    // The record starts at 12.5, so 11.0 must not lower it. Unlike the accumulating kinds, this
    // one keeps the fraction.
    speed.progress.SetValue(12.5f);
    for (float s : {11.0f, 12.5f, 13.2f}) EventBus<SpeedChangedEvent>::Raise(SpeedChangedEvent(s, 0));
    EXPECT_FLOAT_EQ(speed.progress.Value(), 13.2f);
}

TEST_F(Kinds, LoginChecksInOncePerLocalDay) {
    ShellTest::FakeClock clock(Utc(2026, 3, 10, 9));
    Task& login = Make("login");
    ASSERT_EQ(feeds.delays.size(), 1u);
    EXPECT_FLOAT_EQ(feeds.delays[0].first, 3.0f);
    feeds.RunDelays();
    EXPECT_EQ(login.progress.Value(), 1);
    CheckInLogin(login); // the weekly check-in on the same day
    EXPECT_EQ(login.progress.Value(), 1);
    clock.Advance(24 * 3600);
    CheckInLogin(login);
    EXPECT_EQ(login.progress.Value(), 2);

    // A replaced (disposed) object's pending check-in still runs.
    Task& replaced = Make("login");
    replaced.Dispose();
    feeds.RunDelays();
    EXPECT_EQ(replaced.progress.Value(), 1);
    // One destroyed before its check-in is due drops it safely.
    Make("login");
    // Takes the pair out of made, so that the task can be destroyed while its record lives on to
    // be read, and the destructor meets no empty pointer.
    auto gone = std::move(made.back());
    made.pop_back();
    gone.second.reset();
    feeds.RunDelays();
    EXPECT_EQ(gone.first->Value(), 0);
}

TEST_F(Kinds, CharacterPurchaseNeedsEnoughSkinsLeft) {
    feeds.purchasableSkins = 2;
    // The target is set against the skins still to buy: 3 out of 2 cannot be reached, 2 out of 2
    // just can.
    EXPECT_FALSE(Make("char_purchase", 3).IsApplicable());
    EXPECT_TRUE(Make("char_purchase", 2).IsApplicable());
}

TEST_F(Kinds, UpgradeKindsLetGoOfTheLevelTheyListenedTo) {
    Task& task = Make("sled_upgrade");
    PrefsInt eventSled{"event_sled", 1};
    feeds.upgrades[TaskUpgradeType::Sled] = &eventSled; // an event level swaps the active set
    // Dispose has to let go of the level the task took, not look it up again: the map now names
    // eventSled, and a fresh lookup would leave the task counting changes of sled.
    task.Dispose();
    sled.AddValue(1, false);
    EXPECT_EQ(task.progress.Value(), 0);
    // With no level registered the kind is still built and started, and simply counts nothing.
    feeds.upgrades.erase(TaskUpgradeType::Sled);
    Task& none = Make("sled_upgrade");
    sled.AddValue(1, false);
    EXPECT_EQ(none.progress.Value(), 0);
}
