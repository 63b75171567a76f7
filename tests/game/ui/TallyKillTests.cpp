// A tally killed at random moments (offer, video, slam, count-ups, final) never loses a run's
// reward and never grants it twice: what the player holds plus what waits is what the runs earned.
#include "engine/async/TaskScheduler.h"
#include "engine/core/Runtime.h"
#include "engine/storage/KeyValueStore.h"
#include "game/economy/KillRound.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/ui/tally/RunRewardLedger.h"
#include "game/ui/tally/VictoryTallyPresenter.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace Frostmere;
using namespace Frostmere::Runtime::UI::GameOver;

namespace {

// The totals earned are kept in the same store as the reward and the wallet. They survive the kill
// and can be written in one transaction with the reward.
constexpr const char* EarnedCoinsKey = "kill_earned_coins";
constexpr const char* EarnedGemsKey = "kill_earned_gems";

// The screen is not what is tested here: every view call does nothing.
struct SilentView final : IVictoryTallyView {
    void ResetToOffer(Currency*, Currency*, const VictoryTallyInput&, const VictoryTallyOffer&) override {}
    void SetBonusRowVisible(bool) override {}
    IVictoryBonusCard* AddCard(const VictoryBonusConfig&, const VictoryBonusStep&, bool,
                               const std::optional<std::string>&) override {
        // There is no card, here and in CardFor, so the presenter has to run the whole tally with
        // null cards.
        return nullptr;
    }
    void RefreshBonusRow(bool) override {}
    IVictoryBonusCard* CardFor(const std::string&) override { return nullptr; }
    void PlayOpeningReveal(const VictoryTallyTimings&, std::int32_t, std::int32_t, bool, bool) override {}
    void CompleteOpening() override {}
    void HideContinueNow() override {}
    void LockTripleButton() override {}
    void RestoreOfferButtons(bool) override {}
    // Functions that return a time give back the one they received, so the presenter's schedule
    // keeps its length although nothing moves.
    float CollapseTripleButton(float d) override { return d; }
    void HideTripleNow() override {}
    bool IsTripleButtonVisible() const override { return false; }
    float FadeTripleButton(float d) override { return d; }
    void StopAnimations() override {}
    void ClearChips() override {}
    void SetSkipHintVisible(bool) override {}
    void SetTitle(const std::string&, float, float) override {}
    void SetBonusLabel(const std::string&) override {}
    // Reports that no chip was launched, so no landing will follow from the view.
    bool SpawnChip(IVictoryBonusCard*, bool, std::int32_t, float) override { return false; }
    void CompleteChips() override {}
    void SetCoinValue(std::int32_t) override {}
    void SetGemValue(std::int32_t) override {}
    void SetFinalGlow(bool) override {}
    void PopRewardPanel(float) override {}
    float PlayClose(float d, float, float) override { return d; }
    void HideContent() override {}
    void PlayImpact(const VictoryBonusConfig&, IVictoryBonusCard*, const VictoryBonusStep&, bool) override {}
    void PlayPop(const VictoryBonusConfig&) override {}
    void PlayHudLanding(bool) override {}
};

// Child and parent open the same file, which is how the parent sees what a killed child left
// behind.
void OpenStore(const std::filesystem::path& folder) {
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(folder / "prefs.db"));
}

// Starts as the game does (a leftover is granted), then plays tallies one after another: a run's
// end stores its reward with the record of what was earned, the tally grants it.
[[noreturn]] void TallyLoop(const std::filesystem::path& folder, int ackFd) {
    OpenStore(folder);
    Currency coins(Currencies::CoinsId), gems(Currencies::GemsId);
    Currencies currencies({&coins, &gems});
    // This has to come before the loop. Store replaces what is waiting, so the first run would
    // otherwise overwrite a reward left by the last kill.
    RunRewardLedger::GrantLeftover(currencies);
    Engine::Runtime runtime;
    auto& scheduler = runtime.AddSystem<Engine::TaskScheduler>(runtime);
    SilentView view;
    VictoryTallyTimings timings;
    const auto catalog = VictoryBonusCatalog::Default();
    VictoryTallyPresenter presenter(view, timings, catalog, nullptr, scheduler, [&] { return runtime.GetTime().RealSeconds(); });
    const char ready = 'r';
    // Sent after setup, before the first run. If the write fails, _exit ends the process at once
    // without running exit handlers.
    if (write(ackFd, &ready, 1) != 1) _exit(2);
    for (std::int64_t n = 1;; ++n) {
        // Varies the runs by their number: the first value goes from 10 to 99, the second from 1
        // to 5, and every third run has a factor of 2. Run 6, for example, has 16, 2 and 2.0, and
        // is also tripled.
        const VictoryTallyInput input(static_cast<int>(n % 90) + 10, static_cast<int>(n % 5) + 1, 3, n % 3 == 0 ? 2.0f : 0.0f, 7);
        const bool triple = n % 2 == 0;
        // Calculated without the triple, because this is what the player gets if no video is
        // watched.
        auto offerTotals = VictoryTallyCalculator::Calculate(input.WithTriple(0), false);
        {
            // The reward and the record of it are committed together. A kill leaves both or
            // neither; if they were written apart, one in between would break the sums that the
            // parent compares.
            LocalStorage::Transaction step;
            RunRewardLedger::Store({Currencies::CoinsId, offerTotals.TotalCoins(), offerTotals.TotalGems()});
            LocalStorage::SetInt(EarnedCoinsKey, LocalStorage::GetInt(EarnedCoinsKey, 0) + offerTotals.TotalCoins());
            LocalStorage::SetInt(EarnedGemsKey, LocalStorage::GetInt(EarnedGemsKey, 0) + offerTotals.TotalGems());
            if (!step.Commit()) _exit(3);
        }
        // The grant takes the reward from the ledger, not from the result passed in. If the kill
        // comes before it, the reward still waits there for the next start.
        auto outcome = presenter.Show(input, VictoryTallyOffer(true, false, {}, 1), &coins, &gems,
                                      [&](const VictoryTallyResult&) { RunRewardLedger::Grant(coins, gems); });
        for (int frame = 0; !outcome.IsCompleted(); ++frame) {
            if (frame == 3) {
                if (triple) {
                    // The video paid: what waits is raised to the tripled totals with the record.
                    presenter.BeginAd();
                    auto tripled = VictoryTallyCalculator::Calculate(input, false);
                    LocalStorage::Transaction step;
                    RunRewardLedger::Store({Currencies::CoinsId, tripled.TotalCoins(), tripled.TotalGems()});
                    // The offer was already recorded, so only the difference is added. If the
                    // offer is 20 and the tripled total 60, the record grows by 40 while the
                    // waiting reward is replaced by 60.
                    LocalStorage::SetInt(EarnedCoinsKey, LocalStorage::GetInt(EarnedCoinsKey, 0) + tripled.TotalCoins() -
                                                             offerTotals.TotalCoins());
                    LocalStorage::SetInt(EarnedGemsKey,
                                         LocalStorage::GetInt(EarnedGemsKey, 0) + tripled.TotalGems() - offerTotals.TotalGems());
                    if (!step.Commit()) _exit(3);
                    presenter.StartWithTriple();
                } else {
                    presenter.StartTally();
                }
            }
            // Every fifth run is skipped partway, so kills can also land after a skip.
            if (frame == 20 && n % 5 == 0) presenter.Skip();
            runtime.Frame(1.0 / 10);
            // Reports the run after each frame. Runs count from 1, so a last step of 0 means that
            // the child died before finishing a frame.
            if (write(ackFd, &n, sizeof n) != sizeof n) _exit(2);
        }
    }
}

} // namespace

TEST(TallyKillTest, EveryRunRewardIsGrantedExactlyOnce) {
    TestSupport::TempDir dir;
    const char* env = std::getenv("BRINDLE_KILL_ROUNDS");
    // Text that is not a number becomes 0 in atoi and is raised to one round, so the test never
    // passes without running.
    const int rounds = env ? std::max(1, std::atoi(env)) : 320;
    // A fixed seed gives the same random draws in each execution of the test.
    std::mt19937 random(2028);
    int progressed = 0, leftovers = 0;
    for (int round = 1; round <= rounds; ++round) {
        // The folder is shared by all rounds, so each child carries on from what the one before it
        // left, and an error in any round stays in the sums.
        const auto killed = EconomyTest::KillRound(random, 40, 2000, [&](int ackFd) { TallyLoop(dir.Path(), ackFd); });
        ASSERT_TRUE(killed.killed) << "the tally ended by itself in round " << round;
        if (killed.lastStep > 0) ++progressed;

        // Opened once the child is gone and closed at the end of the round, before the next child
        // opens the same file.
        OpenStore(dir.Path());
        Currency coins(Currencies::CoinsId), gems(Currencies::GemsId);
        const auto waiting = RunRewardLedger::Load();
        if (waiting) ++leftovers;
        const int waitingCoins = waiting ? waiting->Coins : 0, waitingGems = waiting ? waiting->Gems : 0;
        // If the wallet holds 500 and 60 are waiting, 560 must have been earned. A lost reward
        // makes the left side smaller, a double grant makes it larger.
        ASSERT_EQ(coins.Value() + waitingCoins, LocalStorage::GetInt(EarnedCoinsKey, 0)) << "round " << round;
        ASSERT_EQ(gems.Value() + waitingGems, LocalStorage::GetInt(EarnedGemsKey, 0)) << "round " << round;
        LocalStorage::SetStore(nullptr);
    }
    // More than half of the kills must come after a first frame; otherwise the rounds would mostly
    // test the start and say little about the tally.
    EXPECT_GT(progressed, rounds / 2);
    EXPECT_GT(leftovers, 0); // some kills did land inside a tally
}
