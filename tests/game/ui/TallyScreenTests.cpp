// The victory tally on the game's screens, driven as a player would: a stop with the end screen
// on, the offer with its cards, the triple by a rewarded video, a tap that hurries a step, the
// totals in the currency bar and the restart.
#include "ScreenFixture.h"

#include "engine/async/TaskScheduler.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/ui/TicketMultiplierGameOverWindow.h"
#include "game/ui/TripleItProvider.h"
#include "game/ui/tally/RunRewardLedger.h"
#include "game/ui/tally/VictoryTallyView.h"
#include "game/ui/tally/VictoryTallyWindow.h"

namespace {

using namespace ScreenTest;
using namespace Frostmere::Runtime::UI::GameOver;

// Stands in for the video service. The ready flag decides whether a triple can be offered, pays is
// the result handed to the caller, and shown counts the requests.
class InstantVideos final : public IRewardedVideos {
public:
    bool HasVideo() const override { return ready; }
    // The result arrives inside this call, before Show returns, so a test can check the outcome of
    // a video straight after the click without stepping any frames.
    bool Show(const std::string&, std::function<void(bool)> onResult) override {
        ++shown;
        onResult(pays);
        return true;
    }
    bool ready = true, pays = true;
    int shown = 0;
};

// Joins the three arguments with spaces so that a whole offer compares as one string, such as
// "level rvTripleCOINS coins".
class Offers final : public IRewardedOfferAnalytics {
public:
    void RewardedOffer(const std::string& location, const std::string& type, const std::string& variant) override {
        sent.push_back(location + " " + type + " " + variant);
    }
    std::vector<std::string> sent;
};

// Wires the tally window to a fake video service and a recorded offer log. Starting balances come
// from the base fixture; the expectations below count from 250 coins and 12 gems.
class TallyScreens : public ScreenFixture {
protected:
    TallyScreens() : scheduler(runtime.AddSystem<Engine::TaskScheduler>(runtime)) {
        // With the end screen on, the tally itself has to pay the run. The last part of the score
        // window test turns this off to check the opposite case.
        multiplier.endScreen = true;
        screens.tallyWindow->Construct(nullptr, provider, lookup, nullptr, nullptr, nullptr);
        screens.tallyWindow->SetOfferAnalytics(&offers);
    }
    // This body runs before offers, videos and provider are destroyed, so the scheduler leaves the
    // runtime while the objects its tasks may use still exist.
    ~TallyScreens() override { runtime.RemoveSystem(scheduler); }

    // The run processor's part with the end screen on: nothing credited, the tally pays.
    void StopForTally(int coinCount, int gemCount, float air, int runMultiplier) {
        // The reward is thrown first, then the state changes, then the stop is announced. Tests
        // rely on this order: by the time the function returns, the reward is already recorded in
        // the ledger, or credited when there is no tally.
        auto info = std::make_shared<GameOverRewards>();
        info->CoinsCount = coinCount;
        info->GemsCount = gemCount;
        info->AirTimeReward = air;
        info->RunMultiplier = runMultiplier;
        game.thrown(info);
        game.SetState(GameState::GameOver, false);
        game.stopped(false, {0, 0, 100}, {0, 0, 1});
    }
    // A missing object gives a marker with its path instead of a null access, so a failed
    // comparison names what was not found. An object that exists must carry a Text component, as
    // that result is not checked.
    std::string Text(const char* path) {
        auto* o = Find(path);
        return o ? o->GetComponent<Engine::Text>()->GetText() : std::string("<missing ") + path + ">";
    }
    // The tally object has to exist in the screen tree; neither lookup is checked for null.
    VictoryTallyView& View() { return *Find(Tally)->GetComponent<VictoryTallyView>(); }

    static constexpr const char* Tally = "UI/Safe/Screens/GameOver/VictoryTally";
    Engine::TaskScheduler& scheduler;
    Offers offers;
    InstantVideos videos;
    // Keeps pointers to videos, coins and gems, so videos must stay declared above it. With the
    // default config the factor is 3: a base of 100 coins gains 200 more.
    TripleItProvider provider{nullptr, &videos, TripleItConfig{}, &coins, &gems};
};

// The run is 100 coins and 10 gems at x2 with 20 coins of air time. The triple adds 200 coins and
// 20 gems, the multiplier 100 and 10, the air 20, which makes 420 coins and 40 gems on top of the
// balances.
TEST_F(TallyScreens, AStopWithTheTripleTalliesIntoTheBarAndRestarts) {
    game.Launch();
    StopForTally(100, 10, 20, 2);
    EXPECT_TRUE(RunRewardLedger::Load()) << "the run's reward waits before anything plays";
    Step(1.5);
    ASSERT_TRUE(Shown(Tally));
    EXPECT_FALSE(Shown("UI/Safe/Screens/GameOver/Score")) << "the tally takes the score window's place";
    // Energy and air only: the triple gets its card after its video has paid.
    ASSERT_EQ(View().Cards().size(), 2u);
    EXPECT_EQ(View().Cards()[0]->BonusId(), "energy");
    auto offer = Screenshot("screen-tally-offer.png");
    EXPECT_EQ(coins.Value(), 250) << "nothing granted on the offer";
    EXPECT_EQ(offers.sent, std::vector<std::string>{"level rvTripleCOINS coins"});

    ASSERT_TRUE(driver.Click(std::string(Tally) + "/Panel/TripleSlot/Triple"));
    EXPECT_EQ(videos.shown, 1);
    Step(1.4); // the slam, then the tally starts and grants
    ASSERT_EQ(View().Cards().size(), 3u);
    EXPECT_EQ(View().Cards()[0]->BonusId(), "triple");
    // The whole sum is granted as the tally starts, long before the count on the panel reaches it,
    // and the ledger record is gone by then, so the same run cannot be paid again.
    EXPECT_EQ(coins.Value(), 250 + 100 + 200 + 100 + 20);
    EXPECT_EQ(gems.Value(), 12 + 10 + 10 + 20) << "the triple multiplies the gems as well";
    EXPECT_FALSE(RunRewardLedger::Load());
    EXPECT_EQ(Text("UI/Safe/Currencies/Coins/Value"), "250") << "the bar waits for the flight";
    Step(1.9); // the triple card is lifted, its chip lands and its count-up runs
    auto counting = Screenshot("screen-tally-count.png");
    EXPECT_EQ(Text((std::string(Tally) + "/Panel/Title").c_str()), "TOTAL");
    // The triple step counts from the base of 100 up to 100 + 200 = 300. Both bounds below are
    // strict, so the value must be caught in motion and not at either end.
    const int midCount = std::stoi(
        Text((std::string(Tally) + "/Panel/RewardBackground/RewardContent/RewardPanel/CoinBox/Value").c_str()));
    EXPECT_GT(midCount, 100);
    EXPECT_LT(midCount, 300);
    Step(0.8); // the tickets card is lifted

    EXPECT_TRUE(Shown((std::string(Tally) + "/Panel/SkipHint").c_str()));
    EXPECT_TRUE(View().Cards()[0]->Done());
    ASSERT_TRUE(View().Cards()[1]->Lifted());
    driver.Click(Engine::Vector2(20, 700)); // a tap outside the panel hurries the step
    Step(0.05);
    EXPECT_TRUE(View().Cards()[1]->Done()) << "the tapped step jumps to its end";
    // 100 + 200 + 100: base, triple and multiplier. The 20 for air time is still to come, which
    // shows that the tap finished one step and not the whole tally.
    EXPECT_EQ(Text((std::string(Tally) + "/Panel/RewardBackground/RewardContent/RewardPanel/CoinBox/Value").c_str()), "400");
    // Long enough for the air step, the flight into the bar, the close and the restart that
    // follows it.
    Step(6);
    EXPECT_EQ(Text((std::string(Tally) + "/Panel/RewardBackground/RewardContent/RewardPanel/CoinBox/Value").c_str()), "420");
    EXPECT_EQ(Text("UI/Safe/Currencies/Coins/Value"), "670");
    EXPECT_EQ(coins.ShownValue(), coins.Value());
    EXPECT_FALSE(game.restarts.empty()) << "the tally's close leads to the restart";
    EXPECT_EQ(coins.Value(), 670) << "granted once";
}

// What a cut-short tally pays is earned as a finished one is: analytics and the tasks hear it.
TEST_F(TallyScreens, ARestartDuringTheOfferStillPaysTheRunAndTellsWhatItPaid) {
    std::vector<std::string> earned;
    auto heard = EventBus<CurrencyTransactionEvent>::Register(this, [&earned](const CurrencyTransactionEvent& e) {
        // Spending passes through the same event, so the filter keeps the list to what was earned.
        if (e.transactionType == TransactionType::earn)
            earned.push_back(e.currency->ID() + " " + std::to_string(e.transactionAmount) + " " + e.transactionReason);
    });
    game.Launch();
    StopForTally(80, 4, 0, 1);
    Step(0.5);
    // Raised half a second in, while the tally still waits on its offer and has granted nothing.
    EventBus<RestartEvent>::Raise(RestartEvent());
    Step(0.5);
    EXPECT_EQ(coins.Value(), 250 + 80);
    EXPECT_EQ(gems.Value(), 12 + 4);
    EXPECT_FALSE(RunRewardLedger::Load());
    EXPECT_FALSE(Shown(Tally));
    // One event per currency, coins before gems. The comparison is on the whole list, so an extra
    // or split payment fails as well.
    EXPECT_EQ(earned, (std::vector<std::string>{coins.ID() + " 80 game_over", gems.ID() + " 4 game_over"}));

    // A tally that a closed game cut short pays at the next start, and says so too.
    earned.clear();
    // Writes the record a closed game would have left. Constructing the window again then finds it
    // and pays it at once, with no frame stepped in between.
    ASSERT_TRUE(RunRewardLedger::Store({coins.ID(), 30, 2}));
    screens.tallyWindow->Construct(nullptr, provider, lookup, nullptr, nullptr, nullptr);
    EXPECT_EQ(coins.Value(), 250 + 80 + 30);
    EXPECT_EQ(earned, (std::vector<std::string>{coins.ID() + " 30 game_over", gems.ID() + " 2 game_over"}));
}

// The run is 60 coins and 3 gems at x3 with 15 coins of air time: 60 + 120 + 15 = 195 coins and 3
// + 6 = 9 gems.
TEST_F(TallyScreens, WithoutAVideoContinueTalliesTheBaseAndBonuses) {
    videos.ready = false;
    game.Launch();
    StopForTally(60, 3, 15, 3);
    Step(1.5);
    EXPECT_FALSE(Shown(std::string(std::string(Tally) + "/Panel/TripleSlot/Triple").c_str()));
    EXPECT_TRUE(offers.sent.empty()) << "no video, no offer";
    ASSERT_TRUE(driver.Click(std::string(Tally) + "/Panel/Continue"));
    // Checked right after the click, before any step: Continue grants at the start of the tally,
    // so closing the game during the animation loses nothing.
    EXPECT_EQ(coins.Value(), 250 + 60 * 3 + 15);
    EXPECT_EQ(gems.Value(), 12 + 3 * 3);
    Step(8);
    EXPECT_FALSE(game.restarts.empty());
}

TEST_F(TallyScreens, AnAdditionalMultiplierShowsTheBonusTripleButtonAndTriplesTheGems) {
    // The config takes a function that returns the additional multiplier. The factor becomes 3 x 2
    // = 6, which the button shows as x6 beside its x2 bonus.
    TripleItProvider bonus{nullptr, &videos, TripleItConfig([] { return 2; }), &coins, &gems};
    // The fixture has already constructed the window with the plain provider; this second call
    // puts the one with the bonus in its place.
    screens.tallyWindow->Construct(nullptr, bonus, lookup, nullptr, nullptr, nullptr);
    game.Launch();
    // Multiplier 1 and no air time leave the triple as the single bonus, so the totals below are
    // exactly six times the base.
    StopForTally(100, 10, 0, 1);
    Step(1.5);
    const std::string slot = std::string(Tally) + "/Panel/TripleSlot/";
    EXPECT_FALSE(Shown((slot + "Triple").c_str()));
    ASSERT_TRUE(Shown((slot + "TripleBonus").c_str()));
    EXPECT_EQ(Text((slot + "TripleBonus/Bonus").c_str()), "x2");
    EXPECT_EQ(Text((slot + "TripleBonus/Total").c_str()), "x6");
    ASSERT_TRUE(driver.Click(slot + "TripleBonus"));
    Step(2);
    EXPECT_EQ(coins.Value(), 250 + 100 * 6);
    EXPECT_EQ(gems.Value(), 12 + 10 * 6);
    EXPECT_FALSE(View().IsTripleButtonVisible());
}

TEST_F(TallyScreens, WithoutTheTallyTheScoreWindowCreditsTheRunOnce) {
    // Without a tally window the level end falls back to the score window, which then has to
    // credit the run itself.
    screens.gameOver->SetTallyWindow(nullptr);
    videos.ready = false;
    game.Launch();
    StopForTally(60, 3, 15, 3);
    EXPECT_EQ(coins.Value(), 250 + 60 * 3 + 15) << "credited when the run is thrown";
    EXPECT_EQ(gems.Value(), 12 + 3 * 3);
    // The first call finds a level end to continue and returns true; the second finds none left.
    // Neither call may change the balances checked further down.
    EXPECT_TRUE(screens.gameOver->ContinueLevelEnd()) << "so the autoplay credits nothing more";
    EXPECT_FALSE(screens.gameOver->ContinueLevelEnd());
    Step(3);
    ASSERT_TRUE(Shown("UI/Safe/Screens/GameOver/Score"));
    ASSERT_TRUE(driver.Click("UI/Safe/Screens/GameOver/Score/Continue"));
    Step(2);
    EXPECT_EQ(coins.Value(), 250 + 60 * 3 + 15) << "collecting adds nothing";
    EXPECT_EQ(gems.Value(), 12 + 3 * 3);
    EXPECT_EQ(coins.ShownValue(), coins.Value());

    multiplier.endScreen = false; // the run processor credits then, so the window must not
    // Nothing in this fixture plays the run processor, so the balance has to stay exactly as it
    // was.
    const int before = coins.Value();
    game.Launch();
    StopForTally(60, 3, 0, 1);
    EXPECT_EQ(coins.Value(), before);
    EXPECT_FALSE(screens.gameOver->ContinueLevelEnd());
}

// The ticket multiplier's level-end window, opened as a flow would open it: the run is credited.
class TicketMultiplierWindow : public TallyScreens {
protected:
    // The window is constructed without flights here; the test that needs them constructs it
    // again. Events are kept as reason then amount, whatever their type, so an unexpected one
    // shows up in the comparison.
    TicketMultiplierWindow() {
        window().Construct(nullptr, provider, lookup, nullptr, &offers);
        heard = EventBus<CurrencyTransactionEvent>::Register(this, [this](const CurrencyTransactionEvent& e) {
            earned.push_back(e.transactionReason + " " + std::to_string(e.transactionAmount));
        });
        collected = window().OnCoinsCollected.Add([this] { ++collections; });
    }
    TicketMultiplierGameOverWindow& window() { return *screens.ticketMultiplierWindow; }
    // Credits the currencies before the window hears of the run, because the window presents an
    // amount that is already in the balance. With 100 coins at x3 and 12.5 of air time that is 300
    // + 12 = 312.
    void Open(int coinCount, int gemCount, float air, int runMultiplier) {
        GameOverRewards info;
        info.CoinsCount = coinCount;
        info.GemsCount = gemCount;
        info.AirTimeReward = air;
        info.RunMultiplier = runMultiplier;
        // In the default rounding mode nearbyint takes ties to the even number, so 12.5 becomes
        // 12, the same figure the window shows for the air bonus. The flag credits silently: the
        // shown value stays behind until the rewards are collected.
        coins.AddValue(coinCount * runMultiplier + static_cast<int>(std::nearbyint(air)), true);
        gems.AddValue(gemCount * runMultiplier, true);
        game.SetState(GameState::GameOver, false);
        window().OnCoinsThrow(info);
    }
    static constexpr const char* Root = "UI/Safe/Screens/GameOver/TicketMultiplier";
    std::string At(const char* child) { return std::string(Root) + "/" + child; }
    std::vector<std::string> earned;
    int collections = 0;
    Engine::Connection heard, collected;
};

// The row shows what the multiplier adds, not the product: 100 coins at x3 give +200, and the
// total is 100 + 200 + 12 = 312.
TEST_F(TicketMultiplierWindow, TheMultipliersRowCountsAndContinuePlaysTheTotals) {
    videos.ready = false;
    Open(100, 4, 12.5f, 3);
    Step(1.2);
    EXPECT_TRUE(Shown(At("Summary/Bonus/Energy").c_str()));
    EXPECT_EQ(Text(At("Summary/Bonus/Energy/Multiplier").c_str()), "x3");
    // The text starts with a plus sign, which is cut off before parsing.
    EXPECT_LT(std::stoi(Text(At("Summary/Bonus/Energy/Lines/Coins/Value").c_str()).substr(1)), 200) << "still counting";
    Step(1.2);
    Screenshot("screen-ticket-multiplier.png");
    EXPECT_EQ(Text(At("Summary/Bonus/Energy/Lines/Coins/Value").c_str()), "+200");
    EXPECT_EQ(Text(At("Summary/Bonus/AirBonus/Value").c_str()), "+12");
    EXPECT_FALSE(Shown(At("Triple").c_str()));
    ASSERT_TRUE(driver.Click(At("Continue")));
    // The balance was credited silently in Open; the events are raised on Continue, split by
    // cause. Coins come first with base, air and multiplier, then gems with 4 and 8, together 4 x
    // 3.
    EXPECT_EQ(earned, (std::vector<std::string>{"game_over 100", "game_over 12", "game_over_ticket_multiplier 200", "game_over 4",
                                                "game_over_ticket_multiplier 8"}));
    EXPECT_TRUE(Shown(At("Total").c_str())) << "with bonuses the totals play";
    EXPECT_FALSE(Shown(At("Summary").c_str()));
    Step(0.25);
    Screenshot("screen-ticket-multiplier-total.png");
    Step(1);
    EXPECT_EQ(Text(At("Total/Coins/Value").c_str()), "312");
    EXPECT_EQ(collections, 1);
    EXPECT_EQ(coins.ShownValue(), coins.Value());
    EXPECT_EQ(coins.Value(), 250 + 300 + 12) << "the window itself credits nothing";
    window().CollectCoins();
    EXPECT_EQ(collections, 1) << "a second collection does nothing";
}

// Open has credited 60 coins and 5 gems. The video adds twice that, 120 coins and 10 gems, and the
// two halves come from different places: the provider credits the coins and the window the gems.
TEST_F(TicketMultiplierWindow, ATripleWithoutAnAdditionalMultiplierCreditsTheGemsItself) {
    Open(60, 5, 0, 1);
    EXPECT_FALSE(Shown(At("Summary/Bonus").c_str())) << "no air time, no multiplier";
    EXPECT_EQ(offers.sent, std::vector<std::string>{"level rvTripleCOINS coins"});
    ASSERT_TRUE(driver.Click(At("Triple")));
    EXPECT_EQ(coins.Value(), 250 + 60 * 3) << "the provider's extra coins";
    EXPECT_EQ(gems.Value(), 12 + 5 * 3) << "the window's extra gems";
    // The stored run is updated too, so the row counts up to 180 and the later collection works
    // with the tripled amount.
    EXPECT_EQ(window().Info().CoinsCount, 180);
    Step(2.5);
    EXPECT_EQ(Text(At("Summary/Coins/Value").c_str()), "180");
    ASSERT_TRUE(driver.Click(At("Continue")));
    // A tripled run is reported as one coin event with its own reason, not as a base and an extra.
    EXPECT_EQ(earned, (std::vector<std::string>{"game_over_rewarded_video 180", "game_over 15"}));
    EXPECT_EQ(collections, 1) << "without bonuses the rewards go straight to the bar";
    EXPECT_EQ(gems.ShownValue(), gems.Value());
}

// Lands every icon at once, counting what it was asked to fly.
class InstantFlights final : public IVictoryTallyFlights {
public:
    // Keeps the address of the currency so that a test can compare it with its own object. The
    // body never waits, and landed gets the number of the icon counted from 1 up to and including
    // dots.
    Engine::Task<void> LaunchFlight(Currency& currency, const Engine::RectTransform* from, int dots, float, float,
                                    std::function<void(int)> landed, Engine::CancellationToken) override {
        launches.push_back({&currency, from, dots});
        for (int k = 1; k <= dots; ++k) landed(k);
        co_return;
    }
    struct Launch {
        Currency* currency;
        const Engine::RectTransform* from;
        int dots;
    };
    std::vector<Launch> launches;
};

// With multiplier 1 and no air time there are no totals to play, so Continue sends the coins and
// gems directly from the summary rows.
TEST_F(TicketMultiplierWindow, WithoutBonusesTheRewardsFlyFromTheirRowsIntoTheBar) {
    InstantFlights flights;
    window().Construct(nullptr, provider, lookup, nullptr, &offers, &flights);
    // The flights need a bar icon to aim at, so the test makes sure of one before it expects two
    // launches.
    ASSERT_NE(coins.IconRectTransform(), nullptr);
    int coinsLanded = 0, gemsLanded = 0;
    // Sums the share each icon brings. The shares may differ from icon to icon, but together they
    // must make 60 coins and 5 gems.
    auto c = coins.IconLanded.Add([&](int amount) { coinsLanded += amount; });
    auto g = gems.IconLanded.Add([&](int amount) { gemsLanded += amount; });
    videos.ready = false;
    Open(60, 5, 0, 1);
    Step(1.2);
    ASSERT_TRUE(driver.Click(At("Continue")));
    // No frame is stepped after the click, because these flights land at once.
    ASSERT_EQ(flights.launches.size(), 2u);
    EXPECT_EQ(flights.launches[0].currency, &coins);
    EXPECT_EQ(flights.launches[0].from, Find(At("Summary/Coins").c_str())->GetComponent<Engine::RectTransform>());
    EXPECT_EQ(flights.launches[0].dots, coins.GetCountToSpawn(60));
    EXPECT_EQ(flights.launches[1].currency, &gems);
    EXPECT_EQ(coinsLanded, 60) << "the bar rises by the whole amount, icon by icon";
    EXPECT_EQ(gemsLanded, 5);
    EXPECT_EQ(collections, 1);
    EXPECT_EQ(coins.ShownValue(), coins.Value());
}

TEST(NextSledPreview, TheKeyWrapsOverALoopedLevelList) {
    // (level index, sleds) → the sled the next level selects, always 0 … n − 1.
    const struct {
        // The key is (level + 1) modulo the number of sleds, kept non-negative: level 10 of 4
        // gives 11 mod 4 = 3, and level -3 gives -2, which wraps to 2 where the plain C++
        // remainder would stay negative. With no sleds the answer is -1.
        int level, sleds, key;
    } cases[] = {{0, 4, 1}, {2, 4, 3}, {3, 4, 0},  {7, 4, 0},  {10, 4, 3},
                 {0, 1, 0}, {5, 1, 0}, {-1, 4, 0}, {-3, 4, 2}, {2, 0, -1}};
    for (const auto& c : cases) EXPECT_EQ(GameOverUI::NextSledKey(c.level, c.sleds), c.key) << c.level << " of " << c.sleds;
}

} // namespace
