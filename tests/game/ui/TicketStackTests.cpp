// The launch screen's ticket stack: which section of its clip each change plays, when the new
// ticket lands and the label punches, and that a change in mid-section starts where the pieces are.
#include "game/ui/TicketMultiplierCurrencyAnimation.h"
#include "game/ui/UiTweens.h"

#include "UiTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Frostmere::UI::TicketMultiplierCurrencyAnimation;

namespace {

// Builds a stack of four tickets and a label by hand, makes the clips in code and records when
// each announcement comes, on a clock that restarts with every Change.
class TicketStack : public UiTestFixture {
protected:
    TicketStack() {
        Engine::GameObject& root = Rect(nullptr, "Tickets");
        Engine::GameObject& stack = Rect(&root, "Stack");
        std::vector<std::string> paths;
        std::vector<TicketMultiplierCurrencyAnimation::Pose> rests;
        for (int i = 0; i < 4; ++i) {
            // The names count from 1, and the clip paths are relative to the root object above the
            // stack, hence the "Stack/" prefix on the tickets and none on the label.
            const std::string name = "Ticket" + std::to_string(i + 1);
            Rect(&stack, name.c_str());
            TicketMultiplierCurrencyAnimation::Pose rest;
            // Each ticket gets its own place and a tilt that alternates between 5 and -7 degrees;
            // the third rests at (20, 24). Distinct poses let a jump or a mix-up between tickets
            // show.
            rest.Position = {static_cast<float>(i) * 10, static_cast<float>(i) * 12};
            rest.Angle = i % 2 ? -7.0f : 5.0f;
            rests.push_back(rest);
            paths.push_back("Stack/" + name);
        }
        label = &Rect(&root, "Label");
        // A scale other than 1, so that a punch which ends by resetting the label to 1 instead of
        // its authored scale is caught.
        label->GetTransform().SetLocalScale({2, 2, 1});
        animation = &stack.AddComponent<TicketMultiplierCurrencyAnimation>();
        animation->_animationRoot = &root;
        animation->_labelTarget = label;
        // The boundaries and the impact time are fields of the component, handed to this call
        // along with the paths; the fixture sets them nowhere else.
        auto clips = TicketMultiplierCurrencyAnimation::MakeStackClips(paths, rests, "Label", animation->_increaseBoundaries,
                                                                       animation->_decreaseBoundaries,
                                                                       animation->_increaseImpactTime);
        animation->_increase = clips.increase;
        animation->_decrease = clips.decrease;
        connections.push_back(animation->Landed.Add([this](int m) { landed.push_back({m, elapsed}); }));
        connections.push_back(animation->Punched.Add([this](int m) { punched.push_back({m, elapsed}); }));
        for (int i = 0; i < 4; ++i) tickets.push_back(stack.FindChild("Ticket" + std::to_string(i + 1)));
    }
    // Advances in small steps, as frames would, keeping the time of each announcement.
    void Play(float seconds) {
        // The small tolerance keeps rounding in the sum from adding a step: 0.3 s gives 30 steps
        // of 0.01 s.
        for (float t = 0; t < seconds - 1e-6f; t += 0.01f) {
            // The clock moves before the animation, so an announcement carries the time at the end
            // of its step, up to one step late. The 0.011 tolerance in the tests allows for that.
            elapsed += 0.01f;
            animation->Advance(0.01f);
        }
    }
    // The records and the clock are reset before the new value is set, because a value shown
    // without a section announces its landing inside SetMultiplier.
    void Change(int multiplier) {
        landed.clear();
        punched.clear();
        elapsed = 0;
        animation->SetMultiplier(multiplier, true);
    }
    // A ticket counts as shown when its scale is above one half; hidden tickets stay in the tree
    // and are merely scaled down.
    int Shown() const {
        int n = 0;
        for (auto* t : tickets) n += t->GetTransform().LocalScale().x > 0.5f;
        return n;
    }

    TicketMultiplierCurrencyAnimation* animation = nullptr;
    Engine::GameObject* label = nullptr;
    std::vector<Engine::GameObject*> tickets;
    std::vector<std::pair<int, float>> landed, punched;
    float elapsed = 0;
    std::vector<Engine::Connection> connections;
};

} // namespace

TEST_F(TicketStack, TheFirstValueShowsAtOnceAndEachChangePlaysTheSectionEndingAtIt) {
    animation->SetMultiplier(1, true); // the first value never animates
    EXPECT_FALSE(animation->IsAnimating());
    EXPECT_EQ(landed, (std::vector<std::pair<int, float>>{{1, 0.0f}}));
    EXPECT_EQ(Shown(), 1);

    // The cases must run in this order, since each starts from the stack the one before left: 1 to
    // 2, 3, 4, then back to 3 and 2. Growing and shrinking have separate clips, so the start
    // returns to 0 when the direction turns.
    struct Case {
        int to;
        float start, length;
        // Measured from the start of the section, not of the clip: the ticket lands 0.23 s into
        // each growing section.
        int landedAt; // hundredths of a second
        int punchedAt; // -1: no punch
        float strength, punchLength;
    } cases[] = {
        {2, 0, 0.56f, 23, 23, 0.12f, 0.25f}, {3, 0.56f, 0.56f, 23, 15, 0.385f, 0.4f}, {4, 1.12f, 0.70f, 23, 15, 0.65f, 0.55f},
        {3, 0, 0.34f, 10, -1, 0, 0},         {2, 0.34f, 0.34f, 10, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        Change(c.to);
        ASSERT_TRUE(animation->IsAnimating());
        EXPECT_NEAR(animation->SectionStart(), c.start, 1e-5f);
        EXPECT_NEAR(animation->SectionDuration(), c.length, 1e-5f);
        // Past the latest landing at 0.23 s and still shorter than the shortest section, 0.34 s.
        Play(0.3f);
        ASSERT_EQ(landed.size(), 1u);
        EXPECT_EQ(landed[0].first, c.to);
        EXPECT_NEAR(landed[0].second, c.landedAt / 100.0f, 0.011f);
        if (c.punchedAt < 0) {
            EXPECT_TRUE(punched.empty()) << "a shrinking stack never punches";
        } else {
            ASSERT_EQ(punched.size(), 1u);
            EXPECT_NEAR(punched[0].second, c.punchedAt / 100.0f, 0.011f);
            EXPECT_NEAR(animation->PunchStrength(), c.strength, 1e-4f);
            EXPECT_NEAR(animation->PunchLength(), c.punchLength, 1e-4f);
        }
        // Brings the total to 1.3 s, beyond the longest section of 0.70 s and the longest punch,
        // which starts at 0.15 s and lasts 0.55 s.
        Play(1.0f);
        EXPECT_FALSE(animation->IsAnimating());
        EXPECT_EQ(Shown(), c.to);
        EXPECT_NEAR(label->GetTransform().LocalScale().x, 2.0f, 1e-4f) << "the label back at its authored scale";
    }
}

TEST_F(TicketStack, AValueAboveTheStackShowsItsTopAndAChangeInMidSectionDoesNotJump) {
    animation->SetMultiplier(1, false);
    // The stack has four tickets, so 6 is held at 4. A jump from 1 plays the last section alone
    // instead of all three in turn.
    Change(6);
    EXPECT_EQ(animation->Multiplier(), 4);
    EXPECT_NEAR(animation->SectionStart(), 1.12f, 1e-5f) << "the section ending at the top, however far the jump";

    Change(2);
    Play(0.1f);
    std::vector<TicketMultiplierCurrencyAnimation::Pose> before;
    for (auto* t : tickets) before.push_back(TicketMultiplierCurrencyAnimation::Pose::Read(*Engine::RectTransform::Of(*t)));
    // The direction turns 0.1 s into a shrinking section. The poses are read again before any
    // Advance, so a difference could come from the switch of section alone.
    Change(3);
    for (std::size_t i = 0; i < tickets.size(); ++i) {
        const auto now = TicketMultiplierCurrencyAnimation::Pose::Read(*Engine::RectTransform::Of(*tickets[i]));
        EXPECT_NEAR(glm::distance(now.Position, before[i].Position), 0.0f, 1e-3f) << i;
        EXPECT_NEAR(glm::distance(now.Scale, before[i].Scale), 0.0f, 1e-3f) << i;
        EXPECT_NEAR(now.Angle, before[i].Angle, 1e-2f) << i;
    }
    Play(1.0f);
    EXPECT_EQ(Shown(), 3);

    // Disabling forgets the value. The next one then counts as a first value and shows at once,
    // even though Change asks for animation.
    animation->GetGameObject().SetActive(false);
    EXPECT_EQ(animation->Multiplier(), 0) << "disabled: the next value shows without a section";
    animation->GetGameObject().SetActive(true);
    Change(2);
    EXPECT_FALSE(animation->IsAnimating());
}
