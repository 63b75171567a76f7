// The daily login popup's widgets: the milestone bar's catch-up and its delayed reveals, and the
// day slots' looks by state.
#include "tests/game/economy/RewardTestSupport.h"
#include "tests/game/ui/UiTestFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/core/ApplicationPaths.h"
#include "engine/ui/Font.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/liveops/daily/ui/DailyLoginRewardViews.h"
#include "game/ui/ScreenKit.h"

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;
using namespace Frostmere::Runtime::Features::DailyLoginReward;
using namespace Frostmere::Runtime::Features::DailyLoginReward::UI;

namespace {

// Each test builds its own widget tree. Tracker also fills label and widgets, which point at the
// parts of the last tracker built, so Triggers and the label checks need a Tracker call first.
class DailyLoginViews : public UiTestFixture {
protected:
    // Builds a root with the given number of slots, each with its threshold text, chest, glow and
    // check, then a progress label. The tracker's second part is left null, so these tests see the
    // fill through the label and the triggers alone.
    DailyLoginRewardMilestoneTrackerWidget& Tracker(int slots) {
        auto& root = Rect(nullptr, "Milestones");
        std::vector<DailyLoginRewardMilestoneSlotWidget*> made;
        for (int i = 0; i < slots; ++i) {
            auto& s = Rect(&root, "Slot");
            auto& threshold = Rect(&s, "Label").AddComponent<Engine::Text>();
            auto& widget = s.AddComponent<DailyLoginRewardMilestoneSlotWidget>();
            widget.SetParts({&threshold, &Rect(&s, "Chest"), &Rect(&s, "Glow"), &Rect(&s, "Check")});
            made.push_back(&widget);
        }
        label = &Rect(&root, "Progress").AddComponent<Engine::Text>();
        auto& tracker = root.AddComponent<DailyLoginRewardMilestoneTrackerWidget>();
        tracker.SetParts(made, nullptr, label);
        widgets = made;
        return tracker;
    }
    // Makes three milestones at 3, 7 and 14, whatever the number of widgets. A milestone counts as
    // unlocked once progress reaches its threshold: progress 7 unlocks the first two. The
    // collected list is indexed without a check and needs three entries.
    static std::vector<DailyLoginRewardMilestoneSlot> Milestones(int progress, std::vector<bool> collected) {
        std::vector<DailyLoginRewardMilestoneSlot> slots;
        const int thresholds[] = {3, 7, 14};
        for (int i = 0; i < 3; ++i)
            slots.push_back({i, {thresholds[i], {}}, progress >= thresholds[i], collected[static_cast<std::size_t>(i)]});
        return slots;
    }
    // The last trigger of each slot in order; an empty string means that slot has been given none
    // yet.
    std::vector<std::string> Triggers() const {
        std::vector<std::string> t;
        for (auto* w : widgets) t.push_back(w->LastTrigger());
        return t;
    }
    Engine::Text* label = nullptr;
    std::vector<DailyLoginRewardMilestoneSlotWidget*> widgets;
};

TEST_F(DailyLoginViews, NoChangeOfProgressSnapsEveryMilestone) {
    auto& tracker = Tracker(3);
    // The last two arguments are the new progress and the progress shown before. Equal values
    // leave nothing to fill, so each slot jumps to its final look: 3 is collected, 7 is reached
    // but uncollected, 14 is still ahead.
    tracker.Refresh(Milestones(7, {true, false, false}), 7, 7);
    EXPECT_EQ(Triggers(), (std::vector<std::string>{"SnapClaimed", "SnapClaimable", "SnapDefault"}));
    EXPECT_EQ(label->GetText(), "7");
    EXPECT_TRUE(tracker.PendingUnlocks().empty());
}

TEST_F(DailyLoginViews, AMilestoneReachedThisShowingWaitsForTheBar) {
    auto& tracker = Tracker(3);
    // Progress 6 to 7 with milestones at 3 (already unlocked) and 7 (reached now).
    tracker.Refresh(Milestones(7, {false, false, false}), 7, 6);
    // Only the milestone crossed between 6 and 7 is held back. Its slot has no trigger and is
    // listed in PendingUnlocks, while its neighbours snap at once and the label still starts from
    // the old value.
    EXPECT_EQ(Triggers(), (std::vector<std::string>{"SnapClaimable", "", "SnapDefault"}));
    EXPECT_EQ(label->GetText(), "6");
    ASSERT_EQ(tracker.PendingUnlocks().size(), 1u);
    // The label rounds but the unlock compares the raw fill, so at 6.6 the text already reads 7
    // while the milestone at 7 stays shut.
    tracker.StepFill(6.6f);
    EXPECT_EQ(Triggers()[1], "") << "not reached yet";
    EXPECT_EQ(label->GetText(), "7") << "rounded half to even";
    // One second is enough for the fill and the reveal to finish. The held slot then gets the
    // animated "Claimable" rather than "SnapClaimable", and leaves the pending list.
    Step(1.0);
    EXPECT_EQ(Triggers()[1], "Claimable");
    EXPECT_TRUE(tracker.PendingUnlocks().empty());
}

TEST_F(DailyLoginViews, FewerSlotsThanMilestonesAreFilledAsFarAsTheyGo) {
    auto& tracker = Tracker(2);
    // Three milestones meet two widgets. The third has no widget to go to and must be skipped
    // rather than indexed past the end of the slots.
    tracker.Refresh(Milestones(14, {false, false, false}), 14, 14);
    EXPECT_EQ(Triggers(), (std::vector<std::string>{"SnapClaimable", "SnapClaimable"}));
}

TEST_F(DailyLoginViews, ADaySlotShowsItsStateAndAChestAsOne) {
    auto& root = Rect(nullptr, "Day");
    auto& claimed = Rect(&root, "Claimed");
    auto& r = Rect(&claimed, "Reward");
    auto& icon = Rect(&r, "Icon").AddComponent<Engine::Image>();
    auto& amount = Rect(&r, "Amount").AddComponent<Engine::Text>();
    auto& reward = r.AddComponent<DailyLoginRewardDailyRewardSlotWidget>();
    reward.SetParts(&icon, &amount);
    auto& check = Rect(&claimed, "Check");
    auto& claimedState = claimed.AddComponent<DailyLoginRewardClaimedStateWidget>();
    // The claimed state is given the reward widget and the tick, which is how the claim below can
    // fade the icon and show the tick together.
    claimedState.SetParts({&reward}, &check, nullptr);
    auto& locked = Rect(&root, "Locked");
    auto& claimable = Rect(&root, "Claimable");
    auto& slot = root.AddComponent<DailyLoginRewardDaySlotWidget>();
    slot.SetParts({&locked, nullptr, &claimed, &claimedState, &claimable, nullptr, &root.AddComponent<Engine::Button>()});

    DailyLoginRewardDaySlot day;
    day.DayNumber = 7;
    day.Reward = {0, RewardTest::Group({RewardTest::Entry(Rewards::RewardType::Gems, 60)}, Rewards::RewardPresentation::Chest,
                                       Rewards::ChestType::Chest3)};
    day.State = DailyLoginRewardDayState::Claimable;
    slot.Refresh(day, DailyLoginRewardDayTrackerWidget::RewardSprites(day));
    EXPECT_TRUE(claimable.ActiveSelf());
    EXPECT_FALSE(check.ActiveSelf());
    // The group holds 60 gems but is presented as a chest, so the slot shows one chest and hides
    // the content's amount.
    EXPECT_EQ(amount.GetText(), "1");
    EXPECT_EQ(reward.ShownSprite(), "chest");
    EXPECT_EQ(slot.LastTrigger(), "Claimable");

    bool done = false;
    // The completion arrives once time has been stepped. By then the slot has swapped its
    // claimable part for the claimed one, without another Refresh.
    slot.PlayClaimAnimation([&] { done = true; });
    Step(1.0);
    EXPECT_TRUE(done);
    EXPECT_TRUE(check.ActiveSelf()) << "claimed: the tick and the content faded";
    EXPECT_FALSE(claimable.ActiveSelf());
    EXPECT_FLOAT_EQ(icon.GetColor().a, DailyLoginRewardClaimedStateWidget::ClaimedAlpha);

    // A locked slot's claim ends at once, with no animation.
    day.State = DailyLoginRewardDayState::Locked;
    // The same slot is reused after a claim, so Refresh has to bring the locked part back by
    // itself. An empty sprite list is accepted.
    slot.Refresh(day, {});
    done = false;
    // There is no Step before the check: the completion runs inside the call, so a caller must
    // have its own state ready before asking for the animation.
    slot.PlayClaimAnimation([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(locked.ActiveSelf());
}

// Hiding the root in the middle of a claim drops the completion, even though time goes on. Code
// that waits for the end of a claim therefore cannot count on hearing it once the popup is closed.
// The mostly null parts also show that a slot works with its claimable part alone.
TEST_F(DailyLoginViews, AClaimStoppedByClosingDoesNotReportItsEnd) {
    auto& root = Rect(nullptr, "Day");
    auto& claimable = Rect(&root, "Claimable");
    auto& slot = root.AddComponent<DailyLoginRewardDaySlotWidget>();
    slot.SetParts({nullptr, nullptr, nullptr, nullptr, &claimable, nullptr, nullptr});
    DailyLoginRewardDaySlot day;
    day.State = DailyLoginRewardDayState::Claimable;
    slot.Refresh(day, {});
    bool done = false;
    slot.PlayClaimAnimation([&] { done = true; });
    root.SetActive(false);
    Step(1.0);
    EXPECT_FALSE(done);
}

} // namespace

TEST_F(DailyLoginViews, TappingAnUncollectedMilestoneChestPreviewsItsReward) {
    ShellTest::TempStorage store;
    RewardTest::Road road;
    // Static, so the atlas is built once and outlives the kit, which is handed only a raw pointer
    // to it.
    static const auto atlas = Engine::ProceduralSprites::Build();
    Frostmere::UI::ScreenKit kit(Engine::Font::LoadDefault(Engine::ApplicationPaths::Resolve().content), atlas.get());
    auto& root = Rect(nullptr, "Milestones");
    auto& tooltip = Rewards::RewardPreviewTooltipWidget::Build(kit, root);
    tooltip.Construct(road.service, {});
    auto& s = Rect(&root, "Slot");
    auto& chest = Rect(&s, "Chest");
    auto& slot = s.AddComponent<DailyLoginRewardMilestoneSlotWidget>();
    // The chest is both the button to tap and the anchor of the tooltip, which is why
    // CurrentTarget is compared with the chest's own rect below.
    slot.SetParts({nullptr, &chest, nullptr, nullptr, &chest.AddComponent<Engine::Button>(),
                   chest.GetComponent<Engine::RectTransform>(), &tooltip});
    slot.Bind(road.service);
    const DailyLoginRewardEntry milestone{3, RewardTest::Group({RewardTest::Entry(Rewards::RewardType::Gems, 20)},
                                                               Rewards::RewardPresentation::Chest, Rewards::ChestType::Chest1)};
    // The fields are index, entry, unlocked and collected. Only the last one differs between this
    // refresh and the next, so it alone decides whether a tap opens the preview.
    slot.Refresh({0, milestone, true, true}, false);
    slot.HandleIconTap();
    EXPECT_EQ(tooltip.CurrentTarget(), nullptr) << "a collected milestone shows nothing";
    slot.Refresh({0, milestone, true, false}, false);
    slot.HandleIconTap();
    EXPECT_EQ(tooltip.CurrentTarget(), chest.GetComponent<Engine::RectTransform>());
}
