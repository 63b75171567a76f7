// The daily login reward across days and sessions: when the popup opens, the seven-day track,
// missed days, the milestones, the clock moved back, and the stored record read back.
#include "DailyLoginTestSupport.h"

using namespace DailyLoginTest;

namespace {

// These tests replay a player's calendar: each SessionAt starts a session at a given UTC time over
// the same stored record, and the checks read what that session's popup, button and reward screen
// were told. Claim presses the button and plays the sequence to its end. The first finish ends the
// day's animation, the one-second advance outlasts the pause before the milestone animations, and
// the second finish ends those. Only then do the reward screens open when milestones are due, and
// the caller closes them. The record tests at the end check how stored text is read back.
void Claim(Sessions& s) {
    s.screens->popup.claimButton();
    s.screens->popup.FinishAnimations();
    s.controller->Advance(1);
    s.screens->popup.FinishAnimations();
}

// Reduces the display data to one state per day, so that a whole track can be compared in a single
// check.
std::vector<DailyLoginRewardDayState> States(const DailyLoginRewardDisplayData& data) {
    std::vector<DailyLoginRewardDayState> states;
    for (const auto& d : data.Days) states.push_back(d.State);
    return states;
}

// Short names let a seven-day track be written on one line, day one first.
constexpr auto C = DailyLoginRewardDayState::Claimed, A = DailyLoginRewardDayState::Claimable,
               L = DailyLoginRewardDayState::Locked;

TEST(DailyLoginReward, NoPopupOnTheFirstDayThenDayOneWithProgressOne) {
    Sessions s;
    s.SessionAt("2026-03-01T08:00:00Z");
    EXPECT_TRUE(s.screens->enqueued.empty());
    // Fifteen hours later but on the same date, so still no popup. The next session is only 61
    // minutes on and gets one, because the calendar day counts and not the time passed.
    s.SessionAt("2026-03-01T23:00:00Z");
    EXPECT_TRUE(s.screens->enqueued.empty());
    s.SessionAt("2026-03-02T00:01:00Z");
    ASSERT_EQ(s.screens->enqueued, std::vector<std::string>{"auto"});
    const auto& shown = s.screens->popup.refreshed.back();
    EXPECT_EQ(States(shown), (std::vector{A, L, L, L, L, L, L}));
    // Showing the popup already counts the day towards the milestones, before any claim; the
    // catch-up animation starts from the earlier value, 0.
    EXPECT_EQ(shown.MilestoneProgress, 1);
    EXPECT_EQ(s.screens->popup.catchUpFrom.back(), 0);
    // Once a session, whatever the menu is entered again.
    s.EnterMenu();
    EXPECT_EQ(s.screens->enqueued.size(), 1u);
}

TEST(DailyLoginReward, SevenDaysInARowWrapToDayOneWithMilestonesOnTheirDays) {
    Sessions s;
    s.SessionAt("2026-03-01T08:00:00Z");
    std::vector<int> gems;
    // Eight claims, from 2 to 9 March. The eighth has day % 7 == 0 and lands on the first day of
    // the track again.
    for (int day = 0; day < 8; ++day) {
        s.SessionAt(fmt::format("2026-03-{:02}T23:59:00Z", day + 2).c_str());
        ASSERT_EQ(s.screens->enqueued.size(), 1u) << "day " << day + 1;
        EXPECT_EQ(States(s.screens->popup.refreshed.back())[static_cast<std::size_t>(day % 7)], A);
        Claim(s);
        while (s.rewardScreen.open) {
            // The amount is read before the screen is closed, since closing may bring up the next
            // reward.
            gems.push_back(s.rewardScreen.shown.back().rewards.front().Amount);
            s.rewardScreen.GrantAndClose();
        }
        EXPECT_EQ(s.screens->popup.closes, 1) << "the popup closes with the last reward screen";
        // Claimed: no popup again today.
        s.SessionAt(fmt::format("2026-03-{:02}T23:59:30Z", day + 2).c_str());
        EXPECT_TRUE(s.screens->enqueued.empty());
    }
    // Milestone at 2 comes with day 2; the one at 4 with day 4, which restarts the track, so
    // both come again with days 6 and 8 (day 1 of the next week).
    EXPECT_EQ(gems, (std::vector<int>{10, 20, 500, 30, 40, 900, 50, 60, 500, 70, 10, 900}));
    EXPECT_EQ(s.Queued(), 0u);
    // The eighth claim collected the milestone at 4, which set the progress back to zero.
    EXPECT_EQ(s.service->MilestoneProgress(), 0);
}

TEST(DailyLoginReward, AMissedDayResetsTheTrackUnlessTheSwitchSaysOtherwise) {
    for (bool noReset : {false, true}) {
        auto config = ShippedLikeConfig();
        config._noResetOnMissedDays = OverrideInfoBool{false, noReset, {}};
        Sessions s(config);
        s.SessionAt("2026-03-01T08:00:00Z");
        // Three claims in a row, so the track stands at its fourth day when 5 March is skipped.
        for (const char* when : {"2026-03-02T08:00:00Z", "2026-03-03T08:00:00Z", "2026-03-04T08:00:00Z"}) {
            s.SessionAt(when);
            Claim(s);
            while (s.rewardScreen.open) s.rewardScreen.GrantAndClose();
        }
        s.SessionAt("2026-03-06T08:00:00Z"); // the 5th was missed
        // A reset also clears the missed day from the count, so 1 is seen only when the track is
        // kept. There the fourth day simply waits a day longer.
        EXPECT_EQ(s.service->GetMissedDayCount(), noReset ? 1 : 0);
        EXPECT_EQ(States(s.screens->popup.refreshed.back()),
                  noReset ? (std::vector{C, C, C, A, L, L, L}) : (std::vector{A, L, L, L, L, L, L}))
            << "no reset " << noReset;
    }
}

TEST(DailyLoginReward, AClosedPopupStillCountsItsDayOnceAndItsMilestoneWaits) {
    Sessions s;
    s.SessionAt("2026-03-01T08:00:00Z");
    s.SessionAt("2026-03-02T08:00:00Z"); // shown, closed without a claim
    s.SessionAt("2026-03-02T09:00:00Z"); // shown again, progress stays
    EXPECT_EQ(s.screens->enqueued.size(), 1u);
    EXPECT_EQ(s.service->MilestoneProgress(), 1);
    // Each new date on which the popup shows adds one, claimed or not: 2, 3 and 4 on 3, 4 and 5
    // March. A second session on the same date added nothing.
    s.SessionAt("2026-03-03T08:00:00Z");
    s.SessionAt("2026-03-04T08:00:00Z");
    s.SessionAt("2026-03-05T08:00:00Z");
    EXPECT_EQ(s.service->MilestoneProgress(), 4);
    // Both milestones unlocked; both come with the next day claim, in order, one screen each.
    s.screens->popup.claimButton();
    EXPECT_FALSE(s.screens->popup.interactable);
    // Three entries: the day's own reward and the two milestones. Queued this early, they do not
    // depend on the animations being played out.
    EXPECT_EQ(s.Queued(), 3u) << "queued with the claim, before any animation";
    s.screens->popup.FinishAnimations();
    EXPECT_FALSE(s.rewardScreen.open) << "the milestones' animations still to play";
    // The milestone animations wait about 0.7 seconds after the day's own. 0.69 is just short of
    // that, and 0.02 more passes it.
    s.controller->Advance(0.69f);
    EXPECT_TRUE(s.screens->popup.milestoneAnimations.empty());
    s.controller->Advance(0.02f);
    EXPECT_EQ(s.screens->popup.milestoneAnimations, (std::vector<int>{0, 1}));
    // This finishes the milestone animations, the last thing the reward screen was waiting for.
    s.screens->popup.FinishAnimations();
    EXPECT_TRUE(s.rewardScreen.open);
    // All collected: the track restarts.
    EXPECT_EQ(s.service->MilestoneProgress(), 0);
    EXPECT_EQ(*s.service->MilestonesCollected(), (std::vector<bool>{false, false}));
}

TEST(DailyLoginReward, RequestsThatAreNotTodaysAreIgnored) {
    Sessions s;
    s.SessionAt("2026-03-01T08:00:00Z");
    s.SessionAt("2026-03-02T08:00:00Z");
    // Day indexes start at 0, so this asks for the fourth day while the first is the one due.
    s.screens->popup.dayClaim(3);
    EXPECT_EQ(s.Queued(), 0u);
    s.screens->popup.dayClaim(0);
    // A second press, on the day or on the button, while the claim is still playing must not queue
    // the reward twice.
    s.screens->popup.dayClaim(0); // while claiming
    s.screens->popup.claimButton();
    s.screens->popup.FinishAnimations();
    EXPECT_EQ(s.Queued(), 1u);
    s.screens->popup.claimButton(); // already claimed today
    EXPECT_EQ(s.Queued(), 1u);
}

TEST(DailyLoginReward, MovingTheClockBackOpensNoDayAgain) {
    Sessions s;
    s.SessionAt("2026-03-01T08:00:00Z");
    // The claim is stamped 5 March. On 3 March that stamp lies in the future, and a stamp of today
    // or later counts as claimed today.
    s.SessionAt("2026-03-05T08:00:00Z");
    Claim(s);
    EXPECT_EQ(s.Queued(), 1u);
    s.SessionAt("2026-03-03T08:00:00Z");
    EXPECT_TRUE(s.screens->enqueued.empty());
    EXPECT_TRUE(s.service->HasClaimedToday());
    // The service refuses by itself, so the rule holds even for a call that does not come through
    // the popup.
    EXPECT_FALSE(s.service->ClaimDailyReward());
    // The first date after the latest claim opens the popup again.
    s.SessionAt("2026-03-06T08:00:00Z");
    EXPECT_EQ(s.screens->enqueued.size(), 1u);
}

TEST(DailyLoginReward, NothingHappensWhileTheClockIsUnavailable) {
    Sessions s;
    s.clock.available = false;
    s.SessionAt("2026-03-01T08:00:00Z");
    EXPECT_FALSE(s.service->IsInitialized());
    // Nothing may be written without a known time, or the record would hold a false first day.
    EXPECT_FALSE(LocalStorage::HasKey(DailyLoginRewardLocalStorage::STATE_KEY));
    s.clock.available = true;
    // The same session tries again when the menu is entered, so the player need not restart once
    // the clock is there.
    s.EnterMenu();
    EXPECT_TRUE(s.service->IsInitialized());
}

TEST(DailyLoginReward, ClosingThePopupMidClaimStillShowsTheRewardsNow) {
    Sessions s;
    s.SessionAt("2026-03-01T08:00:00Z");
    s.SessionAt("2026-03-02T08:00:00Z");
    s.screens->popup.claimButton();
    // The claim was saved at the button press, so closing cannot undo it. The controller ends the
    // sequence and shows the rewards at once, not waiting for animations that will never report
    // back.
    s.screens->popup.Close(); // its animations stop without finishing
    EXPECT_FALSE(s.controller->IsClaiming());
    EXPECT_TRUE(s.rewardScreen.open);
    EXPECT_TRUE(s.service->HasClaimedToday());
}

TEST(DailyLoginReward, TheMenuButtonOpensTheTrackOnAnyDay) {
    Sessions s;
    s.SessionAt("2026-03-01T08:00:00Z");
    EXPECT_EQ(s.screens->button.showRequests, 1);
    // From 08:00 to midnight is 16 hours.
    EXPECT_EQ(s.screens->button.remaining, TimeSpan{16 * TimeSpan::TicksPerHour}) << "to the next UTC midnight";
    s.screens->button.onClick();
    ASSERT_EQ(s.screens->enqueued, std::vector<std::string>{"menu_button_click"});
    EXPECT_EQ(States(s.screens->popup.refreshed.back())[0], L) << "nothing to claim on the first day";
    // The popup can be opened by hand on the first day, but its claim button queues nothing.
    s.screens->popup.claimButton();
    EXPECT_EQ(s.Queued(), 0u);
}

TEST(DailyLoginReward, MilestoneWeekNumber) {
    const auto config = ShippedLikeConfig();
    // With milestones at 2 and 4, the week is the position of the first milestone not yet passed:
    // progress 2 is still week 1 and 3 is week 2. Progress beyond the last milestone, such as 9,
    // stays in the last week.
    for (auto [progress, week] : {std::pair{0, 1}, {2, 1}, {3, 2}, {4, 2}, {9, 2}})
        EXPECT_EQ(DailyLoginRewardController::MilestoneWeekNumber(config.Milestones(), progress), week) << progress;
}

TEST(DailyLoginRewardRecord, ReadsBackCheckedAndClamped) {
    struct Case {
        const char* text;
        bool parses;
        int day, progress;
        std::string lastClaim;
        // The expected number of milestone flags; no value means that the record has no list at
        // all.
        std::optional<std::size_t> flags;
    };
    // Broken JSON or a root that is no object rejects the record, while a bad field is only
    // repaired. Day 99 becomes 6, the last index of seven; progress is held between 0 and 100000;
    // a claim time that is no date becomes empty; a day given as text reads as 0. A flag list with
    // odd elements keeps its length.
    const Case cases[] = {
        {R"({"CurrentDayIndex":3,"LastClaimTimestamp":"2026-03-02T10:00:00Z","FirstSessionTimestamp":"2026-03-01T10:00:00Z","LastPopupShownDate":"2026-03-02","MilestoneProgress":5,"MilestonesCollected":[true,false]})",
         true, 3, 5, "2026-03-02T10:00:00Z", 2},
        {R"({"CurrentDayIndex":99,"MilestoneProgress":-4,"LastClaimTimestamp":"yesterday"})", true, 6, 0, "", std::nullopt},
        {R"({"CurrentDayIndex":"2","MilestonesCollected":[1,true,null]})", true, 0, 0, "", 3},
        {R"({"MilestoneProgress":1e300})", true, 0, 100000, "", std::nullopt},
        {"[1,2]", false, 0, 0, "", std::nullopt},
        {"{not json", false, 0, 0, "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto state = DailyLoginRewardLocalStorage::Parse(c.text);
        ASSERT_EQ(state.has_value(), c.parses) << c.text;
        if (!state) continue;
        EXPECT_EQ(state->CurrentDayIndex, c.day) << c.text;
        EXPECT_EQ(state->MilestoneProgress, c.progress) << c.text;
        EXPECT_EQ(state->LastClaimTimestamp, c.lastClaim) << c.text;
        EXPECT_EQ(state->MilestonesCollected ? std::optional(state->MilestonesCollected->size()) : std::nullopt, c.flags)
            << c.text;
        // The repaired state has to survive saving and loading unchanged, so the repairs happen
        // once and do not drift.
        EXPECT_EQ(DailyLoginRewardLocalStorage::Parse(DailyLoginRewardLocalStorage::ToJson(*state)), state) << c.text;
    }
}

TEST(DailyLoginRewardRecord, ABadRecordStartsFreshAndMilestoneFlagsFollowTheList) {
    Sessions s;
    LocalStorage::SetString(DailyLoginRewardLocalStorage::STATE_KEY, "garbage");
    s.SessionAt("2026-03-01T08:00:00Z");
    // An unreadable record is treated like none: the session counts as the player's first day.
    EXPECT_TRUE(s.service->IsD0());
    LocalStorage::SetString(DailyLoginRewardLocalStorage::STATE_KEY, R"({"MilestonesCollected":[true,true,true]})");
    s.SessionAt("2026-03-02T08:00:00Z");
    // Three stored flags are cut to the two milestones in the config, and those that remain keep
    // their values.
    EXPECT_EQ(*s.service->MilestonesCollected(), (std::vector<bool>{true, true}));
    // Fractions of a second are dropped when a moment is written, not rounded up.
    EXPECT_EQ(DailyLoginRewardService::FormatMoment(At("2026-03-02T08:04:05.5Z")), "2026-03-02T08:04:05Z");
}

} // namespace
