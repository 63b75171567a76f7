// Action callbacks from scripted input and from device events.
#include "engine/core/Runtime.h"
#include "engine/input/InputInstall.h"
#include "engine/platform/SdlEventPump.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Engine::Vector2;

namespace {

// Every callback of the Player map, as "Jump performed 1" style lines.
class InputTest : public ::testing::Test {
protected:
    // Listens to every action of the Player map, not just the one under test, so an action that
    // fires unexpectedly shows up as an extra line and fails the comparison.
    void SetUp() override {
        for (auto& action : input.Actions().FindMap("Player")->Actions()) {
            // Builds one callback per phase. The inner lambda keeps only the pointer to the phase
            // name, which is fine for the string literals passed below.
            auto record = [this](const char* what) {
                return [this, what](const Engine::InputCallbackContext& c) {
                    const Vector2 v = c.ReadVector2();
                    std::string line = c.action.Name() + " " + what;
                    if (c.action.Type() == Engine::InputActionType::Button) line += c.ReadButton() ? " 1" : " 0";
                    else line += " " + Round(v.x) + "," + Round(v.y);
                    log.push_back(line);
                };
            };
            // The connection has to be stored: destroying it unsubscribes the callback.
            connections.push_back(action->OnPerformed(record("performed")));
            connections.push_back(action->OnCanceled(record("canceled")));
        }
    }
    // Prints hundredths as a whole number, so 0.7071 becomes 71 and expected lines can be compared
    // as text without float noise.
    static std::string Round(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))); }
    // Hands over the lines and leaves the log empty, so each check covers only what happened since
    // the previous one.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    // Goes straight to HandleEvent, bypassing the SDL queue. Callbacks fire inside that call, so
    // device tests can check the log without running a frame.
    void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        input.HandleEvent(e);
    }
    // Here pad is the instance id that SDL puts in its controller events, not an index into the
    // connected pads.
    void PadButton(int pad, SDL_GameControllerButton button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = pad;
        e.cbutton.button = static_cast<Uint8>(button);
        input.HandleEvent(e);
    }
    // Takes the raw SDL value, from -32768 to 32767, where negative Y means up.
    void PadAxis(int pad, SDL_GameControllerAxis axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = pad;
        e.caxis.axis = static_cast<Uint8>(axis);
        e.caxis.value = value;
        input.HandleEvent(e);
    }

    Engine::Runtime runtime;
    // The 800 by 600 size is what turns normalised touch positions into pixels in the pointer
    // test. Initialised after runtime, which it is installed into.
    Engine::InputSystem& input = Engine::InstallInput(runtime, {true, {800, 600}});
    std::vector<std::string> log;
    // Declared last so it is destroyed first: the callbacks capture this fixture and write to log,
    // and must be disconnected before log goes away.
    std::vector<Engine::Connection> connections;
};

using Lines = std::vector<std::string>;

} // namespace

// Scripted values are checked after a frame has run, unlike device events, which report at once.
TEST_F(InputTest, ScriptedPressReleaseAndStickMoves) {
    auto& script = input.Scripted();
    script.SetButton("Player/Jump", true);
    runtime.Frame(1.0 / 60);
    script.SetButton("Player/Jump", true); // still held: nothing new
    runtime.Frame(1.0 / 60);
    script.Release("Player/Jump");
    runtime.Frame(1.0 / 60);
    EXPECT_EQ(Take(), (Lines{"Jump performed 1", "Jump canceled 0"}));

    // Five samples give four lines: the repeated (1, 0) is silent, and the return to zero is
    // reported as canceled instead of performed.
    for (Vector2 v : {Vector2(0.5f, 0), Vector2(1, 0), Vector2(1, 0), Vector2(0, -1), Vector2(0, 0)}) {
        script.Set("Player/Move", v);
        runtime.Frame(1.0 / 60);
    }
    EXPECT_EQ(Take(), (Lines{"Move performed 50,0", "Move performed 100,0", "Move performed 0,-100", "Move canceled 0,0"}));
    // An unknown action path is reported through the return value, not by an exception.
    EXPECT_FALSE(script.Set("Player/Fly", {1, 0}));
}

TEST_F(InputTest, TimelineDrivesActionsOnTheClock) {
    auto& script = input.Scripted();
    // Queued ahead of the earlier step at 0.04, so the timeline must order steps by time and not
    // by insertion. The press ends at 0.11 + 0.2 = 0.31 seconds.
    script.SchedulePress(0.11, "Player/Boost", 0.2);
    script.Schedule(0.04, "Player/Move", Vector2(-1, 0));
    // An empty optional lets go of the action, which gives a canceled line.
    script.Schedule(0.51, "Player/Move", std::nullopt);
    std::vector<std::pair<int, std::string>> frames;
    for (int frame = 1; frame <= 40; ++frame) {
        runtime.Frame(1.0 / 60);
        // Emptying the log after every frame ties each line to the frame that produced it.
        for (auto& line : Take()) frames.emplace_back(frame, line);
    }
    // At 60 frames a second a step lands on the first frame at or after its time.
    const std::vector<std::pair<int, std::string>> expected = {
        {3, "Move performed -100,0"}, {7, "Boost performed 1"}, {19, "Boost canceled 0"}, {31, "Move canceled 0,0"}};
    // Time multiplied by 60 and rounded up gives the frame: 0.04 is 2.4, so 3; 0.11 is 6.6, so 7;
    // 0.31 is 18.6, so 19; 0.51 is 30.6, so 31.
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(script.PendingCount(), 0u);
}

TEST_F(InputTest, KeyboardBindings) {
    struct Case {
        SDL_Scancode key;
        const char* action;
    };
    const Case cases[] = {{SDL_SCANCODE_SPACE, "Jump"},
                          {SDL_SCANCODE_LSHIFT, "Boost"},
                          {SDL_SCANCODE_RSHIFT, "Boost"},
                          {SDL_SCANCODE_B, "Boost"},
                          {SDL_SCANCODE_C, "ActionCamera"}};
    for (const Case& c : cases) {
        Key(c.key, true);
        Key(c.key, false);
        // The exact comparison also proves that the key triggers no other action of the Player
        // map.
        EXPECT_EQ(Take(), (Lines{std::string(c.action) + " performed 1", std::string(c.action) + " canceled 0"}))
            << SDL_GetScancodeName(c.key);
    }
    // WASD and arrows share Move; two keys make a diagonal of length 1.
    Key(SDL_SCANCODE_W, true);
    // Up plus right is (1, 1), scaled to length 1: each part is 1/√2, about 0.707, logged as 71.
    Key(SDL_SCANCODE_D, true);
    Key(SDL_SCANCODE_RIGHT, true); // same direction: no change
    Key(SDL_SCANCODE_W, false);
    // Right is still held and gives the same direction, so this release adds no line. Six key
    // events therefore produce four lines.
    Key(SDL_SCANCODE_D, false);
    Key(SDL_SCANCODE_RIGHT, false);
    EXPECT_EQ(Take(), (Lines{"Move performed 0,100", "Move performed 71,71", "Move performed 100,0", "Move canceled 0,0"}));
}

TEST_F(InputTest, GamepadsComeAndGo) {
    // No device-added event comes first: a pad is taken on as soon as one of its buttons arrives,
    // which the count below confirms.
    PadButton(4, SDL_CONTROLLER_BUTTON_A, true);
    PadButton(4, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    PadButton(4, SDL_CONTROLLER_BUTTON_Y, true);
    EXPECT_EQ(Take(), (Lines{"Jump performed 1", "Boost performed 1", "ActionCamera performed 1"}));
    EXPECT_EQ(input.GamepadCount(), 1u);

    // 3000 of 32767 is about 0.09 of full deflection.
    PadAxis(4, SDL_CONTROLLER_AXIS_LEFTX, 3000); // inside the dead zone
    EXPECT_TRUE(Take().empty());
    // Recentres X so that the next move is purely vertical.
    PadAxis(4, SDL_CONTROLLER_AXIS_LEFTX, 0);
    PadAxis(4, SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed up
    // SDL's negative Y is flipped, so pushing up gives +1, the same as the W key.
    EXPECT_EQ(Take(), (Lines{"Move performed 0,100"}));

    // Unplugged while held: everything it held lets go.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 4;
    input.HandleEvent(removed);
    // The cancels do not follow the order of pressing: Move was the last to start, yet it is
    // released before ActionCamera.
    EXPECT_EQ(Take(), (Lines{"Jump canceled 0", "Boost canceled 0", "Move canceled 0,0", "ActionCamera canceled 0"}));
    EXPECT_EQ(input.GamepadCount(), 0u);
}

TEST_F(InputTest, PointerFromMouseAndTouch) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 120;
    e.motion.y = 40;
    input.HandleEvent(e);
    // Motion and button data share the same union storage, so it is cleared before being filled as
    // another event type.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // Same position as the motion event, so the press adds no second PointerPosition line.
    e.button.x = 120;
    e.button.y = 40;
    input.HandleEvent(e);
    e.type = SDL_MOUSEBUTTONUP;
    input.HandleEvent(e);
    // Mouse coordinates are already pixels, and Round multiplies them by 100: 120 becomes 12000.
    EXPECT_EQ(Take(), (Lines{"PointerPosition performed 12000,4000", "PointerPress performed 1", "PointerPress canceled 0"}));

    // A touch on an 800×600 screen; the mouse events SDL makes from it are not counted twice.
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 9;
    // SDL gives touch positions as fractions of the window: 0.5 × 800 = 400 and 0.25 × 600 = 150,
    // logged as 40000 and 15000.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    input.HandleEvent(e);
    SDL_Event fake{};
    fake.type = SDL_MOUSEBUTTONDOWN;
    // This id marks a mouse event that SDL synthesised from a touch. Without the check on it, one
    // tap would press twice.
    fake.button.which = SDL_TOUCH_MOUSEID;
    fake.button.button = SDL_BUTTON_LEFT;
    input.HandleEvent(fake);
    e.type = SDL_FINGERUP;
    input.HandleEvent(e);
    EXPECT_EQ(Take(), (Lines{"PointerPosition performed 40000,15000", "PointerPress performed 1", "PointerPress canceled 0"}));
}

TEST(InputAction, UnknownControlsAreRefusedByName) {
    Engine::InputActionAsset asset;
    auto& action = asset.AddMap("Test").AddAction("Fire", Engine::InputActionType::Button);
    // Covers an unknown control, an unknown device, a path with no device and a device with no
    // control.
    for (const char* path : {"<Keyboard>/spaceship", "<Joystick>/trigger", "space", "<Mouse>", ""})
        EXPECT_THROW(action.AddBinding(path), std::invalid_argument) << path;
    // Action names must be unique within a map; a second one throws and the first stays usable.
    EXPECT_THROW(asset.FindMap("Test")->AddAction("Fire", Engine::InputActionType::Button), std::invalid_argument);
    EXPECT_EQ(asset.FindAction("Test/Fire"), &action);
    // Lookup on the asset needs the full "Map/Action" path; a bare action name yields null.
    EXPECT_EQ(asset.FindAction("Fire"), nullptr);
}

// A listener destroyed by an earlier callback of the same press is not called; the others keep
// their order.
TEST_F(InputTest, ADestroyedListenerIsNeverCalled) {
    Engine::InputAction* jump = input.FindAction("Player/Jump");
    ASSERT_NE(jump, nullptr);
    std::vector<std::string> calls;
    // Held by pointer so that the first callback can destroy the connection in the middle of a
    // dispatch.
    std::unique_ptr<Engine::Connection> later;
    Engine::Connection first = jump->OnPerformed([&](const Engine::InputCallbackContext&) {
        calls.push_back("first");
        // On the second press the pointer is already null and this does nothing.
        later.reset();
    });
    later = std::make_unique<Engine::Connection>(
        jump->OnPerformed([&](const Engine::InputCallbackContext&) { calls.push_back("later"); }));
    // Subscribed after the one that disappears, to show that its removal does not make the
    // dispatch skip a neighbour.
    Engine::Connection last = jump->OnPerformed([&](const Engine::InputCallbackContext&) { calls.push_back("last"); });
    auto& script = input.Scripted();
    // The second press checks that the list is still intact after a removal during the first.
    for (int press = 0; press < 2; ++press) {
        script.SetButton("Player/Jump", true);
        runtime.Frame(1.0 / 60);
        script.Release("Player/Jump");
        runtime.Frame(1.0 / 60);
    }
    EXPECT_EQ(calls, (Lines{"first", "last", "first", "last"}));
    // The fixture's own listeners on the same action are unaffected.
    EXPECT_EQ(Take(), (Lines{"Jump performed 1", "Jump canceled 0", "Jump performed 1", "Jump canceled 0"}));
}

TEST(InputAction, ConnectionsOutliveTheirAction) {
    auto asset = std::make_unique<Engine::InputActionAsset>();
    auto& fire = asset->AddMap("Test").AddAction("Fire", Engine::InputActionType::Button);
    Engine::Connection started = fire.OnStarted([](const Engine::InputCallbackContext&) {});
    EXPECT_TRUE(started.Connected());
    // Destroys the map and the action along with the asset while the connection is still held.
    asset.reset();
    EXPECT_FALSE(started.Connected());
    started.Release(); // the action is gone: nothing to touch
}

// Each event walks the subscribers in order; one released by an earlier subscriber is skipped
// for that event and every later one, and connections may outlive the pump.
TEST(SdlEventPump, ADestroyedSubscriberIsNeverCalledAndMayOutliveThePump) {
    // The event queue must be running before SDL_PushEvent; the matching quit is at the end of the
    // test.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Engine::Runtime runtime;
    auto pump = std::make_unique<Engine::SdlEventPump>(runtime);
    std::vector<std::string> calls;
    std::unique_ptr<Engine::Connection> later;
    auto record = [&](const char* name) {
        return [&calls, name](const SDL_Event& e) {
            // SDL may queue events of its own, so only the user events pushed below are recorded.
            if (e.type == SDL_USEREVENT) calls.push_back(name + std::to_string(e.user.code));
        };
    };
    Engine::Connection first = pump->Subscribe([&](const SDL_Event& e) {
        record("first")(e);
        // Runs while event 1 is being delivered, before its turn reaches the second subscriber.
        if (e.type == SDL_USEREVENT && e.user.code == 1) later.reset();
    });
    later = std::make_unique<Engine::Connection>(pump->Subscribe(record("later")));
    Engine::Connection last = pump->Subscribe(record("last"));
    for (int code = 0; code < 3; ++code) {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        e.user.code = code;
        // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative value
        // on error.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // A single call drains all three queued events.
    pump->Pump();
    EXPECT_EQ(calls, (Lines{"first0", "later0", "last0", "first1", "last1", "first2", "last2"}));

    pump.reset();
    EXPECT_FALSE(first.Connected());
    first.Release();
    last.Release();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(InputTest, EscapeAndGamepadBPressCancel) {
    auto* cancel = input.Actions().FindAction("UI/Cancel");
    ASSERT_NE(cancel, nullptr);
    int presses = 0;
    // The connection needs a name: as a discarded temporary it would unsubscribe at the end of
    // this statement. UI actions are not covered by the fixture's log, hence the separate counter.
    const Engine::Connection counted = cancel->OnStarted([&presses](const Engine::InputCallbackContext&) { ++presses; });
    Key(SDL_SCANCODE_ESCAPE, true);
    Key(SDL_SCANCODE_ESCAPE, false); // within one frame: the press still counts
    PadButton(2, SDL_CONTROLLER_BUTTON_B, true);
    PadButton(2, SDL_CONTROLLER_BUTTON_B, false);
    // One press from the keyboard and one from the pad, with no frame run in between.
    EXPECT_EQ(presses, 2);
}
