// The tally's arithmetic, its pending reward and the presenter's phases, commands and grant.
#include "engine/async/TaskScheduler.h"
#include "engine/core/Runtime.h"
#include "engine/storage/KeyValueStore.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/ui/tally/RunRewardLedger.h"
#include "game/ui/tally/VictoryTally.h"
#include "game/ui/tally/VictoryTallyPresenter.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

using namespace Frostmere;
using namespace Frostmere::Runtime::UI::GameOver;

namespace {

// Keeps the order of the steps, so comparing the list checks their sequence as well as their
// presence.
std::vector<std::string> Ids(const VictoryTallyResult& r) {
    std::vector<std::string> ids;
    for (const auto& s : r.Steps()) ids.push_back(s.BonusId);
    return ids;
}

} // namespace

// Each bonus is base x (factor - 1), taken from the base and not from the running total: 100 + 100
// x 2 + 100 x 3 + 25 = 625. Compounding would give 100 x 3 x 4 + 25 = 1225. Gems follow the same
// rule without air: 10 + 20 + 30 = 60.
TEST(VictoryTallyCalculatorTest, TheWorkedExampleAddsBonusesWithoutCompounding) {
    const auto r = VictoryTallyCalculator::Calculate(VictoryTallyInput(100, 10, 3, 4, 25), false);
    ASSERT_EQ(r.Steps().size(), 3u);
    EXPECT_EQ(r.Steps()[0], (VictoryBonusStep{"triple", 200, 20, 3}));
    EXPECT_EQ(r.Steps()[1], (VictoryBonusStep{"energy", 300, 30, 4}));
    // Air time is a flat amount: it adds coins alone and carries factor 0, which is what marks a
    // step as flat.
    EXPECT_EQ(r.Steps()[2], (VictoryBonusStep{"air", 25, 0, 0}));
    EXPECT_TRUE(r.Steps()[2].IsFlat());
    EXPECT_EQ(r.TotalCoins(), 625);
    EXPECT_EQ(r.TotalGems(), 60);
    // The triple multiplies the gems whatever the additional end-level multiplier (x3 with 1, x6 with 2).
    const auto six = VictoryTallyCalculator::Calculate(VictoryTallyInput(100, 10, 6, 0, 0), false);
    EXPECT_EQ(six.Steps()[0], (VictoryBonusStep{"triple", 500, 50, 6}));
    // The flag changes the id under which the same triple is listed, so that it can have a card of
    // its own.
    EXPECT_EQ(Ids(VictoryTallyCalculator::Calculate(VictoryTallyInput(100, 10, 3, 0, 0), true)),
              std::vector<std::string>{"triple_auto"});
}

// Whether a step appears depends on its factor, not on what it brings: 1.0001 is enough, and a
// base of 0 still gets its triple step with a delta of 0. Factors of 1, 0 or below give no step,
// and negative amounts count as 0.
TEST(VictoryTallyCalculatorTest, StepsAppearOnlyForFactorsAboveOneAndPositiveAir) {
    struct Case {
        VictoryTallyInput input;
        std::vector<std::string> ids;
    } cases[] = {
        {VictoryTallyInput(100, 10, 1, 1, 0), {}},
        {VictoryTallyInput(100, 10, 0, -2, 0), {}},
        {VictoryTallyInput(100, 10, 1.0001f, 0, 0), {"triple"}},
        {VictoryTallyInput(0, 0, 3, 0, 0), {"triple"}},
        {VictoryTallyInput(-5, -5, 0, 2, -9), {"energy"}},
        {VictoryTallyInput(10, 1, 0, 0, 7), {"air"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Ids(VictoryTallyCalculator::Calculate(c.input, false)), c.ids);
    const auto zero = VictoryTallyCalculator::Calculate(VictoryTallyInput(0, 0, 3, 0, 0), false);
    EXPECT_EQ(zero.Steps()[0].CoinDelta, 0);
    EXPECT_EQ(VictoryTallyInput(-5, -1, 0, 0, -3).BaseCoins, 0);
}

TEST(VictoryTallyCalculatorTest, DeltasRoundAwayFromZeroAndSaturate) {
    // 5 x 0.5 = 2.5 becomes 3, 1.5 becomes 2 and 0.5 becomes 1. Rounding ties to even would give
    // 2, 2 and 0.
    EXPECT_EQ(VictoryTallyCalculator::BonusDelta(5, 1.5f), 3);
    EXPECT_EQ(VictoryTallyCalculator::BonusDelta(3, 1.5f), 2);
    EXPECT_EQ(VictoryTallyCalculator::BonusDelta(1, 1.5f), 1);
    // An overflowing bonus stays at the largest amount instead of turning negative.
    const auto max = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(VictoryTallyCalculator::BonusDelta(max, 3), max);
    EXPECT_EQ(VictoryTallyCalculator::BonusDelta(10, std::numeric_limits<float>::infinity()), max);
    // Here the single steps are already at the limit, so adding them up has to saturate too.
    const auto big = VictoryTallyCalculator::Calculate(VictoryTallyInput(max, max, 3, 4, max), false);
    EXPECT_EQ(big.TotalCoins(), max);
    EXPECT_EQ(big.TotalGems(), max);
}

TEST(VictoryTallyCalculatorTest, MultiplierTextHasTwoDecimalsAtMostTiesToEven) {
    // 1.125 is exact in binary and so a true tie between 1.12 and 1.13, which goes to the even
    // digit. Trailing zeros are dropped, so 3 has no decimal point.
    const std::map<float, std::string> cases{{3.0f, "3"}, {1.5f, "1.5"}, {1.125f, "1.12"}, {2.25f, "2.25"},
                                             {0.0f, "0"}, {10.0f, "10"}, {1.1f, "1.1"},    {-1.5f, "-1.5"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(VictoryFormat::Multiplier(value), text) << value;
}

TEST(VictoryTallyCalculatorTest, TheCatalogueIndexesLaterEntriesOverEarlierOnes) {
    VictoryBonusConfig a, b, blank;
    a._id = b._id = "air";
    a._displayName = "first";
    b._displayName = "second";
    // Two entries share an id and the one between them has none. The later of the two is found,
    // and the blank one cannot be reached through an empty id.
    VictoryBonusCatalog catalog({a, blank, b});
    const VictoryBonusConfig* found = nullptr;
    ASSERT_TRUE(catalog.TryGet("air", found));
    EXPECT_EQ(found->DisplayName(), "second");
    EXPECT_FALSE(catalog.TryGet("", found));
    EXPECT_FALSE(catalog.TryGet("energy", found));
    // Setting the list again rebuilds the index: "air" leads to the new entry and not to the one
    // it found before.
    catalog.SetBonuses({a});
    ASSERT_TRUE(catalog.TryGet("air", found));
    EXPECT_EQ(found->DisplayName(), "first");
}

// A missing additional multiplier arrives as 0 and must not wipe out the triple it is applied to.
TEST(VictoryTallyCalculatorTest, TheOfferKeepsAMultiplierOfAtLeastOne) {
    EXPECT_EQ(VictoryTallyOffer(true, false, {}, 0).TripleBonusMultiplier, 1);
    EXPECT_EQ(VictoryTallyOffer(true, false, {}, 1).TripleBonusMultiplier, 1);
    EXPECT_EQ(VictoryTallyOffer(true, false, {}, 2).TripleBonusMultiplier, 2);
}

// The storage is shared by the whole process, so each test gets a fresh database and detaches it
// in the destructor, before the temporary folder is removed.
class RunRewardLedgerTest : public ::testing::Test {
protected:
    RunRewardLedgerTest() { LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(dir.Path() / "prefs.db")); }
    ~RunRewardLedgerTest() override { LocalStorage::SetStore(nullptr); }
    TestSupport::TempDir dir;
};

// Granting returns the reward and removes the record in one go, so the second call finds nothing
// and the balance stays at 120.
TEST_F(RunRewardLedgerTest, AStoredRewardIsGrantedOnceSilently) {
    Currency coins(Currencies::CoinsId), gems(Currencies::GemsId);
    ASSERT_TRUE(RunRewardLedger::Store({Currencies::CoinsId, 120, 7}));
    const auto granted = RunRewardLedger::Grant(coins, gems);
    ASSERT_TRUE(granted);
    EXPECT_EQ(coins.Value(), 120);
    EXPECT_EQ(gems.Value(), 7);
    EXPECT_EQ(coins.ShownValue(), 0); // announced later by the screen
    EXPECT_FALSE(RunRewardLedger::Grant(coins, gems));
    EXPECT_EQ(coins.Value(), 120);
}

TEST_F(RunRewardLedgerTest, ALeftoverGoesToItsOwnCurrencyAndBadRecordsAreDropped) {
    Currency coins(Currencies::CoinsId), gems(Currencies::GemsId), income("_income");
    Currencies currencies({&coins, &gems, &income});
    // The record names the currency for its coins; the gems go to the gem currency in any case.
    RunRewardLedger::Store({"_income", 40, 2});
    ASSERT_TRUE(RunRewardLedger::GrantLeftover(currencies));
    EXPECT_EQ(income.Value(), 40);
    EXPECT_EQ(gems.Value(), 2);
    // A currency that no longer exists must not cost the player the reward, so its coins fall back
    // to the ordinary coins.
    RunRewardLedger::Store({"_gone", 5, 0});
    RunRewardLedger::GrantLeftover(currencies);
    EXPECT_EQ(coins.Value(), 5);

    // In turn: no text, an array instead of an object, a currency that is not a string, a negative
    // amount, one beyond 32 bits and a fraction.
    for (const char* bad :
         {"", "[]", "{\"currency\":1,\"coins\":1,\"gems\":1}", "{\"currency\":\"_coins\",\"coins\":-1,\"gems\":0}",
          "{\"currency\":\"_coins\",\"coins\":99999999999,\"gems\":0}", "{\"currency\":\"_coins\",\"coins\":1.5,\"gems\":0}"}) {
        EXPECT_FALSE(RunRewardLedger::Parse(bad)) << bad;
        // Written straight to storage, since Store takes a typed record and could not produce
        // these texts. A bad record pays nothing and is removed too, so it is not met again at the
        // next start.
        LocalStorage::SetString(RunRewardLedger::KEY, bad);
        EXPECT_FALSE(RunRewardLedger::GrantLeftover(currencies)) << bad;
        EXPECT_FALSE(LocalStorage::HasKey(RunRewardLedger::KEY));
    }
    // Writing and reading back must give an equal record.
    EXPECT_EQ(RunRewardLedger::Parse(RunRewardLedger::ToJson({"_coins", 3, 4})), (PendingRunReward{"_coins", 3, 4}));
}

// ---- presenter ----

namespace {

// Records what the presenter asks of a card instead of drawing it. The label and inFront are set
// by the view that creates the card, and a timer of -1 means none was shown.
struct FakeCard final : IVictoryBonusCard {
    explicit FakeCard(std::string bonusId, VictoryRevealStyle reveal) : id(std::move(bonusId)), style(reveal) {}
    const std::string& BonusId() const override { return id; }
    VictoryRevealStyle RevealStyle() const override { return style; }
    void PlayReveal(float, float, float) override { ++reveals; }
    void PlaySlam(float, float) override { ++slams; }
    void CompleteAnimations() override { ++completed; }
    void ShowTimer(std::chrono::seconds left) override { timer = left; }
    void SetLifted(bool l) override { lifted = l; }
    void MarkDone() override { done = true; }
    std::string id;
    VictoryRevealStyle style;
    std::optional<std::string> label;
    int reveals = 0, slams = 0, completed = 0;
    std::chrono::seconds timer{-1};
    bool lifted = false, done = false, inFront = false;
};

// Applies every request at once and keeps the result as plain state. Time passes in the presenter
// alone, so the tests see its waits and not those of an animation.
struct FakeView final : IVictoryTallyView {
    // Destroys the cards of the previous offer, so a pointer from AddCard is valid until the next
    // call. The counters are not cleared here; a test that shows twice resets them itself or
    // reckons with the sum.
    void ResetToOffer(Currency*, Currency*, const VictoryTallyInput& input, const VictoryTallyOffer&) override {
        cards.clear();
        coins = input.BaseCoins;
        gems = input.BaseGems;
        continueVisible = true;
        tripleVisible = true;
    }
    void SetBonusRowVisible(bool v) override { rowVisible = v; }
    // The returned pointer survives later insertions, because the vector moves the owning pointers
    // and not the cards. A card in front goes to the start of the list, which lets tests check its
    // place by front().
    IVictoryBonusCard* AddCard(const VictoryBonusConfig& config, const VictoryBonusStep& step, bool inFront,
                               const std::optional<std::string>& label) override {
        auto card = std::make_unique<FakeCard>(step.BonusId, config.RevealStyle());
        card->label = label;
        card->inFront = inFront;
        auto* raw = card.get();
        if (inFront) cards.insert(cards.begin(), std::move(card));
        else cards.push_back(std::move(card));
        return raw;
    }
    void RefreshBonusRow(bool) override {}
    IVictoryBonusCard* CardFor(const std::string& id) override {
        for (auto& c : cards)
            if (c->id == id) return c.get();
        return nullptr;
    }
    // The cast holds because AddCard puts nothing but FakeCard objects into the list.
    FakeCard* Card(const std::string& id) { return static_cast<FakeCard*>(CardFor(id)); }
    void PlayOpeningReveal(const VictoryTallyTimings&, std::int32_t, std::int32_t, bool, bool) override {}
    void CompleteOpening() override {}
    void HideContinueNow() override { continueVisible = false; }
    void LockTripleButton() override { tripleLocked = true; }
    void RestoreOfferButtons(bool tripleOffered) override {
        continueVisible = true;
        tripleVisible = tripleOffered;
        tripleLocked = false;
    }
    // The button is gone at once, but the full duration is returned for the presenter to wait, so
    // a test steps by the same timing as in the game.
    float CollapseTripleButton(float d) override {
        tripleVisible = false;
        return d;
    }
    void HideTripleNow() override { tripleVisible = false; }
    bool IsTripleButtonVisible() const override { return tripleVisible; }
    float FadeTripleButton(float d) override {
        tripleVisible = false;
        return d;
    }
    void StopAnimations() override { ++stops; }
    void ClearChips() override {}
    void SetSkipHintVisible(bool v) override { skipHint = v; }
    void SetTitle(const std::string& t, float, float) override { title = t; }
    void SetBonusLabel(const std::string&) override {}
    // Counts chips by currency and reports success. A step that brings no gems should therefore
    // leave gemChips unchanged.
    bool SpawnChip(IVictoryBonusCard*, bool isGem, std::int32_t, float) override {
        ++(isGem ? gemChips : coinChips);
        return true;
    }
    void CompleteChips() override {}
    void SetCoinValue(std::int32_t v) override { coins = v; }
    void SetGemValue(std::int32_t v) override { gems = v; }
    void SetFinalGlow(bool) override {}
    void PopRewardPanel(float) override {}
    float PlayClose(float d, float, float) override { return d; }
    void HideContent() override {}
    void PlayImpact(const VictoryBonusConfig&, IVictoryBonusCard*, const VictoryBonusStep&, bool strong) override {
        ++(strong ? strongImpacts : softImpacts);
    }
    void PlayPop(const VictoryBonusConfig&) override { ++pops; }
    void PlayHudLanding(bool) override {}

    std::vector<std::unique_ptr<FakeCard>> cards;
    std::int32_t coins = 0, gems = 0;
    bool rowVisible = false, continueVisible = false, tripleVisible = false, tripleLocked = false, skipHint = false;
    std::string title;
    int stops = 0, coinChips = 0, gemChips = 0, strongImpacts = 0, softImpacts = 0, pops = 0;
};

// Runs a real presenter against the fake view. The view, timings, catalogue and scheduler are
// handed to the presenter, so they stay declared above it and outlive it.
class PresenterTest : public ::testing::Test {
protected:
    PresenterTest()
        : scheduler(runtime.AddSystem<Engine::TaskScheduler>(runtime)), catalog(VictoryBonusCatalog::Default()),
          coins(Currencies::CoinsId), gems(Currencies::GemsId),
          presenter(view, timings, catalog, nullptr, scheduler, [this] { return runtime.GetTime().RealSeconds(); }) {
        LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(dir.Path() / "prefs.db"));
        // A process-wide switch, set here so that a test which turned it on cannot affect the next
        // one.
        VictoryMotion::ReducedMotion = false;
    }
    ~PresenterTest() override {
        // Ends an open flow, then runs one frame so that cancelled tasks can finish while the view
        // and the currencies still exist.
        presenter.Cancel();
        runtime.Frame(1.0 / 60);
        LocalStorage::SetStore(nullptr);
    }
    void Step(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) runtime.Frame(1.0 / 60);
    }
    // Defaults to the worked example with a video on offer: 625 coins with the triple, 425 without
    // it. The callback credits silently, as the game does, and keeps the last result and the
    // number of calls.
    Engine::Task<VictoryTallyOutcome> Show(VictoryTallyInput input = VictoryTallyInput(100, 10, 3, 4, 25),
                                           VictoryTallyOffer offer = VictoryTallyOffer(true, false, {}, 1)) {
        return presenter.Show(input, offer, &coins, &gems, [this](const VictoryTallyResult& r) {
            ++grants;
            granted = r;
            coins.AddValue(r.TotalCoins(), true);
            gems.AddValue(r.TotalGems(), true);
        });
    }

    TestSupport::TempDir dir;
    Engine::Runtime runtime;
    Engine::TaskScheduler& scheduler;
    VictoryTallyTimings timings;
    VictoryBonusCatalog catalog;
    FakeView view;
    Currency coins, gems;
    VictoryTallyPresenter presenter;
    int grants = 0;
    VictoryTallyResult granted;
};

using Phase = VictoryTallyPhase;

} // namespace

TEST_F(PresenterTest, CommandsAreTakenOnlyInTheirPhases) {
    // Each command from each phase it may meet: the phase after it (Closed means the outcome).
    struct Case {
        const char* command;
        Phase from, to;
    } cases[] = {
        {"BeginAd", Phase::Offer, Phase::Ad},   {"BeginAd", Phase::Ad, Phase::Ad},       {"BeginAd", Phase::Tally, Phase::Tally},
        {"AbortAd", Phase::Ad, Phase::Offer},   {"AbortAd", Phase::Offer, Phase::Offer}, {"AbortAd", Phase::Slam, Phase::Slam},
        {"Triple", Phase::Offer, Phase::Slam},  {"Triple", Phase::Ad, Phase::Slam},      {"Triple", Phase::Slam, Phase::Slam},
        {"Triple", Phase::Tally, Phase::Tally}, {"Tally", Phase::Offer, Phase::Tally},   {"Tally", Phase::Ad, Phase::Ad},
        {"Tally", Phase::Slam, Phase::Slam},    {"Tally", Phase::Tally, Phase::Tally},   {"Cancel", Phase::Offer, Phase::Closed},
        {"Cancel", Phase::Ad, Phase::Closed},   {"Cancel", Phase::Slam, Phase::Closed},  {"Cancel", Phase::Tally, Phase::Closed},
    };
    for (const auto& c : cases) {
        // Showing again also ends the flow the previous row left open, so the rows do not depend
        // on each other.
        auto outcome = Show();
        // Each phase is reached from the offer by a single command and without a step, so the
        // phase changes inside the call itself.
        if (c.from == Phase::Ad) presenter.BeginAd();
        if (c.from == Phase::Slam) presenter.StartWithTriple();
        if (c.from == Phase::Tally) presenter.StartTally();
        ASSERT_EQ(presenter.CurrentPhase(), c.from) << c.command;
        const std::string command = c.command;
        if (command == "BeginAd") presenter.BeginAd();
        if (command == "AbortAd") presenter.AbortAd();
        if (command == "Triple") presenter.StartWithTriple();
        if (command == "Tally") presenter.StartTally();
        if (command == "Cancel") presenter.Cancel();
        EXPECT_EQ(presenter.CurrentPhase(), c.to) << c.command << " from " << static_cast<int>(c.from);
        if (c.to == Phase::Closed) {
            // Read without stepping a frame: Cancel settles the outcome before it returns, even
            // from the tally, where the reward has already been granted.
            EXPECT_EQ(outcome.GetResult(), VictoryTallyOutcome::Cancelled);
        }
        Step(0.05);
    }
}

TEST_F(PresenterTest, ContinueTalliesWithoutTheTripleAndGrantsOnceAtTheStart) {
    auto outcome = Show();
    // The input holds a triple factor of 3, but as long as a video is on offer that factor is left
    // out of the cards and, after Continue, out of the grant.
    EXPECT_EQ(view.cards.size(), 2u); // energy and air; the triple waits for its video
    EXPECT_TRUE(view.rowVisible);
    presenter.StartTally();
    // By the second call the phase is already Tally, so it is ignored; otherwise a double click
    // would pay twice.
    presenter.StartTally();
    EXPECT_EQ(grants, 1);
    EXPECT_EQ(granted.TotalCoins(), 100 + 300 + 25);
    Step(timings.TripleButtonFade + 0.05); // the unused triple button fades first
    EXPECT_EQ(view.title, "TOTAL");
    EXPECT_EQ(coins.Value(), 425);
    // The balance is complete, yet the bar's figure waits for the end of the tally.
    EXPECT_EQ(coins.ShownValue(), 0);
    Step(10);
    ASSERT_TRUE(outcome.IsCompleted());
    EXPECT_EQ(outcome.GetResult(), VictoryTallyOutcome::Completed);
    EXPECT_EQ(presenter.CurrentPhase(), Phase::Closed);
    EXPECT_EQ(view.coins, 425);
    EXPECT_EQ(view.gems, 40);
    EXPECT_EQ(coins.ShownValue(), 425); // no bar icon: the bar jumps to the balance
    EXPECT_EQ(grants, 1);
    EXPECT_TRUE(view.Card("energy")->done);
    // Energy and air send one coin chip each. Air brings no gems, so there is a single gem chip.
    EXPECT_EQ(view.coinChips, 2);
    EXPECT_EQ(view.gemChips, 1);
}

TEST_F(PresenterTest, TheTripleSlamsItsCardInFrontAndTalliesItFirst) {
    // The input's 6 is the whole factor, 3 x 2. The offer's 2 goes into the label alone and is not
    // multiplied in again: 100 + 500 = 600.
    auto outcome = Show(VictoryTallyInput(100, 10, 6, 0, 0), VictoryTallyOffer(true, false, {}, 2));
    presenter.BeginAd();
    EXPECT_FALSE(view.continueVisible);
    EXPECT_TRUE(view.tripleLocked);
    presenter.StartTally(); // Continue during the ad changes nothing
    EXPECT_EQ(presenter.CurrentPhase(), Phase::Ad);
    presenter.StartWithTriple();
    EXPECT_EQ(presenter.CurrentPhase(), Phase::Slam);
    // The slam is still before the grant, so a cancel at this point leaves the reward unpaid.
    EXPECT_EQ(grants, 0);
    Step(timings.TripleButtonCollapse + 0.05);
    ASSERT_FALSE(view.cards.empty());
    EXPECT_EQ(view.cards.front()->id, "triple");
    EXPECT_EQ(view.cards.front()->label, std::optional<std::string>("x2 TRIPLE"));
    Step(1.2);
    EXPECT_EQ(presenter.CurrentPhase(), Phase::Tally);
    EXPECT_EQ(grants, 1);
    EXPECT_EQ(granted.TotalCoins(), 600);
    EXPECT_EQ(granted.TotalGems(), 60);
    Step(10);
    EXPECT_EQ(outcome.GetResult(), VictoryTallyOutcome::Completed);
    EXPECT_EQ(view.coins, 600);
}

TEST_F(PresenterTest, AFailedVideoReturnsToTheOfferAndTheAutoTripleShowsItsCountdown) {
    auto first = Show();
    presenter.BeginAd();
    // A video that did not pay gives both buttons back, and the Continue that follows tallies
    // without the triple: 425.
    presenter.AbortAd();
    EXPECT_EQ(presenter.CurrentPhase(), Phase::Offer);
    EXPECT_TRUE(view.continueVisible);
    EXPECT_TRUE(view.tripleVisible);
    presenter.StartTally();
    EXPECT_EQ(granted.TotalCoins(), 425);

    // No video this time: the triple is already earned, so its card stands in the row from the
    // start with 90 seconds on it, and Continue includes it: 100 + 200 = 300.
    auto second = Show(VictoryTallyInput(100, 10, 3, 0, 0), VictoryTallyOffer(false, true, std::chrono::seconds(90), 1));
    ASSERT_FALSE(view.cards.empty());
    EXPECT_EQ(view.cards.front()->id, "triple_auto");
    EXPECT_EQ(view.cards.front()->timer, std::chrono::seconds(90));
    presenter.StartTally();
    EXPECT_EQ(granted.TotalCoins(), 300);
}

TEST_F(PresenterTest, ATapHurriesOnlyTheStepItCameIn) {
    // Factor 0 leaves the triple out, so energy is the first step and air the second.
    auto outcome = Show(VictoryTallyInput(100, 10, 0, 4, 25));
    presenter.StartTally();
    Step(timings.TripleButtonFade + timings.PauseAfterTitle + 0.1); // the energy card is lifted
    ASSERT_TRUE(view.Card("energy")->lifted);
    presenter.Skip();
    // The second tap falls into the same step. It must not be saved up for the air step, which is
    // checked below by the chip that step sends.
    presenter.Skip();
    Step(0.05);
    // 100 + 300: the count jumps to the end of the energy step and no further.
    EXPECT_EQ(view.coins, 400);
    EXPECT_EQ(view.gems, 40);
    EXPECT_TRUE(view.Card("energy")->done);
    EXPECT_EQ(view.coinChips, 0); // no chip flies after the tap
    // Covers the gap between the cards and the lift of the air card, with a little time for its
    // chip to leave.
    Step(timings.CardGap + timings.CardLiftWait + 0.2);
    EXPECT_EQ(view.coinChips, 1); // the air step plays in full
    Step(10);
    EXPECT_EQ(outcome.GetResult(), VictoryTallyOutcome::Completed);
    EXPECT_EQ(view.coins, 425);
}

TEST_F(PresenterTest, CancelBeforeTheGrantGrantsNothingAndAfterItSyncsTheBar) {
    for (Phase at : {Phase::Offer, Phase::Ad, Phase::Slam}) {
        // The counter belongs to the fixture and is set back for each phase.
        grants = 0;
        auto outcome = Show();
        if (at == Phase::Ad) presenter.BeginAd();
        if (at == Phase::Slam) presenter.StartWithTriple();
        Step(0.1);
        presenter.Cancel();
        // Waits well past the cancel, so a grant left running in the background would still be
        // seen.
        Step(2);
        EXPECT_EQ(grants, 0) << static_cast<int>(at);
        EXPECT_EQ(outcome.GetResult(), VictoryTallyOutcome::Cancelled);
    }
    auto outcome = Show();
    presenter.StartTally();
    // The tally has granted but not finished. Cancelling now keeps the reward and brings the bar
    // straight to the balance, since the flight that would have raised it is not going to come.
    Step(0.3);
    presenter.Cancel();
    Step(2);
    EXPECT_EQ(grants, 1);
    EXPECT_EQ(coins.ShownValue(), coins.Value());
    EXPECT_EQ(outcome.GetResult(), VictoryTallyOutcome::Cancelled);
    // The flow has already ended, so its outcome must not be settled a second time.
    presenter.Cancel(); // a second cancel changes nothing
    EXPECT_EQ(outcome.GetResult(), VictoryTallyOutcome::Cancelled);
}

TEST_F(PresenterTest, ASecondShowEndsTheFirstAndPauseHoldsTheFlow) {
    auto first = Show();
    // The presenter runs one flow at a time, so whoever waits on the first gets Cancelled instead
    // of waiting for ever.
    auto second = Show();
    EXPECT_EQ(first.GetResult(), VictoryTallyOutcome::Cancelled);
    presenter.StartTally();
    presenter.Pause();
    // Ten seconds are enough for a whole tally elsewhere in these tests, so an open flow here is
    // held by the pause.
    Step(10);
    EXPECT_FALSE(second.IsCompleted());
    EXPECT_EQ(presenter.CurrentPhase(), Phase::Tally);
    presenter.Resume();
    Step(10);
    EXPECT_EQ(second.GetResult(), VictoryTallyOutcome::Completed);
    // The grant came with StartTally, before the pause; resuming must not repeat it.
    EXPECT_EQ(grants, 1);
}

TEST_F(PresenterTest, ReducedMotionShowsEndStatesAndAnEmptyOfferStillTallies) {
    VictoryMotion::ReducedMotion = true;
    // No factor above 1, no air time and no triple to offer: the row stays hidden, but the base of
    // 50 coins still has to be tallied and granted.
    auto outcome = Show(VictoryTallyInput(50, 5, 0, 0, 0), VictoryTallyOffer(false, false, {}, 1));
    EXPECT_FALSE(view.rowVisible);
    EXPECT_TRUE(view.cards.empty());
    presenter.StartTally();
    Step(3);
    EXPECT_EQ(outcome.GetResult(), VictoryTallyOutcome::Completed);
    EXPECT_EQ(granted.TotalCoins(), 50);
    EXPECT_EQ(view.coinChips, 0);
    VictoryMotion::ReducedMotion = false;
}

TEST_F(PresenterTest, SlamAndZapCardsPlayTheirImpactsUnlessTheTripleCutsThemShort) {
    // An automatic triple, so there are three cards from the start, with the triple's first.
    auto first = Show(VictoryTallyInput(100, 10, 3, 4, 25), VictoryTallyOffer(false, true, {}, 1));
    // Reaches the impact of a card revealed two places after the first, so the effects of the
    // whole row have had time to play.
    Step(timings.CardRevealStart + timings.TripleSlamImpactAt + timings.CardRevealStagger * 2 + 0.1);
    EXPECT_EQ(view.strongImpacts, 1); // the auto-triple card slams
    EXPECT_EQ(view.pops, 1);          // the energy card zaps

    // A new offer leaves the view's counters alone, so they are cleared by hand before the second
    // part.
    view.strongImpacts = view.pops = 0;
    auto second = Show(VictoryTallyInput(100, 10, 3, 4, 25), VictoryTallyOffer(false, true, {}, 1));
    // Sent before the first reveal is due. The following two seconds show that the impacts are
    // dropped and not merely delayed.
    presenter.BeginAd();
    Step(2);
    EXPECT_EQ(view.strongImpacts, 0);
    EXPECT_EQ(view.pops, 0);
}

// The share is the running total after k icons, rounded: 7 over 3 icons gives 2.33, 4.67 and 7, so
// 2, 5 and 7, and the bar rises by 2, 3 and 2. Rounding the total instead of each part makes the
// last icon end exactly on the amount.
TEST(VictoryTallyFlightTest, BarSharesAddUpToTheAmount) {
    EXPECT_EQ(VictoryTallyPresenter::FlightShare(1, 7, 3), 2);
    EXPECT_EQ(VictoryTallyPresenter::FlightShare(2, 7, 3), 5);
    EXPECT_EQ(VictoryTallyPresenter::FlightShare(3, 7, 3), 7);
    EXPECT_EQ(VictoryTallyPresenter::FlightShare(0, 7, 3), 0);
}
