// The older transitions: a fade under a hidden parent shows at once, a reversed turn picks up
// where it was, the back key closes only the newest window, and the twin stays animated.
#include "UiTestFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "game/ui/legacy/Transitions.h"

#include <gtest/gtest.h>

using namespace Frostmere;

namespace {

// Builds transitions whose starting state is fixed before they wake, and moves time in steps that
// match their length, so that the expected values can be worked out by counting frames.
class LegacyTest : public UiTestFixture {
protected:
    template <typename T>
    T& Make(Engine::GameObject* parent, const char* name, float baseTime) {
        auto& o = Rect(parent, name);
        o.SetActive(false); // set up before it wakes
        o.AddComponent<Engine::CanvasGroup>();
        auto& t = o.AddComponent<T>();
        // The value the transition rests at on waking: 0 starts it off, 1 starts it on. It is set
        // while the object is inactive, so that waking finds it in place.
        t.m_baseTime = baseTime;
        o.SetActive(true);
        return t;
    }
    // Frames of exactly a tenth of the turn (0.03 s of real time).
    void Tenths(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(0.03);
    }
};

} // namespace

TEST_F(LegacyTest, AFadeUnderAHiddenParentShowsAtOnceAndHidesItselfWhenFaded) {
    auto& parent = Rect(nullptr, "Parent");
    auto& fade = Make<Fade>(&parent, "Fade", 0);
    Tenths(1);
    EXPECT_FALSE(fade.GetGameObject().ActiveSelf()) << "faded out and disabled";
    parent.SetActive(false);
    // No frame runs between this call and the checks, so the full value and alpha must come from
    // the call itself.
    fade.TurnOn(false);
    EXPECT_TRUE(fade.GetGameObject().ActiveSelf());
    EXPECT_TRUE(fade.IsShowed());
    EXPECT_EQ(fade.Value(), 1);
    EXPECT_EQ(fade.GetGameObject().GetComponent<Engine::CanvasGroup>()->Alpha(), 1);

    parent.SetActive(true);
    fade.TurnOff(false);
    // One frame more than the ten a full turn takes, so that rounding in the summed time can't
    // leave it just short of its end.
    Tenths(11);
    EXPECT_FALSE(fade.GetGameObject().ActiveSelf());
    fade.TurnOn(false); // from hidden: starts at nothing
    EXPECT_TRUE(fade.GetGameObject().ActiveSelf());
    // The group takes no clicks while it is still fading in; they are let through to it once the
    // turn is complete.
    EXPECT_FALSE(fade.GetGameObject().GetComponent<Engine::CanvasGroup>()->BlocksRaycasts());
    Tenths(11);
    EXPECT_TRUE(fade.GetGameObject().GetComponent<Engine::CanvasGroup>()->BlocksRaycasts());
}

TEST_F(LegacyTest, ATurnReversedAtFourTenthsCountsFortyPercentDone) {
    auto& parent = Rect(nullptr, "Parent");
    auto& t = Make<Transition>(&parent, "T", 1);
    Tenths(1);
    ASSERT_EQ(t.Value(), 1);
    t.TurnOff(false);
    Tenths(6);
    // Six tenths of the way down from 1 leaves 0.4.
    ASSERT_NEAR(t.Value(), 0.4f, 1e-3f);
    t.TurnOn(false);
    // The value changes at the call, before any frame: 0.4 counts as progress on the eased way up,
    // and 1 - (1 - 0.4)² = 0.64. The remaining 60 percent takes six tenths, so the turn still runs
    // after five and ends with the sixth.
    EXPECT_NEAR(t.Value(), 0.64f, 1e-3f);
    Tenths(5);
    EXPECT_TRUE(t.Turning());
    Tenths(1);
    EXPECT_EQ(t.Value(), 1);
    EXPECT_FALSE(t.Turning());
}

TEST_F(LegacyTest, TheBackKeyClosesOnlyTheNewestWindowAndOnlyWhenItAllows) {
    auto& parent = Rect(nullptr, "Parent");
    auto& first = Make<Window>(&parent, "First", 0);
    auto& second = Make<Window>(&parent, "Second", 0);
    Tenths(1);
    first.TurnOn(false);
    // Turned on last, so this is the newest. The list is static and shared between tests, so the
    // count of two below also needs it to have been empty before.
    second.TurnOn(false);
    second.m_closeOnBackPressed = false;
    ASSERT_EQ(WindowsManager::OpenedWindows().size(), 2u);
    auto* listener = runtime.Scenes().PersistentScene().Find("windows_manager_listener");
    ASSERT_NE(listener, nullptr);
    listener->GetComponent<WindowsManagerListener>()->OnEscapePressedEvent(); // the back key
    EXPECT_EQ(WindowsManager::OpenedWindows().size(), 2u) << "the newest refuses; the older stays too";
    // The same refusal is checked on the direct call, past the listener.
    WindowsManager::CloseLastWindow();
    EXPECT_EQ(WindowsManager::OpenedWindows().size(), 2u) << "the newest refuses; the older stays too";
    // Closing through the window itself isn't held back by m_closeOnBackPressed. It leaves the
    // list at once, which makes the first window the newest and open to the next call.
    second.HideBack(); // its own button
    EXPECT_EQ(WindowsManager::OpenedWindows().size(), 1u);
    WindowsManager::CloseLastWindow();
    EXPECT_TRUE(WindowsManager::OpenedWindows().empty());
    EXPECT_FALSE(first.IsOn());
}

TEST_F(LegacyTest, TheTwinTurnsFromItsProgressAndEndsWithoutAFinalSet) {
    auto& o = Rect(nullptr, "Twin");
    o.SetActive(false);
    auto& twin = o.AddComponent<UIKit::Transition>();
    // Set by hand here because the duration must be 0.3 s for a frame of Tenths to be a tenth of
    // this turn.
    twin.m_duration = 0.3f;
    twin.m_baseTime = 0.2f;
    o.SetActive(true);
    Tenths(1);
    EXPECT_FALSE(twin.IsOn());
    EXPECT_NEAR(twin.Value(), 0.2f, 1e-4f);
    twin.TurnOn(); // 20 % counted done, from the progress
    // The eased value of 20 percent: 1 - 0.8² = 0.36. Eight tenths remain.
    EXPECT_NEAR(twin.Value(), 0.36f, 1e-4f);
    Tenths(8);
    // A tolerance is needed, since the last step isn't followed by setting the value to exactly 1.
    EXPECT_NEAR(twin.Value(), 1, 1e-4f);
}
