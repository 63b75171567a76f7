// The piggy bank: its fill from spent tickets, its level timer, its purchase that gives the
// tickets back and opens the next level, its window, its run gate, and the faults it mends
// (a failed take, a buy after the window, an empty maximum, a stored level out of range).
#include "TimedOfferTestSupport.h"

#include "game/liveops/blackfriday/ui/BlackFridayViews.h"
#include "game/liveops/chain/ui/ChainOfferViews.h"
#include "game/liveops/piggy/ui/PiggyBankViews.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "tests/game/analytics/QuietAnalytics.h"

#include <cmath>

using namespace TimedOfferTest;
using Piggy::PiggyBankController;
using Piggy::PiggyBankLevelData;

namespace {

// Each test runs one or more sessions against the same store and device clock. Begin builds and
// starts the service, screens, rewards and controller; End disposes them. What the bank saved and
// where the clock stands carry over, so an End followed by a Begin acts as an app restart. Tickets
// reach the bank as raised events and purchases come through the popup's buy callback or straight
// from the product.
class PiggyBank : public ::testing::Test {
protected:
    // The clock starts on Monday at 10:00 UTC, ten hours into an open window. A minimum of 0 runs
    // keeps the run gate out of the way for tests that are not about it. The two levels differ in
    // maximum, threshold and duration, so an expectation met with the wrong level's numbers shows
    // up.
    PiggyBank()
        : device(At("2026-01-05T10:00:00Z")), data(store.Path() / "data", ShippedChain, ShippedPiggy, ShippedBlackFriday) {
        road.levels.index = 1;
        config._minRunsToUnlock = Frostmere::Runtime::Utils::Database::OverrideInfoInt{false, 0, {}};
        config._levels = {PiggyBankLevelData{&first, 100, 75, 3600, "", "piggy"},
                          PiggyBankLevelData{&second, 200, 150, 7200, "A bigger bank!", "piggy_gold"}};
    }
    ~PiggyBank() override { End(); }

    // The service takes its levels from config here, so a test must change config before it calls
    // Begin. The returned reference lasts until the next End, which a second Begin also runs.
    PiggyBankController& Begin() {
        End();
        service = std::make_unique<Piggy::PiggyBankService>(config.Levels(), time, storage);
        screens = std::make_unique<PiggyScreens>();
        rewards = std::make_unique<Piggy::PiggyBankRewardScreenController>(*screens);
        bank = std::make_unique<PiggyBankController>(config, *service, time, *screens, road.currencies, *rewards, road.levels,
                                                     gateStorage, nullptr, analytics.facade);
        bank->Initialize();
        rewards->Start();
        bank->Start();
        return *bank;
    }
    // Without a bank there is no session, which makes the first Begin and a repeated End harmless.
    // The controller goes first because it was built on the rewards, service and screens freed
    // after it. The store is reopened last, when none of those objects is left.
    void End() {
        if (!bank) return;
        bank->Dispose();
        rewards->Dispose();
        bank.reset();
        rewards.reset();
        service.reset();
        screens.reset();
        store.Reopen();
    }
    // This raises the event of a spend but leaves the balance of road.tickets alone. That is why a
    // balance can still read 0 after Spend(80), and why later balance checks measure just what the
    // bank gave back.
    void Spend(int tickets) {
        EventBus<CurrencyTransactionEvent>::Raise(
            CurrencyTransactionEvent(&road.tickets, TransactionType::spend, tickets, "slingshot_launch", "", "", "level", true));
    }
    void Launch() { EventBus<SlingshotLaunchedEvent>::Raise(SlingshotLaunchedEvent(true, {0, 0})); }
    // The clock jumps first, then the bank gets a single Advance(1) in which to notice, however
    // long the jump was. Tests that need a bank unaware of the new time call device.Advance
    // directly instead.
    void Later(double seconds) {
        device.Advance(seconds);
        bank->Advance(1);
    }

    // Declared before data, whose folder lies under this store's path: members are built in the
    // order of declaration and destroyed in reverse.
    ShellTest::TempStorage store;
    ShellTest::FakeClock device;
    TimedDataSets data;
    RewardTest::Road road;
    DeviceTime time;
    // The config's levels hold the addresses of these two products, so both must stay in place
    // while a session runs.
    StandInOfferProduct first{"com.test.piggy_1", "$2.99"}, second{"com.test.piggy_2", "$4.99"};
    Piggy::PiggyBankConfig config;
    Piggy::PiggyBankLocalStorage storage;
    Piggy::PiggyBankRunGateLocalStorage gateStorage;
    std::unique_ptr<Piggy::PiggyBankService> service;
    std::unique_ptr<PiggyScreens> screens;
    std::unique_ptr<Piggy::PiggyBankRewardScreenController> rewards;
    AnalyticsTest::QuietAnalytics analytics;
    std::unique_ptr<PiggyBankController> bank;
};

TEST_F(PiggyBank, SpentTicketsFillTheBankAndTakingItGivesThemBackAndOpensTheNextLevel) {
    auto& piggy = Begin();
    ASSERT_TRUE(piggy.IsActive());
    EXPECT_TRUE(screens->button.shown);
    struct Row {
        int spend, filled;
        bool purchasable;
    };
    // The bank can be bought from its threshold of 75, not just when full: 60 is too little, 90 is
    // enough. The fourth spend would make 120 and is cut to the maximum of 100.
    for (const Row& row : {Row{30, 30, false}, Row{30, 60, false}, Row{30, 90, true}, Row{30, 100, true}}) {
        Spend(row.spend);
        EXPECT_EQ(service->TicketsFilled(), row.filled);
        EXPECT_EQ(service->IsPurchaseAvailable(), row.purchasable) << row.filled;
        EXPECT_EQ(screens->popup.last.TicketsFilled, row.filled);
    }
    // A balance of 5 beforehand tells adding from overwriting: 5 + 100 must give 105.
    road.tickets.SetValue(5, true, true);
    screens->popup.buy();
    EXPECT_EQ(first.takes, 1);
    EXPECT_EQ(road.tickets.Value(), 105);
    EXPECT_EQ(service->CurrentLevelIndex(), 1);
    EXPECT_EQ(service->TicketsFilled(), 0);
    // The new level's hour count starts at the purchase, not at the first level's activation.
    EXPECT_EQ(service->State()->BankActivationTimestamp, device.Now().Ticks());
    EXPECT_EQ(screens->popup.closes, 1);
    EXPECT_EQ(screens->reward.steps,
              (std::vector<std::string>{"collect piggy", "reward 100", "next piggy_gold A bigger bank!", "close"}));
    EXPECT_EQ(screens->enqueued, (std::vector<std::string>{"PiggyBankReward", "PiggyBank"}))
        << "the bank reopens on its new level";

    // The last level: completed, the button goes, no next level and no popup after the gift.
    Spend(150);
    // Clearing both logs leaves just the second purchase in them for the checks below.
    screens->enqueued.clear();
    screens->reward.steps.clear();
    screens->popup.buy();
    // The second bank is bought at its threshold, 150 of 200, and pays what it holds rather than
    // its maximum: 105 + 150 = 255.
    EXPECT_EQ(road.tickets.Value(), 255);
    EXPECT_TRUE(service->IsEventCompleted());
    // The index stays on the last level instead of moving to 2, which would point past the two
    // configured levels.
    EXPECT_EQ(service->CurrentLevelIndex(), 1);
    EXPECT_FALSE(screens->button.shown);
    EXPECT_EQ(screens->reward.steps, (std::vector<std::string>{"collect piggy_gold", "reward 150", "close"}));
    EXPECT_EQ(screens->enqueued, std::vector<std::string>{"PiggyBankReward"});
    Spend(50);
    EXPECT_EQ(service->TicketsFilled(), 0) << "a completed bank takes nothing more";
}

TEST_F(PiggyBank, ALevelExpiresByItsTimerAndTheWindowsEndDeletesTheBank) {
    Begin();
    Spend(40);
    // One second short of the level's 3600 the bank still takes tickets: 40 + 10 = 50. The next
    // second makes exactly 3600, and that already counts as expired.
    Later(3599);
    Spend(10);
    EXPECT_EQ(service->TicketsFilled(), 50);
    Later(1);
    EXPECT_EQ(service->TicketsFilled(), 0) << "emptied at the first check after its hour";
    // Running out empties the bank and restarts its timer on the same level; moving up takes a
    // purchase.
    EXPECT_EQ(service->CurrentLevelIndex(), 0);
    EXPECT_EQ(service->State()->BankActivationTimestamp, device.Now().Ticks());

    // An app start in the same window goes on with the stored bank.
    Spend(20);
    End();
    Begin();
    EXPECT_EQ(service->TicketsFilled(), 20);

    // Friday evening the window has closed: the record goes, the button hides.
    Later(4 * 86400.0 + 14 * 3600.0);
    // The session resumed on Monday at 11:00, so four days and fourteen hours later it is Saturday
    // 01:00, an hour past the end of the five open days.
    EXPECT_FALSE(bank->IsActive());
    EXPECT_FALSE(screens->button.shown);
    EXPECT_FALSE(LocalStorage::HasKey(Piggy::PiggyBankLocalStorage::STATE_KEY));
    // Monday the next window starts again from the first level.
    Later(2 * 86400.0);
    EXPECT_TRUE(bank->IsActive());
    EXPECT_EQ(service->TicketsFilled(), 0);
    // The clock reads Monday 01:00, but the record keeps the window's own start at midnight, not
    // the moment the bank noticed it.
    EXPECT_EQ(service->EventStartTimestamp(), At("2026-01-12T00:00:00Z").Ticks());
}

TEST_F(PiggyBank, ABuyAfterTheWindowClosedIsRefusedAndAFailedTakeStillGivesTheTicketsBack) {
    Begin();
    Spend(80);
    // The popup is still open when the window ends: the press finds no bank and sells nothing.
    device.Advance(5 * 86400.0);
    // The clock moved without a bank->Advance, so the controller has had no tick in which to close
    // anything. The press itself has to check the window.
    screens->popup.buy();
    EXPECT_EQ(first.takes, 0);
    EXPECT_EQ(road.tickets.Value(), 0);
    EXPECT_TRUE(screens->reward.steps.empty());

    // A take whose level ran out as it was bought: the purchase went through, so the tickets the
    // bank held are given back and the reward sequence shows them.
    device.Advance(2 * 86400.0);
    Begin();
    Spend(80);
    // The capture must exist before the take, since the message is logged during it.
    Engine::LogCapture log;
    device.Advance(3600);
    // The take is raised on the product, past the popup's button. By now exactly 3600 seconds have
    // gone by, so the level has run out while the bank still holds its 80 tickets, and those 80
    // are what must come back.
    first.TakeIgnoringRule();
    EXPECT_TRUE(log.Contains("its 80 tickets are given back"));
    EXPECT_EQ(road.tickets.Value(), 80);
    ASSERT_FALSE(screens->reward.steps.empty());
    EXPECT_EQ(screens->reward.steps[1], "reward 80");
    EXPECT_EQ(screens->popup.closes, 1);
}

TEST_F(PiggyBank, TheRunGateOpensAfterEnoughLaunchesFromTheSecondLevel) {
    config._minRunsToUnlock = Frostmere::Runtime::Utils::Database::OverrideInfoInt{false, 3, {}};
    road.levels.index = 0;
    Begin();
    Launch();
    Spend(5);
    // Level index 0 is the first level; launches there leave the count at 0, so the gate needs its
    // three runs from the second level on.
    EXPECT_EQ(bank->RunGate()->Runs(), 0) << "level 1 counts nothing";
    EXPECT_EQ(service->TicketsFilled(), 0);
    road.levels.index = 1;
    // At the third spend just two launches are counted, so the gate is still shut and that spend
    // is lost like the two before it. The third launch opens it. The 15 tickets are not credited
    // afterwards: the next spend of 5 gives a fill of 5.
    for (int i = 0; i < 3; ++i) {
        Spend(5); // each launch spends before it is counted
        Launch();
    }
    EXPECT_EQ(service->TicketsFilled(), 0);
    EXPECT_TRUE(bank->RunGate()->IsOpen());
    Spend(5);
    EXPECT_EQ(service->TicketsFilled(), 5);
    RaiseState(GameState::Menu);
    EXPECT_TRUE(screens->button.shown);
    // The first opening in a window brings the explanation; later ones do not.
    screens->button.click();
    screens->button.click();
    EXPECT_EQ(screens->popup.shown, (std::vector<bool>{true, false}));
    // The flag is kept in storage, so the explanation's state does not depend on the controller
    // object.
    EXPECT_EQ(LocalStorage::GetInt(Piggy::PiggyBankRunGateLocalStorage::POPUP_KEY, 0), 1);
}

TEST_F(PiggyBank, AnEmptyMaximumFillsNothingAndAStoredLevelOutOfRangeIsBroughtBack) {
    // With a maximum of 0 the fill share would be 0 / 0, which is NaN in floating point and would
    // spread into whatever is computed from it. The service must answer 0 instead.
    config._levels[0].MaxTicketAmount = 0;
    config._levels[0].UnlockThreshold = 0;
    Begin();
    EXPECT_EQ(service->FillPercent(), 0.0f);
    EXPECT_FALSE(std::isnan(service->FillPercent()));
    End();

    // Written between sessions, so no running bank can overwrite it before Begin loads it. The
    // activation is now and the event start is the current window's, so neither an expired timer
    // nor an old window resets the record before its ranges are mended.
    Piggy::PiggyBankState stored;
    stored.CurrentLevelIndex = 7;
    stored.HighestUnlockedLevelIndex = 9;
    stored.TicketsFilled = 500;
    stored.BankActivationTimestamp = device.Now().Ticks();
    stored.EventStartTimestamp = At("2026-01-05T00:00:00Z").Ticks();
    storage.Save(stored);
    Begin();
    EXPECT_EQ(service->CurrentLevelIndex(), 1);
    // This one may be 2, one past the last index, while the current level stops at 1. The fill is
    // then cut against level 1's maximum, from 500 to 200.
    EXPECT_EQ(service->State()->HighestUnlockedLevelIndex, 2);
    EXPECT_EQ(service->TicketsFilled(), 200) << "clamped to the level's maximum";
}

// Parse answers with an empty optional for a bad record. Missing fields are not bad: an empty
// object gives the default state.
TEST(PiggyBankRecord, StoredRecordsAreCheckedOnLoad) {
    using Piggy::PiggyBankLocalStorage;
    Piggy::PiggyBankState state{1, 40, 639000000000000000, 1, false, 638000000000000000, true};
    EXPECT_EQ(PiggyBankLocalStorage::Parse(PiggyBankLocalStorage::ToJson(state)), state);
    EXPECT_EQ(PiggyBankLocalStorage::Parse("{}"), Piggy::PiggyBankState{});
    // These cover text that is no JSON object, negative amounts and times, a string where a number
    // belongs, a number where a bool belongs, and a timestamp above the largest signed 64-bit
    // value, about 9.22e18.
    for (const char* bad :
         {"", "null", "[1]", R"({"TicketsFilled":-3})", R"({"CurrentLevelIndex":"2"})", R"({"BankActivationTimestamp":-1})",
          R"({"EventStartTimestamp":9999999999999999999})", R"({"IsEventCompleted":1})"})
        EXPECT_FALSE(PiggyBankLocalStorage::Parse(bad)) << bad;
    // A record as earlier builds stored it reads in full and is written back byte for byte.
    const std::string stored =
        R"({"CurrentLevelIndex":1,"TicketsFilled":40,"BankActivationTimestamp":639000000000000000,)"
        R"("HighestUnlockedLevelIndex":1,"IsEventCompleted":false,"EventStartTimestamp":638000000000000000,)"
        R"("HasSeenInfoScreen":true})";
    EXPECT_EQ(PiggyBankLocalStorage::Parse(stored), state);
    // The comparison is of whole strings, so reordering the fields or adding a space in ToJson
    // fails here even though Parse would still read the result.
    EXPECT_EQ(PiggyBankLocalStorage::ToJson(state), stored);
}

} // namespace

namespace {

TEST(PiggyBankViews, TheFillBarAndTheTexts) {
    using Piggy::UI::PiggyBankProgressbar;
    struct Row {
        int current, max, threshold;
        float slider;
    };
    // A small fill is raised to 0.06 so that it can be seen: 3 of 100 would be 0.03. An empty bank
    // stays at 0. Reaching the threshold puts the slider at 0.75, also for 80 of 100 with a
    // threshold of 80; below it 79 of 100 is a plain 0.79. A maximum of 0 gives the small value
    // without dividing.
    for (const Row& row : {Row{0, 100, 75, 0}, Row{3, 100, 75, 0.06f}, Row{75, 100, 75, 0.75f}, Row{80, 100, 80, 0.75f},
                           Row{79, 100, 80, 0.79f}, Row{100, 100, 75, 1}, Row{5, 0, 0, 0.06f}})
        EXPECT_FLOAT_EQ(PiggyBankProgressbar::SliderValue(row.current, row.max, row.threshold), row.slider)
            << row.current << "/" << row.max << " at " << row.threshold;
    using Piggy::UI::PiggyBankPopup;
    // Started minutes count as whole ones, so 59 seconds show as 1m, and time already past shows
    // as 0m.
    EXPECT_EQ(PiggyBankPopup::TimerText(59), "1m");
    EXPECT_EQ(PiggyBankPopup::TimerText(0), "0m");
    EXPECT_EQ(PiggyBankPopup::TimerText(-5), "0m");
    EXPECT_EQ(PiggyBankPopup::TimerText(2 * 3600 + 300), "2h 5m");
    using BF::UI::BlackFridayPopup;
    EXPECT_EQ(BlackFridayPopup::RemainingText(1, false), "Available to purchase 1 time.");
    EXPECT_EQ(BlackFridayPopup::RemainingText(2, false), "Available to purchase 2 times.");
    EXPECT_EQ(BlackFridayPopup::RemainingText(0, true), "No purchases left in this offer.");
}

} // namespace
