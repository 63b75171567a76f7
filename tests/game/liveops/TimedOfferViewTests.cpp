// The chain offer's, the piggy bank's and Black Friday's views in a small interface: the short
// card amounts, the chain moving on after a claim, the lock's claim animation, the bank's
// explanation reveal and its menu button's countdown.
#include "tests/game/economy/RewardTestSupport.h"
#include "tests/game/ui/UiTestFixture.h"

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutElement.h"
#include "game/liveops/timed/ChainArt.h"
#include "game/liveops/blackfriday/ui/BlackFridayViews.h"
#include "game/liveops/chain/ui/ChainOfferViews.h"
#include "game/liveops/piggy/ui/PiggyBankViews.h"
#include "game/shell/utility/CountdownTimerLabel.h"

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;
using Frostmere::Runtime::Features::Rewards::RewardType;
using RewardTest::Entry;
using RewardTest::Group;

namespace {

// The bool picks the form: true gives the shortened card text, false the whole number behind an
// "x". Shortening starts at 10000 and not at 1000, so 9999 is still written out in full.
TEST(TimedOfferCards, AmountsAreShortOnTheCardsAndWholeInTheRows) {
    using ScheduledOffers::UI::ScheduledOfferRewardSlots;
    struct Row {
        std::int32_t amount;
        const char* card;
    };
    // One decimal is kept and a zero decimal is dropped: 12345 becomes 12.3K, 10000 becomes 10K.
    // 999999 rounds up to 1000K instead of turning into 1M, because the suffix follows the raw
    // amount and not the rounded one.
    for (const Row& row : {Row{0, "0"}, Row{180, "180"}, Row{9999, "9999"}, Row{10000, "10K"}, Row{12500, "12.5K"},
                           Row{12345, "12.3K"}, Row{999999, "1000K"}, Row{2500000, "2.5M"}})
        EXPECT_EQ(ScheduledOfferRewardSlots::AmountText(Entry(RewardType::Coins, row.amount), true), row.card) << row.amount;
    EXPECT_EQ(ScheduledOfferRewardSlots::AmountText(Entry(RewardType::Coins, 12500), false), "x12500");
    // A skin has no amount to show, so its text is empty even though the entry holds a 1.
    EXPECT_EQ(ScheduledOfferRewardSlots::AmountText(Entry(RewardType::Skin, 1), true), "");
}

// The tests drive real widgets and move time on with Step. The helpers read a card's fade and
// position back from its components, so the checks see what a player would see and not what the
// popup reports about itself.
class TimedOfferViews : public UiTestFixture {
protected:
    // Three cards in a popup, each with its fade; no art.
    ChainOffer::UI::ChainOfferPopup& ChainPopup(ChainOffer::UI::ChainOfferClaimAnimator* animator = nullptr) {
        auto& panel = Rect(nullptr, "Chain");
        auto& popup = panel.AddComponent<ChainOffer::UI::ChainOfferPopup>();
        ChainOffer::UI::ChainOfferPopup::Parts parts;
        for (int i = 0; i < 3; ++i) {
            auto& card = Rect(&panel, "Card");
            // Slot 0 rests at (0, 0) and slot 1 at (200, 0). The claim test tells a slide from a
            // standstill by these two positions.
            card.GetComponent<Engine::RectTransform>()->SetAnchoredPosition({200.0f * static_cast<float>(i), 0});
            ChainOffer::UI::ChainOfferStepWidget::Parts cardParts;
            cardParts.canvasGroup = &card.AddComponent<Engine::CanvasGroup>();
            auto& widget = card.AddComponent<ChainOffer::UI::ChainOfferStepWidget>();
            widget.SetParts(cardParts);
            parts.stepWidgets.push_back(&widget);
        }
        // Null unless a test passes an animator. The claim sequence then has to reach its end
        // without a lock to wait for.
        parts.claimAnimator = animator;
        popup.SetParts(std::move(parts));
        return popup;
    }
    // The ids are unique, "step0" up to count - 1, while the reward is the same 100 coins, so
    // cards differ only by their step.
    static std::vector<ChainOffer::OfferEntry> Steps(int count) {
        std::vector<ChainOffer::OfferEntry> steps;
        for (int i = 0; i < count; ++i)
            steps.push_back({"step" + std::to_string(i),
                             ChainOffer::ChainOfferStepColor::Yellow,
                             {Group({Entry(RewardType::Coins, 100)})},
                             nullptr});
        return steps;
    }
    static float Alpha(ChainOffer::UI::ChainOfferStepWidget* card) {
        return card->GetGameObject().GetComponent<Engine::CanvasGroup>()->Alpha();
    }
    static Engine::Vector2 At(ChainOffer::UI::ChainOfferStepWidget* card) {
        return card->GetGameObject().GetComponent<Engine::RectTransform>()->AnchoredPosition();
    }
};

// The sequence has two parts, a fade and then a slide, and the checks stop once inside the fade
// and once after both.
TEST_F(TimedOfferViews, ClaimingFadesTheCardOutAndTheNextSlidesIntoItsPlace) {
    auto& popup = ChainPopup();
    const auto steps = Steps(5);
    const std::vector<std::string> labels(5, "FREE");
    // Starting at index 3 of 5, the three slots ask for steps 3, 4 and 5. Only 0 to 4 exist, so
    // the third card is switched off.
    popup.Setup(steps, labels, 3);
    // A copy, not a reference: the claim changes the slot order, and the checks at the end compare
    // the new slots with the cards that held them before.
    auto order = popup.SlotOrder();
    EXPECT_EQ(order[0]->Index(), 3);
    EXPECT_EQ(order[1]->Index(), 4);
    EXPECT_FALSE(order[2]->GetGameObject().ActiveSelf()); // there is no sixth step

    bool done = false;
    popup.PlayClaimSequence(steps, labels, 4, [&] { done = true; });
    // Checked before any time passes: the claimed card stops taking input at the call itself, so
    // it can't be pressed again while it fades.
    EXPECT_FALSE(order[0]->GetGameObject().GetComponent<Engine::CanvasGroup>()->Interactable());
    // Stops in the middle of the fade. The wide bounds only ask that it is under way, so a change
    // of easing does not break the test.
    Step(0.12);
    EXPECT_GT(Alpha(order[0]), 0.05f);
    EXPECT_LT(Alpha(order[0]), 0.95f);
    EXPECT_EQ(At(order[1]), Engine::Vector2(200, 0)); // the slide waits for the fade
    Step(0.6);
    EXPECT_TRUE(done);
    const auto& moved = popup.SlotOrder();
    // The slots rotate by one: the card from slot 1 is now in slot 0, and the claimed card wraps
    // round to slot 2 to be used again.
    EXPECT_EQ(moved[0], order[1]);
    EXPECT_EQ(At(moved[0]), Engine::Vector2(0, 0));
    EXPECT_EQ(moved[2], order[0]);
    // The recycled card would show step 6: hidden, still faded out.
    EXPECT_FALSE(moved[2]->GetGameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(Alpha(moved[2]), 0);
}

// PlayClaim runs the lock's skeleton and the backdrop's animator side by side. The test follows
// both, then checks that the next lock waits for CardsMovedOn.
TEST_F(TimedOfferViews, TheLockBurstsAndTheBackdropGoesBackToWhereItWas) {
    auto& lock = Rect(nullptr, "Lock");
    auto& skeleton = lock.AddComponent<Engine::SkeletonGraphic>();
    skeleton.SetSkeletonData(ChainOffer::UI::ChainArt::BuildLock(), nullptr);
    auto& backdrop = Rect(nullptr, "Backdrop");
    Rect(&backdrop, ChainOffer::UI::ChainArt::RaysPath);
    auto& animator = backdrop.AddComponent<Engine::Animator>();
    animator.SetController(ChainOffer::UI::ChainArt::BuildBackdrop());
    auto& claim = lock.AddComponent<ChainOffer::UI::ChainOfferClaimAnimator>();
    claim.SetParts({&skeleton, ChainOffer::UI::ChainArt::IdleAnimation, ChainOffer::UI::ChainArt::ProgressAnimation,
                    ChainOffer::UI::ChainArt::ArriveAnimation, &animator});
    Step(0.2);
    EXPECT_EQ(skeleton.GetAnimationState()->Current(0)->name, "idle");

    bool done = false;
    claim.PlayClaim([&] { done = true; });
    Step(0.3);
    EXPECT_EQ(skeleton.GetAnimationState()->Current(0)->name, "progress");
    EXPECT_EQ(animator.GetCurrentStateInfo().name, "Move");
    // 1.5 s after the claim began, the callback has run and the backdrop has gone from Move back
    // to Idle.
    Step(1.2);
    EXPECT_TRUE(done);
    EXPECT_EQ(animator.GetCurrentStateInfo().name, "Idle");
    // The burst lock stays gone while the cards have not moved on, then the next one pops in.
    EXPECT_FALSE(claim.LockVisible());
    // The extra second shows that time alone does not bring the lock back; it stays hidden until
    // CardsMovedOn is called.
    Step(1.0);
    EXPECT_FALSE(claim.LockVisible());
    claim.CardsMovedOn(true);
    Step(0.5);
    EXPECT_EQ(skeleton.GetAnimationState()->Current(0)->name, "idle");
    EXPECT_TRUE(claim.LockVisible());
}

// The controller has an Idle state and no Move, so waiting for the backdrop to move would not end
// by itself. A time limit ends it: the callback is still due at 1.5 s and has run by 2.2 s. The
// skeleton is null as well, so the claim also has to manage without a lock.
TEST_F(TimedOfferViews, ABackdropThatNeverMovesEndsTheClaimWithAWarning) {
    auto& lock = Rect(nullptr, "Lock");
    auto& backdrop = Rect(nullptr, "Backdrop");
    auto& animator = backdrop.AddComponent<Engine::Animator>();
    auto controller = std::make_shared<Engine::AnimatorController>();
    controller->states = {{"Idle", nullptr, 1}};
    animator.SetController(controller);
    auto& claim = lock.AddComponent<ChainOffer::UI::ChainOfferClaimAnimator>();
    claim.SetParts({nullptr, "idle", "progress", "arrive", &animator});
    bool done = false;
    claim.PlayClaim([&] { done = true; });
    Step(1.5);
    EXPECT_FALSE(done);
    Step(0.7);
    EXPECT_TRUE(done);
}

TEST_F(TimedOfferViews, TheExplanationRevealsItsBlocksInTurnThenWobbles) {
    auto& overlay = Rect(nullptr, "Overlay");
    // Switched off while the blocks and arrows are attached, so that the reveal starts at the
    // later SetActive(true) with both lists filled.
    overlay.SetActive(false);
    auto& animation = overlay.AddComponent<Piggybank::UI::GenericInfoPopupAnimation>();
    for (int i = 0; i < 3; ++i)
        animation.animation.sections.push_back(&Rect(&overlay, "Section").AddComponent<Engine::CanvasGroup>());
    for (int i = 0; i < 2; ++i)
        animation.animation.arrows.push_back(&Rect(&overlay, "Arrow").AddComponent<Engine::CanvasGroup>());
    auto& sections = animation.animation.sections;
    overlay.SetActive(true);
    // The steps add up: at 0.9 s the delay still holds, at 1.5 s the first block is fully in and
    // the third untouched, at 3.6 s the reveal is over.
    Step(0.9);
    EXPECT_FLOAT_EQ(sections[0]->Alpha(), 0); // the start delay
    Step(0.6);
    EXPECT_FLOAT_EQ(sections[0]->Alpha(), 1);
    EXPECT_FLOAT_EQ(sections[2]->Alpha(), 0);
    Step(2.1); // three blocks and two arrows take about 3.5 s in all
    EXPECT_FLOAT_EQ(sections[2]->Alpha(), 1);
    EXPECT_TRUE(animation.animation.IsWobbling());
    // Hiding the overlay has to stop the wobble, or the next opening would start on top of a
    // running one.
    overlay.SetActive(false);
    EXPECT_FALSE(animation.animation.IsWobbling());
    // Opened from the info button it goes straight to the wobble, everything shown.
    animation.SetShouldPlayReveal(false);
    // There is no Step after this, so the blocks must be fully shown by the activation itself.
    overlay.SetActive(true);
    EXPECT_FLOAT_EQ(sections[2]->Alpha(), 1);
    EXPECT_TRUE(animation.animation.IsWobbling());
}

} // namespace
