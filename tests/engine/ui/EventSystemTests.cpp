#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/input/InputDeviceState.h"
#include "engine/ui/IPointerSource.h"
#include "engine/ui/InputPointerSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiTestDriver.h"

#include <SDL.h>

#include <memory>

using namespace Engine;

namespace {

Image& Box(GameObject& parent, const char* name, Rect r) {
    auto& rect = parent.CreateChild(name).AddComponent<RectTransform>();
    rect.Place({0, 0}, {0, 0}, r.Min(), r.Size());
    rect.SetPivot({0, 0});
    return rect.GetGameObject().AddComponent<Image>();
}

Button& ButtonAt(GameObject& parent, const char* name, Rect r, int& clicks) {
    Image& image = Box(parent, name, r);
    auto& button = image.GetGameObject().AddComponent<Button>();
    button.SetTargetGraphic(&image);
    button.OnClick.AddPersistentListener([&clicks] { ++clicks; });
    return button;
}

} // namespace

TEST_F(UiFixture, RaycastFindsTopMostAcrossCanvasesAndHonoursCanvasGroups) {
    auto& low = PlainCanvas("Low", 0);
    auto& high = PlainCanvas("High", 10);
    auto& overlay = PlainCanvas("Overlay", 5);
    Image& under = Box(low, "Under", {0, 0, 400, 400});
    Image& lowTop = Box(low, "LowTop", {0, 0, 200, 200});   // later sibling: drawn over Under
    Image& popup = Box(high, "Popup", {100, 100, 100, 100});
    Image& glass = Box(overlay, "Glass", {0, 0, 400, 400});
    auto& glassGroup = glass.GetGameObject().AddComponent<CanvasGroup>();
    glassGroup.SetBlocksRaycasts(false);
    Image& decoration = Box(high, "Decoration", {300, 300, 50, 50});
    decoration.SetRaycastTarget(false);

    struct Case {
        Vector2 point;
        Graphic* expected;
    };
    const Case cases[] = {
        {{150, 150}, &popup},      // highest sort order wins over a lower canvas
        {{50, 50}, &lowTop},       // within a canvas the later sibling wins
        {{300, 300}, &under},      // glass lets rays through; decoration is not a target
        {{600, 600}, nullptr},
    };
    ui.Refresh();
    for (const auto& c : cases) EXPECT_EQ(ui.RaycastGraphic(c.point), c.expected);

    // A group that blocks again, nested under one that does not, still lets rays through.
    glassGroup.SetBlocksRaycasts(true);
    ui.Refresh();
    EXPECT_EQ(ui.RaycastGraphic({300, 300}), &glass);
    EXPECT_EQ(ui.RaycastGraphic({150, 150}), &popup);
    auto& popupGroup = high.AddComponent<CanvasGroup>();
    popupGroup.SetBlocksRaycasts(false);
    auto& inner = popup.GetGameObject().AddComponent<CanvasGroup>();
    inner.SetBlocksRaycasts(true);
    ui.Refresh();
    EXPECT_EQ(ui.RaycastGraphic({150, 150}), &glass);
    inner.SetIgnoreParentGroups(true);
    ui.Refresh();
    EXPECT_EQ(ui.RaycastGraphic({150, 150}), &popup);
}

TEST_F(UiFixture, ClickNeedsDownAndUpOnTheSameSelectable) {
    auto& canvas = PlainCanvas();
    int clicksA = 0, clicksB = 0;
    Button& a = ButtonAt(canvas, "A", {0, 0, 100, 100}, clicksA);
    ButtonAt(canvas, "B", {200, 0, 100, 100}, clicksB);
    UiTestDriver driver(ui);

    driver.Click({50, 50});
    EXPECT_EQ(clicksA, 1);
    // Down on A, up on B: neither clicks.
    driver.Down({50, 50});
    EXPECT_EQ(a.CurrentState(), Selectable::State::Pressed);
    driver.Move({250, 50});
    EXPECT_EQ(a.CurrentState(), Selectable::State::Normal);
    driver.Up({250, 50});
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
    // Leaving and coming back before the release still clicks.
    driver.Down({50, 50});
    driver.Move({500, 500});
    driver.Move({60, 60});
    driver.Up({60, 60});
    EXPECT_EQ(clicksA, 2);
    EXPECT_EQ(a.CurrentState(), Selectable::State::Highlighted);
    // A child label without its own handler passes the click to the button.
    Box(a.GetGameObject(), "Label", {10, 10, 20, 20});
    driver.Click({15, 15});
    EXPECT_EQ(clicksA, 3);
    // Not interactable, directly or through a canvas group: no click, disabled state.
    canvas.AddComponent<CanvasGroup>().SetInteractable(false);
    driver.Click({50, 50});
    EXPECT_EQ(clicksA, 3);
    runtime.Frame(0.016);
    EXPECT_EQ(a.CurrentState(), Selectable::State::Disabled);
    // Clicking by path finds the object's centre; hidden objects cannot be clicked.
    canvas.GetComponent<CanvasGroup>()->SetInteractable(true);
    EXPECT_TRUE(driver.Click("Canvas/B"));
    EXPECT_EQ(clicksB, 1);
    canvas.FindChild("B")->SetActive(false);
    EXPECT_FALSE(driver.Click("Canvas/B"));
    EXPECT_FALSE(driver.Click("Canvas/Missing"));
}

TEST_F(UiFixture, TogglesInAGroupKeepOneOnAndSliderFollowsThePointer) {
    auto builder = Builder();
    auto& canvas = PlainCanvas();
    auto& group = canvas.AddComponent<ToggleGroup>();
    Toggle* toggles[3];
    for (int i = 0; i < 3; ++i) {
        toggles[i] = &builder.CreateToggle(canvas, "T" + std::to_string(i), "Option");
        toggles[i]->GetGameObject().GetComponent<RectTransform>()->Place({0, 0}, {0, 0}, {0, i * 100.0f}, {300, 80});
        toggles[i]->SetGroup(&group);
    }
    int changes = 0;
    auto onChanged = toggles[1]->OnValueChanged.AddListener([&](bool) { ++changes; });
    UiTestDriver driver(ui);
    driver.Click({150, 140});
    EXPECT_TRUE(toggles[1]->IsOn());
    driver.Click({150, 240});
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_FALSE(toggles[1]->IsOn());
    EXPECT_EQ(changes, 2);
    driver.Click({150, 240}); // the last one on stays on
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_EQ(group.ActiveToggle(), toggles[2]);

    Slider& slider = builder.CreateSlider(canvas, "Volume", Color(0, 1, 0, 1));
    slider.GetGameObject().GetComponent<RectTransform>()->Place({0, 0}, {0, 0}, {0, 500}, {424, 60});
    slider.SetRange(0, 10);
    slider.SetWholeNumbers(true);
    float last = -1;
    auto onSlid = slider.OnValueChanged.AddListener([&](float v) { last = v; });
    // The track runs from x = 12 to 412 (400 long) inside the slider's left edge.
    driver.Drag({212, 530}, {312, 530});
    EXPECT_EQ(slider.Value(), 8);
    EXPECT_EQ(last, 8);
    driver.Click({10000, 530}); // outside: nothing
    EXPECT_EQ(slider.Value(), 8);
}

TEST_F(UiFixture, ScrollViewClampsAndSpringsBackAndDragCancelsTheButtonPress) {
    auto builder = Builder();
    auto& canvas = PlainCanvas();
    ScrollRect& scroll = builder.CreateScrollView(canvas, "List", 0);
    scroll.GetGameObject().GetComponent<RectTransform>()->Place({0, 0}, {0, 0}, {500, 500}, {400, 300});
    RectTransform* content = scroll.Content();
    int clicks = 0;
    for (int i = 0; i < 10; ++i) {
        Button& row = builder.CreateButton(content->GetGameObject(), "Row" + std::to_string(i), "Row", Color(1, 1, 1, 1), 20);
        row.OnClick.AddPersistentListener([&] { ++clicks; });
        row.GetGameObject().AddComponent<LayoutElement>().SetPreferredSize(-1, 100);
    }
    UiTestDriver driver(ui);
    ui.Refresh();
    EXPECT_NEAR(content->Size().y, 1000, 0.01f);
    EXPECT_NEAR(scroll.NormalizedPosition().y, 1, 1e-3f); // at the top

    struct Case {
        ScrollRect::MovementType movement;
        float dragBy;       // pointer travel up (content moves up: later rows come in)
        float expectedMin;  // content offset right after the drag
        float expectedMax;
    };
    const Case cases[] = {
        {ScrollRect::MovementType::Clamped, 2000, 700, 700},   // 1000 content - 300 view
        {ScrollRect::MovementType::Clamped, -500, 0, 0},
        {ScrollRect::MovementType::Elastic, -200, -120, -1},   // past the top: rubber-banded, less than dragged
        {ScrollRect::MovementType::Unrestricted, -200, -200, -200},
    };
    for (const auto& c : cases) {
        scroll.SetMovementType(c.movement);
        scroll.SetInertia(false);
        scroll.SetNormalizedPosition(1, 1);
        driver.Drag({700, 600}, {700, 600 + c.dragBy}, 10);
        float offset = content->AnchoredPosition().y;
        EXPECT_GE(offset, c.expectedMin - 0.5f);
        EXPECT_LE(offset, c.expectedMax + 0.5f);
    }
    EXPECT_EQ(clicks, 0); // every drag began on a row, none clicked it

    // Elastic overshoot springs back to the edge over a few frames.
    scroll.SetMovementType(ScrollRect::MovementType::Elastic);
    scroll.SetNormalizedPosition(1, 1);
    driver.Drag({700, 600}, {700, 400}, 10);
    EXPECT_LT(content->AnchoredPosition().y, -1);
    for (int i = 0; i < 60; ++i) runtime.Frame(1.0 / 60);
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 0.5f);

    // Inertia carries a flick on after release, and stops inside the limits.
    scroll.SetInertia(true);
    driver.Down({700, 550});
    for (int i = 1; i <= 5; ++i) {
        driver.Move({700, 550 + i * 30.0f});
        runtime.Frame(1.0 / 60);
    }
    driver.Up({700, 700});
    float released = content->AnchoredPosition().y;
    for (int i = 0; i < 10; ++i) runtime.Frame(1.0 / 60);
    EXPECT_GT(content->AnchoredPosition().y, released + 5);
    for (int i = 0; i < 400; ++i) runtime.Frame(1.0 / 60);
    EXPECT_GE(content->AnchoredPosition().y, -0.5f);
    EXPECT_LE(content->AnchoredPosition().y, 700.5f);
    EXPECT_EQ(scroll.Velocity(), Vector2(0, 0));

    // A plain tap on a row still clicks it.
    driver.Click({700, 750});
    EXPECT_EQ(clicks, 1);
}

namespace {

// Pointers as a platform would report them, one list per frame.
struct ScriptedPointers final : IPointerSource {
    std::vector<PointerSample> next;
    void ReadPointers(std::vector<PointerSample>& out) override { out = next; }
};

// Keys as the platform reports them: each press is seen once, even a tap shorter than a frame.
struct Keys {
    InputDeviceState& devices;
    Runtime& runtime;
    void Tap(int scancode, bool shift = false) {
        if (shift) devices.SetKey(SDL_SCANCODE_LSHIFT, true);
        devices.SetKey(scancode, true);
        devices.SetKey(scancode, false);
        if (shift) devices.SetKey(SDL_SCANCODE_LSHIFT, false);
        runtime.Frame(1.0 / 60);
    }
};

} // namespace

// Only the primary button clicks. Keys move a visible focus over what a tap could reach: the
// first key shows it on the biggest control, arrows go the nearest way, Tab in reading order,
// Enter presses; a popup's backdrop keeps it in the popup; a tap hides the ring again.
TEST_F(UiFixture, KeysMoveAVisibleFocusOverReachableControlsAndEnterPressesIt) {
    auto& canvas = PlainCanvas();
    int clicksA = 0, clicksB = 0, clicksC = 0, clicksD = 0;
    Button& a = ButtonAt(canvas, "A", {0, 1800, 100, 100}, clicksA);
    Button& b = ButtonAt(canvas, "B", {200, 1800, 100, 100}, clicksB);
    Button& c = ButtonAt(canvas, "C", {0, 1000, 300, 150}, clicksC); // the biggest
    InputDeviceState devices;
    InputPointerSource source(devices, ui);
    ui.SetPointerSource(&source);
    runtime.Frame(1.0 / 60);
    Keys keys{devices, runtime};
    auto focus = [this] { return ui.Events().Selected(); };

    keys.Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(focus(), &c.GetGameObject()) << "the first key shows the focus on the main button";
    EXPECT_EQ(clicksC, 0) << "and presses nothing";
    EXPECT_EQ(ui.Navigation().VisibleFocus(), &c.GetGameObject());
    keys.Tap(SDL_SCANCODE_UP);
    EXPECT_EQ(focus(), &a.GetGameObject()) << "straight up beats the nearer one to the side";
    keys.Tap(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(focus(), &b.GetGameObject());
    keys.Tap(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(focus(), &b.GetGameObject()) << "nothing further right: the focus stays";
    keys.Tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(focus(), &c.GetGameObject()) << "reading order: A, B, then C below";
    keys.Tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(focus(), &a.GetGameObject()) << "Tab wraps round";
    keys.Tap(SDL_SCANCODE_TAB, true);
    EXPECT_EQ(focus(), &c.GetGameObject()) << "Shift+Tab goes back";
    keys.Tap(SDL_SCANCODE_RETURN);
    keys.Tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(clicksC, 2) << "Enter and Space press";

    // During a run the arrows and Space steer and launch; Tab and Enter still work.
    ui.Navigation().SetSharedKeysNavigate(false);
    keys.Tap(SDL_SCANCODE_UP);
    keys.Tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(focus(), &c.GetGameObject());
    EXPECT_EQ(clicksC, 2);
    keys.Tap(SDL_SCANCODE_TAB);
    keys.Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(clicksA, 1);
    ui.Navigation().SetSharedKeysNavigate(true);

    // A popup over a full-screen backdrop: only its own button is reached, and the focus starts there.
    auto& popup = PlainCanvas("Popup", 10);
    auto& dim = Box(popup, "Dim", {0, 0, 1000, 2000}).GetGameObject().AddComponent<Button>();
    dim.SetNavigable(false);
    Button& d = ButtonAt(popup, "D", {600, 500, 100, 100}, clicksD);
    ui.Refresh();
    keys.Tap(SDL_SCANCODE_DOWN);
    EXPECT_EQ(focus(), &d.GetGameObject());
    for (int k : {SDL_SCANCODE_UP, SDL_SCANCODE_LEFT, SDL_SCANCODE_TAB}) keys.Tap(k);
    EXPECT_EQ(focus(), &d.GetGameObject()) << "the buttons under the backdrop are out of reach";
    keys.Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(clicksD, 1);
    popup.SetActive(false);
    ui.Refresh();

    // A click hides the ring; the next key shows it on the clicked button without pressing it.
    devices.SetMousePosition({250, 150});
    devices.SetMouseButton(1, true);
    devices.SetMouseButton(1, false);
    runtime.Frame(1.0 / 60);
    EXPECT_EQ(clicksB, 1);
    EXPECT_EQ(ui.Navigation().VisibleFocus(), nullptr);
    keys.Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(clicksB, 1);
    keys.Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(clicksB, 2);
    b.SetInteractable(false);
    keys.Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(clicksB, 2) << "a control that cannot be pressed now is not";

    // Right clicks focus and click nothing.
    ScriptedPointers pointers;
    ui.SetPointerSource(&pointers);
    PointerSample right{-1, {50, 150}, true};
    right.button = PointerButton::Secondary;
    pointers.next = {right};
    runtime.Frame(1.0 / 60);
    pointers.next = {{-1, {50, 150}, false}};
    runtime.Frame(1.0 / 60);
    EXPECT_EQ(clicksA, 1);
    ui.SetPointerSource(nullptr);
}

// Arrows reach the rows of a list that are scrolled out of sight, and the list follows; the
// mouse wheel scrolls it.
TEST_F(UiFixture, FocusScrollsAListToRowsOutOfSightAndTheWheelScrollsIt) {
    auto builder = Builder();
    auto& canvas = PlainCanvas();
    ScrollRect& scroll = builder.CreateScrollView(canvas, "List", 0);
    scroll.GetGameObject().GetComponent<RectTransform>()->Place({0, 0}, {0, 0}, {500, 500}, {400, 300});
    scroll.SetInertia(false);
    RectTransform* content = scroll.Content();
    std::vector<Button*> rows;
    int clicks = 0;
    for (int i = 0; i < 10; ++i) {
        Button& row = builder.CreateButton(content->GetGameObject(), "Row" + std::to_string(i), "Row", Color(1, 1, 1, 1), 20);
        row.OnClick.AddPersistentListener([&] { ++clicks; });
        row.GetGameObject().AddComponent<LayoutElement>().SetPreferredSize(-1, 100);
        rows.push_back(&row);
    }
    InputDeviceState devices;
    InputPointerSource source(devices, ui);
    ui.SetPointerSource(&source);
    runtime.Frame(1.0 / 60);
    Keys keys{devices, runtime};
    keys.Tap(SDL_SCANCODE_TAB);
    ASSERT_EQ(ui.Events().Selected(), &rows[0]->GetGameObject());
    for (int i = 0; i < 9; ++i) keys.Tap(SDL_SCANCODE_DOWN);
    EXPECT_EQ(ui.Events().Selected(), &rows[9]->GetGameObject());
    EXPECT_NEAR(scroll.NormalizedPosition().y, 0, 1e-3f) << "scrolled to the bottom to show the last row";
    keys.Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(clicks, 1);

    // Two notches up over the list: 60 pixels back towards the top.
    devices.SetMousePosition({700, 2000 - 650});
    const float before = content->AnchoredPosition().y;
    devices.AddWheel({0, 2});
    runtime.Frame(1.0 / 60);
    EXPECT_NEAR(content->AnchoredPosition().y, before - 60, 0.5f);
    ui.SetPointerSource(nullptr);
}

// Tab reaches every control once a round, whatever the focus sets moving: a list scrolled to
// the row it reached, a focused control that grows out of its row. A list's rows come together.
TEST_F(UiFixture, TabStepsThroughEveryControlOnceARoundWhatEverTheFocusMoves) {
    auto builder = Builder();
    auto& canvas = PlainCanvas();
    int clicks = 0;
    Button& top = ButtonAt(canvas, "Top", {0, 1500, 200, 100}, clicks);
    ScrollRect& scroll = builder.CreateScrollView(canvas, "List", 0);
    scroll.GetGameObject().GetComponent<RectTransform>()->Place({0, 0}, {0, 0}, {500, 1000}, {400, 300});
    scroll.SetInertia(false);
    for (int i = 0; i < 6; ++i)
        builder.CreateButton(scroll.Content()->GetGameObject(), "Row" + std::to_string(i), "Row", Color(1, 1, 1, 1), 20)
            .GetGameObject()
            .AddComponent<LayoutElement>()
            .SetPreferredSize(-1, 100);
    ButtonAt(canvas, "Bottom", {0, 600, 300, 150}, clicks);
    InputDeviceState devices;
    InputPointerSource source(devices, ui);
    ui.SetPointerSource(&source);
    runtime.Frame(1.0 / 60);
    Keys keys{devices, runtime};
    keys.Tap(SDL_SCANCODE_TAB); // shows the focus on the biggest
    std::string walk;
    for (int i = 0; i < 16; ++i) {
        keys.Tap(SDL_SCANCODE_TAB);
        GameObject* focus = ui.Events().Selected();
        walk += (focus ? focus->Name() : std::string("-")) + " ";
        // Focused, the top button drops down beside the list's rows, as a highlight may move it.
        auto* rect = top.GetGameObject().GetComponent<RectTransform>();
        rect->SetAnchoredPosition(focus == &top.GetGameObject() ? Vector2(0, 1100) : Vector2(0, 1500));
        ui.Refresh();
    }
    EXPECT_EQ(walk, "Top Row0 Row1 Row2 Row3 Row4 Row5 Bottom Top Row0 Row1 Row2 Row3 Row4 Row5 Bottom ");
    ui.SetPointerSource(nullptr);
}

TEST_F(UiFixture, TouchesFromAPointerSourceClickAndLeaveWhenLifted) {
    auto& canvas = PlainCanvas();
    int clicksA = 0, clicksB = 0;
    Button& a = ButtonAt(canvas, "A", {0, 0, 100, 100}, clicksA);
    ButtonAt(canvas, "B", {200, 0, 100, 100}, clicksB);
    ScriptedPointers pointers;
    ui.SetPointerSource(&pointers);
    runtime.Frame(1.0 / 60); // first layout
    auto frame = [&](std::vector<PointerSample> samples) {
        pointers.next = std::move(samples);
        runtime.Frame(1.0 / 60);
    };
    // Two fingers at once, each on its own button; the second slides off before lifting.
    frame({{0, {50, 50}, true}, {1, {250, 50}, true}});
    EXPECT_EQ(a.CurrentState(), Selectable::State::Pressed);
    frame({{0, {50, 50}, false}, {1, {400, 50}, true}});
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(a.CurrentState(), Selectable::State::Normal); // a lifted finger hovers nothing
    frame({{1, {400, 50}, false}});
    EXPECT_EQ(clicksB, 0);
    // A finger that vanishes without a release report is cancelled: released, no click.
    frame({{2, {50, 50}, true}});
    frame({});
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(a.CurrentState(), Selectable::State::Normal);
    EXPECT_EQ(ui.Events().Pointer(2), nullptr);
    ui.SetPointerSource(nullptr);
}

TEST_F(UiFixture, APressAndReleaseWithinOneFrameStillClicks) {
    auto& canvas = PlainCanvas();
    int clicks = 0;
    ButtonAt(canvas, "Play", {0, 0, 100, 100}, clicks);
    InputDeviceState devices;
    InputPointerSource source(devices, ui);
    ui.SetPointerSource(&source);
    runtime.Frame(1.0 / 60);
    // Screen y runs down from the top of the 2000-pixel screen.
    devices.SetMousePosition({50, 1950});
    devices.SetMouseButton(1, true);
    devices.SetMouseButton(1, false);
    runtime.Frame(1.0 / 60);
    EXPECT_EQ(clicks, 1) << "a mouse click shorter than a frame";
    devices.TouchDown(3, {50, 1950});
    devices.TouchUp(3);
    runtime.Frame(1.0 / 60);
    EXPECT_EQ(clicks, 2) << "a touchpad tap";
    // Two quick clicks in one frame are two clicks; one that lands off the button is none.
    for (int i = 0; i < 2; ++i) {
        devices.SetMouseButton(1, true);
        devices.SetMouseButton(1, false);
    }
    devices.SetMousePosition({500, 500});
    devices.SetMouseButton(1, true);
    devices.SetMouseButton(1, false);
    runtime.Frame(1.0 / 60);
    EXPECT_EQ(clicks, 4);
    ui.SetPointerSource(nullptr);
}

namespace {

struct ClickCounter {
    explicit ClickCounter(UiEvent<>& event) : clicked(event.AddListener([this] { ++clicks; })) {}
    int clicks = 0;
    Connection clicked;
};

} // namespace

TEST(UiEventTest, ADestroyedListenerIsNeverCalledAndTheEventMayGoFirst) {
    auto event = std::make_unique<UiEvent<>>();
    std::unique_ptr<ClickCounter> later;
    int firstCalls = 0;
    Connection first = event->AddListener([&] {
        ++firstCalls;
        later.reset(); // destroys a listener later in this very invocation
    });
    later = std::make_unique<ClickCounter>(*event);
    event->Invoke();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(event->ListenerCount(), 1u);

    Connection moved = std::move(first);
    event->Invoke();
    EXPECT_EQ(firstCalls, 2);
    event.reset();
    EXPECT_FALSE(moved.Connected());
    moved.Release(); // the event is gone: nothing to touch
}
