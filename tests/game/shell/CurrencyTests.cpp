/*
 * Tests currencies that refill over time, the icon counts and bursts shown when an amount is
 * granted, and the lookups and tables built around currencies. The refill tests share a fixture
 * with temporary storage, a fake clock, a timer manager and a recording sink; they close and
 * reopen the game by dropping the currency and the timers, moving the clock and building the
 * currency again. The sink is set through a static function, so the fixture sets it for its tests
 * and clears it afterwards. The burst tests use a presenter that records batches instead of
 * drawing them.
 */
#include "game/shell/currencies/RestorableCurrency.h"

#include "game/shell/clocks/GameTime.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/CurrenciesBalanceInfo.h"
#include "game/shell/currencies/CurrencyManager.h"
#include "game/shell/currencies/CurrencyScreenBurst.h"
#include "game/shell/currencies/TicketFallbackConfig.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"
#include "game/shell/timers/Timer.h"
#include "game/shell/timers/TimersManager.h"

#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Frostmere;

namespace {

struct RecordingSink : ICurrencyTransactionSink {
    std::vector<CurrencyRefillTransaction> transactions;
    void OnRefillTransaction(const CurrencyRefillTransaction& t) override { transactions.push_back(t); }
};

// Members are built in declaration order and destroyed in reverse, so storage and the clock exist
// before the timers and the currency that depend on them. Keep tickets last.
class Refills : public ::testing::Test {
protected:
    Refills() : clock(DateTime::FromParts(2024, 3, 10, 12, 0, 0)) {
        GameTime::Reload();
        RestorableCurrency::SetTransactionSink(&sink);
    }
    ~Refills() override {
        // The sink is a member of this fixture but is registered statically, so it has to be
        // cleared before it is destroyed. The currency goes before the timers because it was built
        // on a reference to the manager.
        RestorableCurrency::SetTransactionSink(nullptr);
        tickets.reset();
        timers.Drop();
    }
    std::unique_ptr<RestorableCurrency> MakeTickets() {
        // The maximum, period and amount are passed as functions over the fixture's fields, so a
        // test can change a setting after the currency exists.
        return std::make_unique<RestorableCurrency>(
            *timers, "_sledpass", "Tickets", 5, [this] { return max; }, [this] { return period; }, [this] { return amount; });
    }
    // The game closes (timers saved on quit) and opens again after the given time.
    void Restart(double closedSeconds) {
        timers->SaveNow();
        tickets.reset();
        timers.Drop();
        // Time moves only while neither currency nor timers exist, so the elapsed time has to be
        // worked out from saved data when they return.
        clock.Advance(closedSeconds);
        tickets = MakeTickets();
    }
    bool HasTimer() {
        std::shared_ptr<Timer> timer;
        // The timer's name is the currency's ID with "_timer" added.
        return timers->TryGetTimer("_sledpass_timer", timer);
    }

    ShellTest::TempStorage storage;
    ShellTest::FakeClock clock;
    ShellTest::TestTimers timers;
    RecordingSink sink;
    int max = 5, period = 3600, amount = 1;
    std::unique_ptr<RestorableCurrency> tickets;
};

} // namespace

TEST_F(Refills, OfflineTimeIsCreditedAcrossARestart) {
    LocalStorage::SetInt("_sledpass", 0);
    tickets = MakeTickets();
    EXPECT_EQ(tickets->Value(), 0);
    EXPECT_NEAR(tickets->TimerRemaining(), 3600, 1e-3);

    // 10600 s cover two whole periods (7200 s) and 3400 s of a third, so two tickets are credited
    // and the next is due in 200 s.
    Restart(3600 + 7000);
    EXPECT_EQ(tickets->Value(), 2);
    // Both periods are reported as a single transaction of 2, not as two of 1.
    ASSERT_EQ(sink.transactions.size(), 1u);
    const auto& t = sink.transactions[0];
    EXPECT_EQ(t.transactionAmount, 2);
    EXPECT_EQ(t.transactionReason, "restore_timer_passed");
    EXPECT_EQ(t.buttonID, "restore_timer");
    EXPECT_EQ(t.buttonName, "2 Tickets from timer");
    EXPECT_EQ(t.location, "global");
    EXPECT_EQ(t.currency, tickets.get());
    EXPECT_NEAR(tickets->TimerRemaining(), 200, 1e-2);

    // The running game refills on the timer's pass.
    clock.Advance(200);
    // Moving the clock alone credits nothing in a running game; the timers have to be passed. The
    // 200 s left run out, one ticket is added and a full period starts again.
    timers->Pass();
    EXPECT_EQ(tickets->Value(), 3);
    EXPECT_NEAR(tickets->TimerRemaining(), 3600, 1e-2);
    EXPECT_EQ(LocalStorage::GetInt("_sledpass", 0), 3);
}

TEST_F(Refills, RefillStopsAtTheMaximum) {
    LocalStorage::SetInt("_sledpass", 4);
    tickets = MakeTickets();
    EXPECT_EQ(tickets->Value(), 4);
    // Three periods have ended, which would earn 3, but there is room for one. The transaction
    // reports the 1 actually added, and no timer remains at the maximum.
    Restart(3600 * 3.5); // ran out 2.5 periods ago
    EXPECT_EQ(tickets->Value(), 5);
    ASSERT_EQ(sink.transactions.size(), 1u);
    EXPECT_EQ(sink.transactions[0].transactionAmount, 1);
    EXPECT_FALSE(HasTimer());
    EXPECT_EQ(tickets->TimerRemaining(), 0);
}

TEST_F(Refills, SilentGrantsLeaveTheTimerAndReachingTheMaximumRemovesIt) {
    LocalStorage::SetInt("_sledpass", 5);
    tickets = MakeTickets();
    EXPECT_FALSE(HasTimer());
    tickets->SubValue(3, true); // silent spend below the maximum: no timer yet
    EXPECT_FALSE(HasTimer());
    // The balance goes 5, 2, 1. Only this spend, which is not silent, starts the timer.
    tickets->SubValue(1, false);
    EXPECT_TRUE(HasTimer());
    std::vector<float> published;
    auto onTimerUpdated = tickets->OnTimerUpdated.Add([&](float s) { published.push_back(s); });
    tickets->AddValue(10, true); // silent, but past the maximum
    EXPECT_FALSE(HasTimer());
    // Removing the timer publishes a single 0, so a countdown on screen can clear. The braces
    // build a vector with one element of value 0.
    EXPECT_EQ(published, std::vector<float>{0});

    // Above the maximum, a refill never moves the balance.
    Restart(100000);
    EXPECT_EQ(tickets->Value(), 11);
    EXPECT_TRUE(sink.transactions.empty());
}

TEST_F(Refills, ZeroSettingsDisableTheRefill) {
    LocalStorage::SetInt("_sledpass", 0);
    // A period of 0 switches the refill off: the balance stays at 0 and no timer is made. The
    // maximum set to 0 further down gives no icons for an amount of 100.
    period = 0;
    tickets = MakeTickets();
    EXPECT_EQ(tickets->Value(), 0);
    EXPECT_FALSE(HasTimer());
    max = 0;
    EXPECT_EQ(tickets->GetCountToSpawn(100), 0);
}

TEST_F(Refills, TransactionsWaitForTheSink) {
    RestorableCurrency::SetTransactionSink(nullptr);
    LocalStorage::SetInt("_sledpass", 0);
    tickets = MakeTickets();
    tickets->Value();
    Restart(3600);
    EXPECT_EQ(tickets->Value(), 1);
    EXPECT_TRUE(sink.transactions.empty());
    // The refill was credited while no sink was set, and its record was held back. Setting a sink
    // delivers the waiting record at once. Exactly one elapsed period is enough for the credit.
    RestorableCurrency::SetTransactionSink(&sink);
    ASSERT_EQ(sink.transactions.size(), 1u);
    EXPECT_EQ(sink.transactions[0].transactionAmount, 1);
}

TEST(Currency, PiecesForAnAmount) {
    ShellTest::TempStorage storage;
    Currency coins("_coins", "Coins");
    // Zero and negative amounts show nothing, while the smallest positive amount shows one piece.
    // The count then grows up to a ceiling of 50, which 5000 and 100000 both reach.
    const std::pair<int, int> cases[] = {{0, 0}, {-5, 0}, {1, 1}, {50, 1}, {2500, 26}, {5000, 50}, {100000, 50}};
    for (auto [amount, pieces] : cases) EXPECT_EQ(coins.GetCountToSpawn(amount), pieces) << amount;
    EXPECT_EQ(Currency::ScreenBurstDuration(1, 0.1f, 2.0f), 0);
    // 30 icons at 0.1 s would take 3 s, so the 2 s limit applies. A single icon needs no time to
    // spread.
    EXPECT_EQ(Currency::ScreenBurstDuration(30, 0.1f, 2.0f), 2.0f);
    // The second argument is the elapsed share of the burst: 10 × 0.55 = 5.5 is rounded down to 5,
    // and a share above 1 is held at the full count.
    EXPECT_EQ(Currency::ScreenBurstDue(10, 0.55f), 5);
    EXPECT_EQ(Currency::ScreenBurstDue(10, 1.2f), 10);
}

namespace {
// Keeps each batch as the index of its first icon and its size, so gaps and overlaps would show.
// World emissions finish at once by calling done.
struct BatchPresenter : ICurrencyPresenter {
    std::vector<std::pair<int, int>> batches;
    bool HasFountain(const Currency&) const override { return false; }
    void EmitWorld(Currency&, int, const Engine::Vector3&, const Engine::Vector3&, std::function<void()> done) override {
        done();
    }
    float CollectWorld(Currency&) override { return 0; }
    void SpawnScreenBatch(Currency&, int first, int count) override { batches.emplace_back(first, count); }
    void AttachSpendAnimation(Currency&) override {}
};
} // namespace

TEST(Currency, ScreenBurstsSpreadTheirIcons) {
    ShellTest::TempStorage storage;
    Currency coins("_coins", "Coins");
    auto presenter = std::make_shared<BatchPresenter>();
    coins.SetPresenter(presenter);

    CurrencyScreenBurst single(coins, 1, 0.5f, 2.0f, 10.0);
    // A lone icon is emitted by the constructor, before any Update, and the first Update reports
    // the burst as finished.
    EXPECT_EQ(presenter->batches, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_TRUE(single.Update(10.0));

    presenter->batches.clear();
    CurrencyScreenBurst ten(coins, 10, 0.1f, 0.5f, 0.0); // 1 s wanted, capped at 0.5 s
    // Over 0.5 s, time 0.01 is a share of 0.02 and no icon is due. At 0.26 the share is 0.52, so
    // five are due; the repeated time adds none. At 0.6 the other five follow and the burst ends.
    EXPECT_FALSE(ten.Update(0.01));
    EXPECT_FALSE(ten.Update(0.26));
    EXPECT_FALSE(ten.Update(0.26));
    EXPECT_TRUE(ten.Update(0.6));
    EXPECT_EQ(presenter->batches, (std::vector<std::pair<int, int>>{{0, 5}, {5, 5}}));

    presenter->batches.clear();
    CurrencyScreenBurst cancelled(coins, 10, 0.1f, 1.0f, 0.0);
    // Half the time has passed and five icons would be due, but cancelling ends the burst without
    // emitting them.
    EXPECT_TRUE(cancelled.Update(0.5, true));
    EXPECT_TRUE(presenter->batches.empty());

    int done = 0;
    // An amount of 0 still has to call done, or a caller waiting for it would never go on.
    coins.EmitAsync({0, 0, 0}, 0, {0, 1, 0}, [&] { ++done; });
    coins.EmitAsync({0, 0, 0}, 40, {0, 1, 0}, [&] { ++done; });
    EXPECT_EQ(done, 2);
}

TEST(Currency, LookupsAndTables) {
    ShellTest::TempStorage storage;
    // The lookup goes by ID, not by display name: Gems() has to find "_diamonds", although another
    // currency is displayed as "Diamonds".
    Currency coins("_coins", "Coins"), gems("_diamonds", "Gems"), hard("_hard", "Diamonds");
    Currencies registry({&coins, &gems, &hard});
    EXPECT_EQ(&registry.Gems(), &gems);
    try {
        registry.Tickets();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "No currency with ID \"_sledpass\" found in SerializedCurrencyReferences.");
    }
    Currency twin("_coins");
    EXPECT_THROW(Currencies({&coins, &twin}), std::invalid_argument);

    LocalStorage::SetInt("_coins", 120);
    LocalStorage::SetInt("_hard", 7);
    CurrencyManager::Reset();
    CurrencyManager::SetLoader([&](std::string_view label) -> std::vector<Currency*> {
        if (label == "Coins") return {&coins};
        if (label == "Gems") return {&gems};
        if (label == "Diamonds") return {&hard};
        // Static, because the manager receives pointers that must outlive the call. The IDs differ
        // so that labels the test does not care about do not share one currency.
        static Currency placeholder[5] = {Currency("a"), Currency("b"), Currency("c"), Currency("d"), Currency("e")};
        static int next = 0;
        return {&placeholder[next++ % 5]};
    });
    const auto balance = CurrenciesBalanceInfo::GenerateDictionary();
    const CurrenciesBalanceInfo::Dictionary expected = {
        {"balance", 120}, {"sc_balance", 0}, {"hc_balance", 7}, {"sled_ticket_balance", 0}};
    EXPECT_EQ(balance, expected);
    // The loader captures locals by reference and handed out pointers to them, so both are dropped
    // before the test returns.
    CurrencyManager::Reset();
    CurrencyManager::SetLoader({});

    // Of two entries for one count the later wins, so 1 gives 12. A count without an entry, such
    // as 2, gives the default of 99, but 0 gives 0.
    TicketFallbackConfig fallback({{1, 10}, {3, 25}, {1, 12}}, 99);
    EXPECT_EQ(fallback.GetGemAmount(0), 0);
    EXPECT_EQ(fallback.GetGemAmount(1), 12);
    EXPECT_EQ(fallback.GetGemAmount(3), 25);
    EXPECT_EQ(fallback.GetGemAmount(2), 99);

    TicketsFeatureConfig tickets([] { return 1; }, [] { return 4; });
    // The level threshold is inclusive: 3 is below 4, and 4 is enough. With the first setting at 0
    // the feature stays off whatever the level.
    EXPECT_FALSE(tickets.IsTicketsFeatureActive(3));
    EXPECT_TRUE(tickets.IsTicketsFeatureActive(4));
    EXPECT_FALSE(TicketsFeatureConfig([] { return 0; }, [] { return 0; }).IsTicketsFeatureActive(10));
}
