// The panel's shell: the unlock gesture, the pages, input blocking and drag scrolling.
#include "game/devtools/CheatManager.h"
#include "game/devtools/EnginePanelInput.h"
#include "game/devtools/PerformanceStats.h"
#include "game/devtools/MenuDebug.h"

#include "DevToolsTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/devgui/DevGui.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputInstall.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>
#include "game/ui/PopupManager.h"

#include <gtest/gtest.h>

using namespace Frostmere::Runtime::Cheats;
using Corner = MenuDebug::Corner;

namespace {

// Checks which timed taps unlock a debug menu, and how a cheat panel blocks game input, scrolls
// and draws. The Gesture tests feed pointer positions and timestamps to MenuDebug, while the
// CheatPanel tests put a CheatManager through Show, Hide and Update against a fake or the engine's
// input. Pointer state is set before Update, because the panel notices a press, a move or a lifted
// finger there. This page counts its draws so a test can tell that the open page was drawn.
struct Page final : ICheatCategory {
    explicit Page(std::string n) : name(std::move(n)) {}
    std::string name;
    int draws = 0;
    const std::string& Name() const override { return name; }
    void Begin() override {}
    void End() override {}
    void DrawCategory() override {
        ++draws;
        CheatManager::Label("a page");
    }
};

class Gesture : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    DevToolsTest::FakeGameState state;
    DevToolsTest::FakePanelInput input;
    // Takes the input declared above it. Members are built in declaration order, so input must
    // stay first.
    CheatManager panel{input};
    // Set in SetUp and owned by the scene, so it is valid only while the runtime lives.
    Frostmere::UI::PopupManager* popups = nullptr;
    const Engine::Vector2 screen{1000, 2000};

    void SetUp() override {
        auto& scene = runtime.Scenes().CreateScene("Menu");
        popups = &scene.CreateObject("Popups").AddComponent<Frostmere::UI::PopupManager>();
    }
    // Gives a point well inside the wanted corner of the 1000 x 2000 screen. None maps to the
    // centre, which belongs to no corner.
    static Engine::Vector2 Tap(Corner corner) {
        switch (corner) {
        case Corner::UpperLeft: return {10, 10};
        case Corner::UpperRight: return {990, 10};
        case Corner::LowerRight: return {990, 1990};
        case Corner::LowerLeft: return {10, 1990};
        case Corner::None: break;
        }
        return {500, 1000};
    }
};

} // namespace

TEST_F(Gesture, CornersMatchTheFirstRuleThatApplies) {
    struct Case {
        Engine::Vector2 at;
        Corner corner;
    };
    // The zones are a fifth of each side: 200 of 1000 across and 400 of 2000 down. The near edges
    // are exclusive, so x = 199 is in the left zone while x = 200 is not, and likewise y = 399
    // against y = 400.
    const Case cases[] = {{{199, 399}, Corner::UpperLeft},  {{801, 399}, Corner::UpperRight}, {{801, 1601}, Corner::LowerRight},
                          {{199, 1601}, Corner::LowerLeft}, {{200, 100}, Corner::None},       {{500, 1000}, Corner::None},
                          {{100, 400}, Corner::None}};
    for (const auto& c : cases) EXPECT_EQ(MenuDebug::GetCorner(c.at, screen), c.corner) << c.at.x << "," << c.at.y;
}

TEST_F(Gesture, EightCornersInOrderWithinTwoSecondsUnlock) {
    const auto& seq = MenuDebug::UnlockSequence;
    struct Case {
        const char* what;
        std::vector<std::pair<Corner, double>> taps;
        bool unlocks;
    };
    // Tap i lands at start + step * i, so the whole sequence is built with evenly spaced times.
    auto inOrder = [&](double step, double start = 0) {
        std::vector<std::pair<Corner, double>> taps;
        for (std::size_t i = 0; i < seq.size(); ++i) taps.push_back({seq[i], start + step * static_cast<double>(i)});
        return taps;
    };
    // Only the corners trade places. The times keep rising, so the order of corners alone makes
    // this case fail.
    auto swapped = inOrder(0.1);
    std::swap(swapped[2].first, swapped[3].first);
    auto withCentreTap = inOrder(0.1);
    withCentreTap.insert(withCentreTap.begin() + 4, {Corner::None, 0.45});
    auto slowThenRight = inOrder(0.29);                      // last tap at 2.03 s: restarts
    auto retry = inOrder(0.1);
    // Two wrong taps go in front, and the loop below moves the real sequence back by 0.1 s so that
    // it starts after them, running from 0.1 to 0.8.
    retry.insert(retry.begin(), {{Corner::UpperRight, 0}, {Corner::UpperLeft, 0.05}});
    for (std::size_t i = 2; i < retry.size(); ++i) retry[i].second += 0.1;
    const auto full = inOrder(0.1);
    // Eight taps have seven gaps, so a step of 0.2 ends at 1.4 s and a step of 2.0 / 7.0 ends at 2
    // s. The second still unlocks, which makes the limit inclusive.
    const Case cases[] = {
        {"right order, quick", inOrder(0.2), true},
        {"right order, exactly 2 s", inOrder(2.0 / 7.0), true},
        {"right order, too slow", slowThenRight, false},
        {"two corners swapped", swapped, false},
        {"a tap elsewhere in the middle", withCentreTap, false},
        {"a wrong start, then the sequence", retry, true},
        {"only seven taps", std::vector(full.begin(), full.begin() + 7), false},
    };
    for (const auto& c : cases) {
        // Each case gets its own instance, since progress and the unlock are kept there and would
        // leak into the next case.
        MenuDebug menu(state, *popups, panel);
        for (auto [corner, t] : c.taps) menu.OnPointerDown(Tap(corner), screen, 10 + t);
        EXPECT_EQ(menu.IsUnlocked(), c.unlocks) << c.what;
    }
}

TEST_F(Gesture, LeavingTheMenuClearsTheProgress) {
    MenuDebug menu(state, *popups, panel);
    const auto& seq = MenuDebug::UnlockSequence;
    for (int i = 0; i < 4; ++i) menu.OnPointerDown(Tap(seq[static_cast<std::size_t>(i)]), screen, 0.1 * i);
    EXPECT_EQ(menu.UnlockProgress(), 4);
    state.state = Frostmere::GameState::Play;
    // The right corner tapped during play is not merely ignored: it drops the four steps already
    // made.
    menu.OnPointerDown(Tap(seq[4]), screen, 0.5);
    EXPECT_EQ(menu.UnlockProgress(), 0);
    state.state = Frostmere::GameState::Menu;
    // These taps would finish the sequence within 2 s of the first one at 0.0 if the old four
    // still counted, so staying locked proves that they were lost.
    for (std::size_t i = 4; i < seq.size(); ++i) menu.OnPointerDown(Tap(seq[i]), screen, 0.6);
    EXPECT_FALSE(menu.IsUnlocked());
    // A new game scene starts locked: the unlock lives in the instance only.
    for (std::size_t i = 0; i < seq.size(); ++i) menu.OnPointerDown(Tap(seq[i]), screen, 1.0 + 0.1 * static_cast<double>(i));
    EXPECT_TRUE(menu.IsUnlocked());
    EXPECT_FALSE(MenuDebug(state, *popups, panel).IsUnlocked());
}

TEST(CheatPanel, PagesKeepTheFirstOfANameAndAnyPageOfItUnregistersIt) {
    DevToolsTest::FakePanelInput input;
    CheatManager panel(input);
    Page first("Levels"), second("Levels"), other("AB");
    panel.RegisterCategory(first);
    panel.RegisterCategory(other);
    // Dropped, because a page called "Levels" is already registered. The list keeps two entries.
    panel.RegisterCategory(second);
    ASSERT_EQ(panel.Categories().size(), 2u);
    EXPECT_EQ(panel.Categories()[0], &first);
    panel.SelectCategory("AB");
    EXPECT_EQ(panel.CurrentCategory(), &other);
    // An unknown name clears the current page instead of leaving "AB" open.
    panel.SelectCategory("nope");
    EXPECT_EQ(panel.CurrentCategory(), nullptr);
    // This object was never in the list, yet passing it removes the first "Levels" page: pages are
    // matched by name, not by address.
    panel.UnregisterCategory(second);
    ASSERT_EQ(panel.Categories().size(), 1u);
    EXPECT_EQ(panel.Categories()[0], &other);
}

TEST(CheatPanel, GameInputStaysOffUntilTheClosingFingerLifts) {
    DevToolsTest::FakePanelInput input;
    CheatManager panel(input);
    Page page("AB");
    panel.RegisterCategory(page);
    panel.Show();
    panel.SelectCategory("AB");
    EXPECT_TRUE(input.blocked);
    input.At(458, 35, true); // on the close button
    // Lets the panel see the finger down before it is hidden, as happens when a tap on the close
    // button closes it.
    panel.Update();
    panel.Hide();
    EXPECT_FALSE(panel.IsActive());
    EXPECT_EQ(panel.CurrentCategory(), nullptr) << "closing returns to the list";
    // Without the wait, the rest of the closing tap could reach the game underneath.
    for (int frame = 0; frame < 5; ++frame) {
        panel.Update();
        EXPECT_TRUE(input.blocked) << "finger still down, frame " << frame;
    }
    input.pointer.down = false;
    panel.Update();
    EXPECT_FALSE(input.blocked);
    // Input is handed back exactly once, however many frames the finger stayed down.
    EXPECT_EQ(input.unblocks, 1);

    // A quick tap: one frame passes before the input comes back.
    panel.Show();
    panel.Hide();
    panel.Update();
    EXPECT_TRUE(input.blocked);
    panel.Update();
    EXPECT_FALSE(input.blocked);
    // Showing again before that cancels the pending re-enable.
    panel.Show();
    panel.Hide();
    panel.Show();
    // Two updates are what a plain Hide needs to give input back, as the quick tap above shows, so
    // input that is still blocked afterwards means the pending step is gone.
    panel.Update();
    panel.Update();
    EXPECT_TRUE(input.blocked);
}

TEST(CheatPanel, ShortDragsAreTapsAndLongOnesScrollWithoutClicking) {
    DevToolsTest::FakePanelInput input;
    CheatManager panel(input);
    panel.Show();
    // Press, move and release each get their own Update, so the panel sees the drag over three
    // frames.
    auto drag = [&](float x, float fromY, float toY) {
        input.At(x, fromY, true);
        panel.Update();
        input.At(x, toY, true);
        panel.Update();
        input.At(x, toY, false);
        panel.Update();
    };
    drag(200, 500, 492); // 8 units: a tap
    EXPECT_EQ(panel.ScrollPosition().y, 0);
    EXPECT_FALSE(panel.SuppressesNextClick());
    drag(200, 500, 400); // finger up by 100: the content follows
    EXPECT_FLOAT_EQ(panel.ScrollPosition().y, 100);
    // The flag keeps the release at the end of a drag from counting as a click on whatever lies
    // under the finger.
    EXPECT_TRUE(panel.SuppressesNextClick());
    // The offset is 100 and the finger moves down by 200, which would give -100, so the result is
    // held at 0.
    drag(200, 300, 500); // back down past the top stops at 0
    EXPECT_EQ(panel.ScrollPosition().y, 0);
    // The same upward drag of 200 at x = 200 would scroll the content. At x = 470 it must not.
    drag(470, 500, 300); // on the scrollbar strip
    EXPECT_EQ(panel.ScrollPosition().y, 0);
}

TEST(CheatPanel, DrawsTheListAndTheOpenPageInAnImGuiFrame) {
    Engine::Runtime runtime;
    Engine::DevGui gui(nullptr, nullptr, {490, 900});
    DevToolsTest::FakePanelInput input;
    input.screen = {490, 900};
    CheatManager panel(input);
    Page page("AB");
    panel.RegisterCategory(page);
    gui.AddOverlay("panel", [&] { panel.DrawGUI(); });
    // The overlay host is switched on first, so the zero vertices below come from the hidden panel
    // and not from a hidden host.
    gui.SetVisible(true);
    gui.DrawFrame();
    EXPECT_EQ(gui.LastVertexCount(), 0) << "hidden panels draw nothing";
    panel.Show();
    gui.DrawFrame();
    const int listVertices = gui.LastVertexCount();
    EXPECT_GT(listVertices, 0);
    panel.SelectCategory("AB");
    gui.DrawFrame();
    // One draw for three frames: neither the hidden frame nor the list frame draws the page.
    EXPECT_EQ(page.draws, 1);
}

TEST(CheatPanel, WhileShownTheMenuAndThePlayerActionsGetNoInput) {
    Engine::Runtime runtime;
    Engine::InputSettings settings;
    settings.headless = true;
    auto& input = Engine::InstallInput(runtime, settings);
    auto& ui = runtime.AddSystem<Engine::UiSystem>(runtime);
    Engine::InputActionMap* player = input.Actions().FindMap("Player");
    ASSERT_NE(player, nullptr);
    EnginePanelInput engineInput(runtime);
    CheatManager panel(engineInput);

    panel.Show();
    // Show has to shut two separate paths, the player's action map and the UI events.
    EXPECT_FALSE(player->Enabled());
    EXPECT_TRUE(ui.Events().IsBlocked());
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 440;
    press.button.y = 30;
    input.HandleEvent(press);
    EXPECT_TRUE(engineInput.Pointer().down);
    panel.Hide();
    // Two updates would be enough with the finger up. Here the button is still held, so the block
    // stays.
    panel.Update();
    panel.Update();
    EXPECT_FALSE(player->Enabled()) << "the closing tap is still down";
    // Copied from the press so that button and position match and only the type differs.
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    input.HandleEvent(release);
    panel.Update();
    EXPECT_TRUE(player->Enabled());
    EXPECT_FALSE(ui.Events().IsBlocked());

    // A map the game had switched off itself stays off.
    player->Disable();
    panel.Show();
    panel.Hide();
    panel.Update();
    panel.Update();
    // The block has ended by now, so giving input back must restore the map's earlier state rather
    // than enable it regardless.
    EXPECT_FALSE(player->Enabled());
}

TEST(CheatPanel, TheFrameRateOverlayDrawsOnlyWhenSwitchedOn) {
    Engine::DevGui gui(nullptr, nullptr, {490, 900});
    PerformanceStats::FpsCounterOverlay overlay;
    overlay.Update(1.0f / 60);
    gui.AddOverlay("fps", [&] { overlay.DrawGUI(900, 0, 0); });
    gui.SetVisible(true);
    gui.DrawFrame();
    // The overlay already has a frame time from Update, so only the Enabled flag keeps it from
    // drawing.
    EXPECT_EQ(gui.LastVertexCount(), 0);
    overlay.Enabled = true;
    gui.DrawFrame();
    gui.DrawFrame();
    EXPECT_GT(gui.LastVertexCount(), 0);
    // A frame of 1/60 s is 60 frames per second, and 1000 / 60 = 16.67 ms is rounded to one
    // decimal.
    EXPECT_EQ(overlay.Text(), "60 FPS (16.7 ms)");
}
