// The reward road as features use it: queue first, show the head, grant at the screen's report,
// then the next; every caller's callbacks once the queue has drained.
#include "game/economy/rewards/RewardGranterController.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include "RewardTestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace RewardTest;

namespace {

// Shows one request at a time, as the popup manager does; the test plays the screen's reports.
struct Screen final : IRewardScreen {
    // Every request is kept, not just the open one, so tests can look back at what was shown and
    // in what order.
    std::vector<RewardScreenRequest> shown;
    bool open = false;
    void Show(RewardScreenRequest request) override {
        EXPECT_FALSE(open) << "shown over itself";
        open = true;
        shown.push_back(std::move(request));
    }
    // Does not look at open, so a test can send the same report twice.
    void Grant() { shown.back().onGrantedAnimationFinished(); }
    void Close() {
        open = false;
        // The callback may show the next request at once, which appends to shown and can move its
        // elements. Calling a copy keeps the running function alive, and open is cleared first so
        // that the next Show does not count as an overlap.
        auto closed = shown.back().onClosed;
        closed();
    }
};

// Flights never end by themselves: each finishing callback is kept in pending until the test calls
// it with true for finished or false for not finished.
struct Flights final : IRewardFlyUpFade {
    std::vector<std::vector<RewardEntry>> played;
    std::vector<std::function<void(bool)>> pending;
    void Play(const std::vector<RewardEntry>& resolved, const FlyUpRequest&, std::function<void(bool)> onFinished) override {
        played.push_back(resolved);
        pending.push_back(std::move(onFinished));
    }
};

// The controller is declared after the road, screen and flights it refers to, so it is built last
// of them and destroyed first.
class RewardController : public ::testing::Test {
protected:
    ShellTest::TempStorage store;
    Road road;
    Screen screen;
    Flights flights;
    RewardGranterController controller{road.service, screen, flights, *road.skins};
    std::vector<std::string> calls;
    // The text is copied into the callback, so calls lists the notes in the order the controller
    // ran them.
    Callback Note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
};

TEST_F(RewardController, OneGroupIsQueuedBeforeItShowsAndGoneOnceGranted) {
    controller.GrantAndShow(Group({Entry(RewardType::Gems, 3)}), nullptr, Note("closed"), Note("granted"));
    ASSERT_EQ(screen.shown.size(), 1u);
    EXPECT_TRUE(controller.HasPendingRewards());
    // Showing a reward pays nothing; the gems arrive only with the screen's report.
    EXPECT_EQ(road.gems.Value(), 0);
    // The count leaves out the group on screen, so a lone group shows 0.
    EXPECT_EQ(screen.shown[0].remainingCount, 0);
    EXPECT_EQ(screen.shown[0].currencies, std::vector<Currency*>{&road.gems});
    screen.Grant();
    screen.Grant(); // a repeated report grants nothing more
    EXPECT_EQ(road.gems.Value(), 3);
    // Once the last group is granted the stored key is removed altogether, even before the screen
    // closes.
    EXPECT_FALSE(LocalStorage::HasKey(PendingRewardsStorage::STATE_KEY));
    EXPECT_EQ(calls, std::vector<std::string>{"granted"});
    screen.Close();
    EXPECT_EQ(calls, (std::vector<std::string>{"granted", "closed"}));
}

TEST_F(RewardController, OlderGroupsShowFirstAndTheCallbacksWaitForTheLast) {
    // These two groups are only stored; nothing shows until the next call, whose group joins
    // behind them.
    controller.SavePendingRewards({Group({Entry(RewardType::Gems, 1)}), Group({Entry(RewardType::Gems, 2)})}, nullptr);
    controller.GrantAndShow(Group({Entry(RewardType::Gems, 4)}), nullptr, Note("closed"), Note("granted"));
    ASSERT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(screen.shown[0].remainingCount, 2);
    // Running totals of 1, then 1 + 2, then 1 + 2 + 4. The granted callback comes with the third
    // grant, and the closed one only after the third close.
    for (int expected : {1, 3, 7}) {
        screen.Grant();
        EXPECT_EQ(road.gems.Value(), expected);
        EXPECT_EQ(calls.size(), expected == 7 ? 1u : 0u);
        screen.Close();
    }
    EXPECT_EQ(screen.shown.size(), 3u);
    EXPECT_EQ(screen.shown[1].rewards[0].Amount, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"granted", "closed"}));
}

// The weekly track's auto-claim: two grants in one frame must both be shown, granted and closed,
// and both callers hear of it.
TEST_F(RewardController, ASecondGrantWhileTheScreenShowsIsQueuedAndBothCallersAreCalled) {
    controller.GrantAndShow(Group({Entry(RewardType::Gems, 1)}), nullptr, Note("closed A"), Note("granted A"));
    // The screen is still open, so this group may only join the queue; a second Show here would
    // trip the screen's own check.
    controller.GrantAndShow(Group({Entry(RewardType::Diamonds, 2)}), nullptr, Note("closed B"), Note("granted B"));
    ASSERT_EQ(screen.shown.size(), 1u);
    screen.Grant();
    screen.Close();
    ASSERT_EQ(screen.shown.size(), 2u);
    EXPECT_EQ(screen.shown[1].rewards[0].Type, RewardType::Diamonds);
    screen.Grant();
    // Caller A's reward was paid earlier, but A is told only when the queue has drained, together
    // with B and in the order of the calls.
    EXPECT_EQ(calls, (std::vector<std::string>{"granted A", "granted B"}));
    screen.Close();
    EXPECT_EQ(calls, (std::vector<std::string>{"granted A", "granted B", "closed A", "closed B"}));
    EXPECT_EQ(road.gems.Value(), 1);
    EXPECT_EQ(road.diamonds.Value(), 2);
    EXPECT_FALSE(screen.open);
}

TEST_F(RewardController, TheShownSkinIsTheGrantedOneAndAnOwnedSkinShowsAsDiamonds) {
    const RewardTransactionInfo wbg{"gift", "wbg_popup", "", ""};
    controller.GrantAndShow(
        Group({Entry(RewardType::Coins, 0, 1.0f), Entry(RewardType::Skin, PricedSkin), Entry(RewardType::Skin, PricedSkin)}),
        &wbg);
    ASSERT_EQ(screen.shown.size(), 1u);
    EXPECT_TRUE(screen.shown[0].celebrateAutoTripleRewards);
    // One group of three entries became three showings, the coins and then each skin by itself, so
    // two are left behind the first.
    EXPECT_EQ(screen.shown[0].remainingCount, 2);
    // The entry was made with amount 0 and a factor of 1.0. The screen gets the worked-out amount,
    // and the same 1000 is what the coins hold at the end.
    EXPECT_EQ(screen.shown[0].rewards[0].Amount, 1000);
    screen.Grant();
    screen.Close();
    EXPECT_EQ(screen.shown[1].skin, road.skins->Find(PricedSkin));
    screen.Grant();
    screen.Close();
    // The same skin again is owned now: diamonds are shown and granted.
    EXPECT_EQ(screen.shown[2].skin, nullptr);
    EXPECT_EQ(screen.shown[2].rewards, std::vector<RewardEntry>{Entry(RewardType::Diamonds, SkinDiamonds)});
    screen.Grant();
    screen.Close();
    EXPECT_EQ(road.diamonds.Value(), SkinDiamonds);
    EXPECT_EQ(road.coins.Value(), 1000);
}

TEST_F(RewardController, TheStartUpCheckRunsOncePerSceneAndShowsWhatALaunchLeft) {
    // With an empty queue neither callback runs; the check that calls is empty near the end covers
    // this too.
    controller.CheckPendingRewards(Note("closed"), Note("granted"), false, false);
    EXPECT_TRUE(screen.shown.empty());
    road.service.SavePendingRewards(Group({Entry(RewardType::Gems, 5)}), nullptr); // left by an interrupted launch
    controller.Start();
    // A state change before preloading has completed must not show the waiting group.
    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Play, GameState::Menu, false, false));
    EXPECT_TRUE(screen.shown.empty());
    EventBus<PreloadingCompleteEvent>::Raise();
    ASSERT_EQ(screen.shown.size(), 1u);
    screen.Grant();
    screen.Close();
    // A second group is now waiting, so the state change below has something it could show and the
    // unchanged count means the check did not run again.
    road.service.SavePendingRewards(Group({Entry(RewardType::Gems, 5)}), nullptr);
    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Menu, GameState::Play, false, false));
    EXPECT_EQ(screen.shown.size(), 1u);
    EXPECT_TRUE(calls.empty());
    // Only the first group was paid; the second stays queued.
    EXPECT_EQ(road.gems.Value(), 5);
    // The controller reacts to events from a bus that outlives this test, so it is disposed while
    // its road and screen still exist.
    controller.Dispose();
}

TEST_F(RewardController, TheFlyUpFadeGrantsAfterItsFlightOrAtOnceWhenOthersWait) {
    controller.GrantWithFlyUpFade(
        Group({Entry(RewardType::AutoTripleRewards, 2), Entry(RewardType::Gems, 4), Entry(RewardType::Skin, PricedSkin)}),
        nullptr, Note("done"));
    ASSERT_EQ(flights.played.size(), 1u);
    EXPECT_EQ(flights.played[0].size(), 2u); // skins never fly; they wait for the screen
    EXPECT_EQ(road.gems.Value(), 0);
    // Reporting the flight as finished is what pays the gems and calls the caller back.
    flights.pending[0](true);
    EXPECT_EQ(road.gems.Value(), 4);
    EXPECT_EQ(calls, std::vector<std::string>{"done"});
    ASSERT_TRUE(controller.HasPendingRewards()); // the skin split off into its own group
    // The skin's group is queued: another grant now is paid at once and never enters the queue.
    controller.GrantWithFlyUpFade(Group({Entry(RewardType::Gems, 1)}), nullptr);
    EXPECT_EQ(road.gems.Value(), 5);
    // The queue still holds just the skin, so the one gem went past it.
    EXPECT_EQ(road.service.LoadPendingRewards()->Rewards.size(), 1u);
    // A flight that does not finish leaves its group queued.
    road.service.ClaimHead();
    controller.GrantWithFlyUpFade(Group({Entry(RewardType::Gems, 9)}), nullptr);
    flights.pending.back()(false);
    // The total is still 4 + 1; the nine gems wait in the queue.
    EXPECT_EQ(road.gems.Value(), 5);
    EXPECT_TRUE(controller.HasPendingRewards());
    road.service.ClaimHead();
    // With the queue emptied there is nothing to claim, and asking for it is treated as a mistake
    // by the caller.
    EXPECT_THROW(controller.ClaimPendingWithFlyUpFade(), std::logic_error);
}

} // namespace
