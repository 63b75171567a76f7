/*
 * Follows currency changes from the bus event to the virtualCurrencyTransaction record. Batched
 * transactions are collected by the batcher, stored after each change and sent as one event on a
 * flush, while the others go out at once through the facade. The tests cover the end of a run, a
 * closed game, an unreadable store and a refill that comes before analytics is ready. The last
 * ones look directly at how entries are merged and written as indexed JSON.
 */
#include "AnalyticsTestSupport.h"

#include "game/analytics/GameplayVirtualCurrencyAnalyticsBatcher.h"
#include "game/analytics/VirtualCurrencyTransactionAnalyticsData.h"
#include "engine/async/TaskScheduler.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/currencies/RestorableCurrency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"

#include <gtest/gtest.h>

namespace {

using namespace AnalyticsTest;
using Mapping = VirtualCurrencyTransactionAnalyticsDataMapping;

// Changes the balance before raising the event, so a listener reading the currency finds the new
// balance. The button text serves as both id and name.
void Raise(Currency& currency, TransactionType type, int amount, const std::string& reason, bool batched,
           const std::string& button = "Game Over Reward") {
    if (type == TransactionType::spend) currency.SubValue(amount, true);
    else currency.AddValue(amount, true);
    EventBus<CurrencyTransactionEvent>::Raise(
        CurrencyTransactionEvent(&currency, type, amount, reason, button, button, "level", batched));
}

// The launch's ticket spend, three coin pickups and a diamond pickup in one run.
void PlayRun(Game& game) {
    // The spend comes first and names another button than the pickups, which fixes the button that
    // the whole batch is expected to carry.
    Raise(game.tickets, TransactionType::spend, 1, "slingshot_launch", true, "slingshot");
    Raise(game.coins, TransactionType::earn, 5, "coins_pickup", true);
    Raise(game.coins, TransactionType::earn, 3, "coins_pickup", true);
    Raise(game.coins, TransactionType::earn, 4, "coins_pickup", true);
    Raise(game.diamonds, TransactionType::earn, 1, "diamonds_pickup", true);
}

// The events only: the balance changes also update the currency user properties.
std::vector<Engine::AnalyticsSink::Record> Events(const Game& game) {
    std::vector<Engine::AnalyticsSink::Record> out;
    for (const auto& r : game.sink.Records())
        if (r.kind == Engine::AnalyticsSink::Kind::Event) out.push_back(r);
    return out;
}

// EXPECT does not stop the test, so an empty set is returned when no event exists; the caller's
// comparisons then fail instead of reading past the end.
Engine::AnalyticsParams OnlyEvent(const Game& game) {
    const auto records = Events(game);
    EXPECT_EQ(records.size(), 1u);
    if (records.empty()) return {};
    EXPECT_EQ(records.at(0).name, "virtualCurrencyTransaction");
    return records.at(0).params;
}

TEST(CurrencyTransactions, ARunsEarnsAreBatchedIntoOneEventAtTheEndScreen) {
    Game game;
    GameplayVirtualCurrencyAnalyticsBatcher batcher{*game.facade};
    batcher.Initialize();
    // With nothing stored from an earlier session, this tick has nothing to send. Later pickups
    // must still wait for the flush.
    batcher.Tick();
    PlayRun(game);
    // Nothing goes out during the run; the batch is stored after every change.
    EXPECT_TRUE(Events(game).empty());
    ASSERT_TRUE(LocalStorage::HasKey(GameplayVirtualCurrencyAnalyticsBatcher::KEY));

    batcher.FlushBatch(); // the end screen is done
    // Three coin pickups 5 + 3 + 4 merge into entry 2 as "3_12", count then sum, with the last
    // balance 120 + 12 = 132. Tickets show 4 - 1 = 3 and diamonds 3 + 1 = 4. Reasons appear in
    // their short forms, and the button is that of the first transaction. The misspelt reason key
    // is the name actually sent.
    const Engine::AnalyticsParams expected{
        {"buttonID", std::string("slingshot")},
        {"buttonName", std::string("slingshot")},
        {"location", std::string("level")},
        {"virtualTransactionType", std::string(R"({"1":"spend","2":"earn","3":"earn"})")},
        {"virtualCurrencyAmount", std::string(R"({"1":"1","2":"3_12","3":"1"})")},
        {"virtualCurrencyBalance", std::string(R"({"1":3,"2":132,"3":4})")},
        {"virtualCurrencyName", std::string(R"({"1":"Tickets","2":"Coins","3":"Diamonds"})")},
        {"virtualTrasnactionReason", std::string(R"({"1":"sll","2":"coinp","3":"diap"})")},
        {"balance", 132},
        {"sc_balance", 7},
        {"hc_balance", 4},
        {"sled_ticket_balance", 3},
        {"slingshot_level", 2},
        {"sled_level", 3},
        {"income_level", 1},
        {"rocket_level", 4},
        {"high_score", 0},
        {"missionID", 1},
        {"miniMissionID", 1},
    };
    EXPECT_EQ(OnlyEvent(game).ToJson(), expected.ToJson());
    // Sending must also remove the stored copy, or the next start would send the same batch a
    // second time.
    EXPECT_FALSE(LocalStorage::HasKey(GameplayVirtualCurrencyAnalyticsBatcher::KEY));
    batcher.FlushBatch();
    EXPECT_EQ(Events(game).size(), 1u) << "an empty batch sends nothing";
    batcher.Dispose();
}

TEST(CurrencyTransactions, ARestartFromInsideFlushesAndARetryDoesNot) {
    Game game;
    GameplayVirtualCurrencyAnalyticsBatcher batcher{*game.facade};
    batcher.Initialize();
    PlayRun(game);
    // A retry leaves the batch open, so its entries are still there for the restart below, which
    // sends them as one event.
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::Retry));
    EXPECT_TRUE(Events(game).empty());
    EventBus<RestartEvent>::Raise(RestartEvent(LevelStartType::Restart));
    OnlyEvent(game);
    batcher.Dispose();
}

// Losing the focus may be the last thing the game sees: the open batch is already stored, and
// the next start-up sends it once analytics has a run descriptor.
TEST(CurrencyTransactions, AnOpenBatchSurvivesTheGameBeingClosedAndGoesOutAfterTheNextStart) {
    Game game;
    {
        // The inner scope ends this batcher without FlushBatch or Dispose, so the next one can
        // learn of the run only from storage.
        GameplayVirtualCurrencyAnalyticsBatcher batcher{*game.facade};
        batcher.Initialize();
        PlayRun(game);
        game.storage.Reopen(); // the process ends here
    }
    game.facade->Dispose();
    // The facade refers to the provider, so it is destroyed before the provider is replaced.
    game.facade.reset();

    // The next session's facade, before its initialise step has set a run descriptor.
    game.provider = std::make_unique<SdkAnalyticsProvider>(game.sink);
    game.facade = std::make_unique<GameAnalyticsService>(
        AnalyticsContext{*game.provider, &game.sink, &game.run, &game.score, &game.currencies, &game.economy, nullptr});
    GameplayVirtualCurrencyAnalyticsBatcher next{*game.facade};
    next.Initialize();
    // Initialize has loaded the stored batch but has not sent it; sending is left to Tick.
    ASSERT_TRUE(next.HasPendingBatch());
    next.Tick(); // analytics not ready yet: it keeps waiting
    EXPECT_TRUE(Events(game).empty());

    game.facade->Initialize();
    // Removes the records of the facade's own start, so that only the batch can appear below.
    game.sink.ClearRecords();
    next.Tick();
    const auto params = OnlyEvent(game);
    EXPECT_EQ(AnalyticsParams::ToText(*params.Find("virtualCurrencyAmount")), R"({"1":"1","2":"3_12","3":"1"})");
    EXPECT_FALSE(LocalStorage::HasKey(GameplayVirtualCurrencyAnalyticsBatcher::KEY));
    // A further tick must not repeat the event, now that the batch and its stored copy are gone.
    next.Tick();
    EXPECT_EQ(Events(game).size(), 1u);
    next.Dispose();
}

TEST(CurrencyTransactions, AnUnreadableStoredBatchIsLoggedAndNotSent) {
    Game game;
    // Valid JSON, but with one currency name and no transaction type, and other members absent, so
    // it cannot form a batch.
    LocalStorage::SetString(GameplayVirtualCurrencyAnalyticsBatcher::KEY, R"({"CurrencyNames":["Coins"],"TransactionTypes":[]})");
    // Starts capturing before Initialize, so the message is caught whether it comes from loading
    // or from the tick.
    Engine::LogCapture log;
    GameplayVirtualCurrencyAnalyticsBatcher batcher{*game.facade};
    batcher.Initialize();
    batcher.Tick();
    EXPECT_FALSE(batcher.HasPendingBatch());
    EXPECT_TRUE(Events(game).empty());
    EXPECT_TRUE(log.Contains("[GameplayVirtualCurrencyAnalyticsBatcher] Cannot read the stored batch"));
    batcher.Dispose();
}

TEST(CurrencyTransactions, ASingleGrantGoesOutAtOnceAndKeepsItsReason) {
    Game game;
    GameplayVirtualCurrencyAnalyticsBatcher batcher{*game.facade};
    batcher.Initialize();
    // An unbatched transaction bypasses the batcher. Its amount is a plain "25" without a count,
    // and its reason stays whole where a batch would use short forms.
    Raise(game.gems, TransactionType::earn, 25, "level_complete", false, "task_reward");
    const auto params = OnlyEvent(game);
    EXPECT_EQ(AnalyticsParams::ToText(*params.Find("virtualCurrencyAmount")), R"({"1":"25"})");
    EXPECT_EQ(AnalyticsParams::ToText(*params.Find("virtualTrasnactionReason")), R"({"1":"level_complete"})");
    EXPECT_EQ(AnalyticsParams::ToText(*params.Find("virtualCurrencyName")), R"({"1":"gems"})");
    EXPECT_FALSE(batcher.HasPendingBatch());
    batcher.Dispose();
}

// Tickets refill at session start, before the game scene has set analytics up: the transaction
// waits for the facade and then goes out once.
TEST(CurrencyTransactions, ARefillBeforeAnalyticsIsReadyWaitsAndGoesOutOnce) {
    ShellTest::TempStorage early;
    Engine::Runtime runtime;
    runtime.AddSystem<Engine::TaskScheduler>(runtime);
    ShellTest::TestTimers timers;
    CurrencyAssets assets(*timers);
    LiveAnalytics live; // as the analytics feature keeps it
    // The gate is a function asked again later, not a value read now, so it can open once a facade
    // takes its place in live.
    assets.SetAnalyticsGate(*runtime.GetSystem<Engine::TaskScheduler>(), [&live] { return live.IsReady(); });
    int raised = 0;
    // Counts the raised events independently of any facade, which shows that the transaction is
    // held back and not merely ignored by analytics. The connection must stay alive for as long as
    // the count is needed.
    Engine::Connection counting = EventBus<CurrencyTransactionEvent>::Register(&raised, [&raised] { ++raised; });

    CurrencyRefillTransaction refill;
    refill.currency = &assets.Tickets();
    refill.transactionAmount = 2;
    refill.buttonName = "2 Tickets from timer";
    assets.OnRefillTransaction(refill);
    // Five frames give the waiting task several chances to run while the gate is still closed.
    for (int i = 0; i < 5; ++i) runtime.Frame(1.0 / 60.0);
    EXPECT_EQ(raised, 0) << "raised before analytics could take it";

    {
        // Building the Game puts a ready facade into live and clears the sink, so the frames that
        // follow open the gate and the one event found belongs to the refill.
        Game game(&live);
        for (int i = 0; i < 5; ++i) runtime.Frame(1.0 / 60.0);
        // Still one after five frames: the wait ends with the first raise.
        EXPECT_EQ(raised, 1);
        const auto params = OnlyEvent(game);
        EXPECT_EQ(AnalyticsParams::ToText(*params.Find("virtualTrasnactionReason")), R"({"1":"restore_timer_passed"})");
        EXPECT_EQ(AnalyticsParams::ToText(*params.Find("virtualCurrencyAmount")), R"({"1":"2"})");
    }
    runtime.DestroyScenes();
}

TEST(CurrencyTransactions, MergedAndSeparateEntries) {
    ShellTest::TempStorage storage;
    Currency coins("_coins", "Coins", 0);
    Currency gems("_diamonds", "gems", 0);
    Currency diamonds("_hard", "Diamonds", 0);
    VirtualCurrencyTransactionAnalyticsData data("b", "n", "l");
    // Equal currency and reason are not enough to merge: the two diamond pickups stay separate
    // entries of 1, while the two giftp earns become "2_10", from 9 + 1.
    data.AddTransaction(TransactionType::earn, 1, &diamonds, "diamonds_pickup");
    data.AddTransaction(TransactionType::earn, 1, &diamonds, "diamonds_pickup");
    data.AddTransaction(TransactionType::earn, 2, &gems, "gems_pickup");
    data.AddTransaction(TransactionType::earn, 9, &gems, "giftp");
    data.AddTransaction(TransactionType::earn, 1, &gems, "giftp");
    // Has a reason that would otherwise make a fifth entry; the expected lists end at four.
    data.AddTransaction(TransactionType::earn, 1, nullptr, "coins_pickup"); // no currency: dropped
    EXPECT_EQ(Mapping::ToIndexedJson(data.TransactionReasons()), R"({"1":"diap","2":"diap","3":"gemp","4":"giftp"})");
    EXPECT_EQ(Mapping::ToIndexedJson(data.TransactionAmounts()), R"({"1":"1","2":"1","3":"2","4":"2_10"})");

    // The stored form reads back, member names in any case.
    const std::string stored = data.ToJson();
    auto back = VirtualCurrencyTransactionAnalyticsData::FromJson(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->TransactionAmounts(), data.TransactionAmounts());
    // Mixes lower and upper case names and gives a null button name, which must not make the whole
    // record fail.
    auto lower = VirtualCurrencyTransactionAnalyticsData::FromJson(
        R"({"currencynames":[],"transactiontypes":[],"transactionamounts":[],"currencybalances":[],"transactionreasons":[],"buttonid":"x","BUTTONNAME":null,"location":"y"})");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->ButtonID, "x");
    EXPECT_EQ(lower->Location, "y");

    // A merged amount that no longer splits is replaced by the new amount, with a log line.
    auto broken = VirtualCurrencyTransactionAnalyticsData::FromJson(
        R"({"CurrencyNames":["Coins"],"TransactionTypes":[0],"TransactionAmounts":["x_y"],"CurrencyBalances":[5],"TransactionReasons":["coinp"],"ButtonID":"","ButtonName":"","Location":""})");
    ASSERT_TRUE(broken);
    Engine::LogCapture log;
    // The stored short reason coinp matches coins_pickup, so this earn goes to the existing entry.
    // As "x_y" holds no numbers to add to, the entry restarts at 4 and one error is logged.
    broken->AddTransaction(TransactionType::earn, 4, &coins, "coins_pickup");
    EXPECT_EQ(broken->TransactionAmounts().at(0), "4");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}

TEST(CurrencyTransactions, IndexedJsonIsCompactAndEscaped) {
    EXPECT_EQ(Mapping::ToIndexedJson(std::vector<std::string>{}), "{}");
    EXPECT_EQ(Mapping::ToIndexedJson(std::vector<std::int32_t>{120, 4}), R"({"1":120,"2":4})");
    EXPECT_EQ(Mapping::ToIndexedJson(std::vector<TransactionType>{TransactionType::earn, TransactionType::spend}),
              R"({"1":"earn","2":"spend"})");
    const std::vector<std::string> texts = {"a\"b\\c", "\b\f\n\r\t", "\x01", "é", "❄️", "🛷"};
    EXPECT_EQ(Mapping::ToIndexedJson(texts),
              R"({"1":"a\"b\\c","2":"\b\f\n\r\t","3":"\u0001","4":"\u00e9","5":"\u2744\ufe0f","6":"\ud83d\udef7"})");
    std::vector<std::string> many;
    // Eleven entries are needed to see the order. Sorted as text, "10" and "11" would come
    // straight after "1"; here "2" follows "1", and "11" stands last before the closing brace.
    for (int i = 0; i < 11; ++i) many.push_back(std::to_string(i));
    EXPECT_EQ(Mapping::ToIndexedJson(many).substr(0, 20), R"({"1":"0","2":"1","3")");
    EXPECT_NE(Mapping::ToIndexedJson(many).find(R"("11":"10"})"), std::string::npos);
}

} // namespace
