// The chest screen's road from tap to menu: tripling by video or by the perk, the interstitial
// that a tripled chest skips, the notification prompt on the first and fourth chest with its
// analytics sent once the answer is known, and the menu's chest button.
#include "game/economy/chests/ui/ChestScreens.h"
#include "game/shell/storage/LocalStorage.h"
#include "engine/storage/KeyValueStore.h"

#include "ChestTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ChestTest;
using namespace Frostmere::Runtime::Features::Chests::UI;
using Frostmere::GameState;
using Frostmere::LocalStorage;
using Frostmere::Analytics::LocalNotificationStatus;

namespace {

// Keeps the video's callback in pending instead of calling it, so a test decides when the video
// ends: pending(true) for a watched one, pending(false) for an abandoned one. With video false,
// ShowRewardedVideo returns false and stores no callback. Interstitials and offers are kept in
// call order, so comparing the whole list also catches a repeated call.
struct Adverts final : IChestAdverts {
    bool video = true, watched = true;
    std::vector<std::string> interstitials, offers;
    std::function<void(bool)> pending;
    bool HasRewardedVideo() const override { return video; }
    bool ShowRewardedVideo(const std::string&, std::function<void(bool)> onResult) override {
        if (!video) return false;
        pending = std::move(onResult);
        return true;
    }
    void ShowInterstitial(const std::string& placement) override { interstitials.push_back(placement); }
    void RewardedOffer(const std::string& location, const std::string&, const std::string&, const std::string&) override {
        offers.push_back(location);
    }
};

// RequestPermissions returns at once and the test calls answer later. A status sent before the
// player has answered would show up in statuses between those two calls.
struct Notifications final : IChestNotifications {
    bool enabled = false;
    std::function<void(bool)> answer;
    std::vector<LocalNotificationStatus> statuses;
    bool Enabled() const override { return enabled; }
    void RequestPermissions(std::function<void(bool)> onResult) override { answer = std::move(onResult); }
    void Track(LocalNotificationStatus status) override { statuses.push_back(status); }
};

// Answers the screen's questions but moves no coins: Apply never calls its callback and
// TryShowRewardedVideo refuses. The tripled sums below are therefore paid elsewhere, with
// Multiplier giving the factor: 375 becomes 1125.
struct Triple final : ITripleItProvider {
    TripleCoinsAvailability availability = TripleCoinsAvailability::RewardedVideo;
    TripleCoinsAvailability GetAvailability() const override { return availability; }
    void Apply(int, int, std::function<void(bool)>) override {}
    bool TryShowRewardedVideo(std::function<void(bool)>) override { return false; }
    std::chrono::seconds GetAutoTripleTimeLeft() const override { return std::chrono::seconds(3600); }
    int Multiplier() const override { return 3; }
    int AdditionalEndLevelMultiplier() const override { return 1; }
};

class ChestScreen : public ::testing::Test {
protected:
    TestSupport::TempDir dir;
    std::unique_ptr<Stage> stage;
    Adverts adverts;
    Notifications notifications;
    Triple triple;
    RegularRewardUI* screen = nullptr;
    RegularRewardResultWindow* result = nullptr;
    RegularRewardNotificationsWindow* prompt = nullptr;
    Engine::GameObject* continueButton = nullptr;
    Engine::GameObject* videoButton = nullptr;

    void SetUp() override {
        LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(dir.Path() / "prefs.db"));
        stage = std::make_unique<Stage>();
        Engine::GameObject& o = stage->scene.CreateObject("Screen");
        // The screen stays inactive until its windows and dependencies are set, so whatever it
        // does on becoming active finds them in place.
        o.SetActive(false);
        screen = &o.AddComponent<RegularRewardUI>();
        Engine::GameObject& tap = o.CreateChild("Tap");
        screen->_tapToOpenWindow = &tap.AddComponent<Frostmere::TweenWindow>();
        Engine::GameObject& r = o.CreateChild("Result");
        result = &r.AddComponent<RegularRewardResultWindow>();
        continueButton = &r.CreateChild("Continue");
        videoButton = &r.CreateChild("Video");
        result->_continueButton = continueButton;
        result->_rvButton = videoButton;
        result->Construct(&triple, &adverts);
        prompt = &o.CreateChild("Prompt").AddComponent<RegularRewardNotificationsWindow>();
        prompt->Construct(&notifications);
        screen->_resultWindow = result;
        screen->_notificationsWindow = prompt;
        screen->Construct(stage->service, &triple, &adverts);
        o.SetActive(true);
    }
    void TearDown() override {
        // The stage goes before the store, so nothing it does while being destroyed meets a
        // missing store.
        stage.reset();
        LocalStorage::SetStore(nullptr);
    }
    // Show, tap, and let the chest spin, open and throw its coins.
    void OpenChest() {
        // A failed ASSERT leaves this helper but not the test that called it. The 12 frames make
        // 1.2 s of game time, which carries the chest past the one-second wait before its lid
        // opens.
        ASSERT_TRUE(stage->service->Show(stage->chest, "menu_chest", {}, {}));
        screen->GetReward();
        stage->Frames(12);
    }
};

// While the video is on offer the result window hides the continue button, so the player can't
// pass over the offer by a quick tap. The button comes back once the extra coins are in.
TEST_F(ChestScreen, AWatchedVideoTriplesTheChestAndSkipsTheInterstitial) {
    OpenChest();
    EXPECT_EQ(result->CoinsCount(), 375);
    EXPECT_TRUE(videoButton->ActiveSelf());
    EXPECT_FALSE(continueButton->ActiveSelf());
    EXPECT_EQ(adverts.offers, std::vector<std::string>{"chest"});
    result->onClickRewarded();
    ASSERT_TRUE(adverts.pending);
    // Plays the part of the advert reporting a full view. The service then adds what the factor 3
    // leaves to pay, 375 * 2 = 750, to the 375 already credited.
    adverts.pending(true);
    EXPECT_EQ(stage->coins.Value(), 1125);
    EXPECT_EQ(result->CoinsCount(), 1125);
    EXPECT_TRUE(continueButton->ActiveSelf()); // after the second fountain
    notifications.enabled = true;              // no prompt in this test
    result->onClickContinue();
    // These 1.2 s are longer than the 0.7 s that InstantFountain reports for collecting the coins,
    // and afterwards the stage has closed and the game is back in the menu.
    stage->Frames(12);
    EXPECT_TRUE(adverts.interstitials.empty());
    EXPECT_EQ(stage->flow.state, GameState::Menu);
    EXPECT_FALSE(stage->service->IsOpen());
}

TEST_F(ChestScreen, AnUnwatchedVideoCollectsWhatWasThereAndTheInterstitialMayFollow) {
    notifications.enabled = true;
    OpenChest();
    result->onClickRewarded();
    // An abandoned video closes the chest without a tap on continue: the balance stays at the 375
    // credited on opening, and the placement "chest_claimed" is asked for exactly once.
    adverts.pending(false);
    stage->Frames(12);
    EXPECT_EQ(stage->coins.Value(), 375);
    EXPECT_EQ(adverts.interstitials, std::vector<std::string>{"chest_claimed"});
    EXPECT_EQ(stage->flow.state, GameState::Menu);
}

TEST_F(ChestScreen, TheAutoTriplePerkTriplesAtOnceWithoutTheVideoButton) {
    notifications.enabled = true;
    // The availability has to change before OpenChest, because with the perk the tripling happens
    // during the opening: 1125 coins are there with no click and no advert callback.
    triple.availability = TripleCoinsAvailability::AutoTriple;
    OpenChest();
    EXPECT_FALSE(videoButton->ActiveSelf());
    EXPECT_EQ(stage->coins.Value(), 1125);
    EXPECT_TRUE(continueButton->ActiveSelf());
    result->onClickContinue();
    stage->Frames(12);
    EXPECT_TRUE(adverts.interstitials.empty());
}

// Five chests run through one stage and one store with notifications off throughout, so the
// collected count alone decides which chests prompt: counts 1 and 4 do, counts 2, 3 and 5 do not.
// With no video available, each result can be left by its continue button.
TEST_F(ChestScreen, ThePromptAsksOnTheFirstAndFourthChestAndReportsTheRealAnswer) {
    adverts.video = false;
    std::vector<bool> prompted;
    for (int chest = 1; chest <= 5; ++chest) {
        OpenChest();
        result->onClickContinue();
        stage->Frames(12);
        // A stage that is still open after the wait means the prompt is holding it. Otherwise the
        // chest has gone back to the menu by itself and there is nothing to answer.
        const bool shown = stage->service->IsOpen();
        prompted.push_back(shown);
        if (!shown) continue;
        if (chest == 1) {
            prompt->RequestNotifications();
            // Comparing the whole list proves that asking sends the shown status and nothing else.
            // The denial follows when the answer arrives.
            EXPECT_EQ(notifications.statuses, std::vector<LocalNotificationStatus>{LocalNotificationStatus::InGamePopupShown});
            notifications.answer(false); // the system prompt said no
            EXPECT_EQ(notifications.statuses.back(), LocalNotificationStatus::InGamePopupDenied);
        } else {
            prompt->onClickContinue();
            EXPECT_EQ(notifications.statuses.back(), LocalNotificationStatus::InGamePopupDenied);
        }
        EXPECT_FALSE(stage->service->IsOpen());
    }
    EXPECT_EQ(prompted, (std::vector<bool>{true, false, false, true, false}));
    EXPECT_EQ(LocalStorage::GetInt(RegularRewardNotificationsWindow::COLLECTED_COUNT_KEY, 0), 5);
}

// Counting does not depend on the prompt: a player who has notifications on still moves the stored
// count from 0 to 1, so switching them off later does not start the count again.
TEST_F(ChestScreen, NoPromptWhenNotificationsAreOnButTheCountStillRuns) {
    adverts.video = false;
    notifications.enabled = true;
    OpenChest();
    result->onClickContinue();
    stage->Frames(12);
    EXPECT_FALSE(stage->service->IsOpen());
    EXPECT_EQ(LocalStorage::GetInt(RegularRewardNotificationsWindow::COLLECTED_COUNT_KEY, 0), 1);
}

TEST_F(ChestScreen, TheMenuButtonOpensWhenReadyAndCommitsItsCountdownWithTheChest) {
    Engine::GameObject& b = stage->scene.CreateObject("ChestButton");
    b.SetActive(false);
    auto& button = b.AddComponent<RegularReward>();
    int opened = 0;
    // The button does not write its countdown itself but hands over a commit function, which Show
    // runs when it accepts the chest. A refused Show leaves the function uncalled, so the
    // countdown is not spent on a chest that never appeared.
    button._onReward = [&](std::function<void()> commit) {
        ++opened;
        return stage->service->Show(stage->chest, "menu_chest", std::move(commit), {});
    };
    b.SetActive(true); // a fresh install: the first countdown starts
    EXPECT_FALSE(button.IsReady());
    button.OnClick();
    EXPECT_EQ(opened, 0);
    // Removes the running countdown, and switching the object off and on makes the button look
    // again. This time a missing timer means ready, unlike on the first activation, where it
    // started a countdown.
    LocalStorage::DeleteTimer(RegularReward::TIMER_KEY);
    b.SetActive(false);
    b.SetActive(true);
    ASSERT_TRUE(button.IsReady());
    button.OnClick();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(button.IsReady());
    float left = 0;
    EXPECT_TRUE(LocalStorage::TryGetTimer(RegularReward::TIMER_KEY, left));
    // The tolerance of 1 leaves room for time passing between the commit and this read.
    EXPECT_NEAR(left, 840, 1);
}

// A negative count is shown as the largest 32-bit value, in line with rewards that treat a
// negative product as an overflow. Countdowns round up to whole seconds, so 59.2 becomes 60 and
// reads "01:00", and "00:00" does not appear while time is left. For 3661 seconds, which is 1 h 1
// min 1 s, the hour is dropped.
TEST(ChestTexts, CountsAndCountdowns) {
    EXPECT_EQ(ChestCountText("+{0}", 375), "+375");
    EXPECT_EQ(ChestCountText("{0}", -5), ChestCountText("{0}", 2147483647));
    EXPECT_EQ(CountdownText(900), "15:00");
    EXPECT_EQ(CountdownText(59.2f), "01:00");
    EXPECT_EQ(CountdownText(0), "00:00");
    EXPECT_EQ(CountdownText(3600 + 61), "01:01"); // hours are not shown
}

} // namespace
