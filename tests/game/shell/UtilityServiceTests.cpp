/*
 * Runs shell helpers inside an engine runtime that moves only when a test asks for frames. Small
 * fakes take the place of the label, the player, the terrain and the animator, either recording
 * what they are told or giving out values the test controls. Event tests collect words in a list
 * and compare the whole list, so order and repeats count as much as content. The tests of plain
 * calculations and of the stick events need no runtime.
 */
#include "game/shell/audio/AdaptiveSound.h"
#include "game/shell/input/InputManager.h"
#include "game/shell/overlays/LevelTerrainController.h"
#include "game/shell/overlays/Pin.h"
#include "game/shell/settings/ShellComponents.h"
#include "game/shell/input/StickEvents.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/ITextLabel.h"
#include "game/shell/utility/PlayAnimation.h"
#include "game/shell/utility/TerrainExtensions.h"
#include "game/shell/utility/TerrainSplatSource.h"
#include "game/shell/utility/UiTextLabel.h"
#include "game/shell/overlays/CanvasGroupOverlay.h"
#include "game/shell/vfx/IPlayerEntity.h"
#include "game/shell/vfx/VFXService.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputInstall.h"
#include "engine/input/PlayerInput.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/ParticleSystem.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace Frostmere;
using namespace std::chrono_literals;

namespace {

// Seconds per frame, so fifty frames make one second.
constexpr double Frame = 0.02;

// The runtime is declared first because the systems and the scene are references to objects made
// through it. The scene is made before the constructor body, which can then set it active.
class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest() { runtime.Scenes().SetActiveScene(scene); }
    void Seconds(double seconds) {
        // Adding 0.02 again and again can end just under the wanted time, and the small margin
        // keeps that rounding from running one frame too many.
        for (double t = 0; t < seconds - 1e-9; t += Frame) runtime.Frame(Frame);
    }
    Engine::Runtime runtime;
    Engine::TaskScheduler& tasks = runtime.AddSystem<Engine::TaskScheduler>(runtime);
    Engine::TweenManager& tweens = runtime.AddSystem<Engine::TweenManager>(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("Game");
};

class FakeLabel final : public Utility::ITextLabel {
public:
    std::vector<std::string> shown;
    void SetText(std::string_view text) override { shown.emplace_back(text); }
    // Reads the last text shown, so it must not be called before the first SetText.
    const std::string& GetText() const override { return shown.back(); }
};

TEST_F(RuntimeTest, CountdownTicksOncePerSecondOfGameTimeAndStops) {
    FakeLabel text;
    auto& label = scene.CreateObject("Countdown").AddComponent<Utility::CountdownTimerLabel>();
    // The label and the format are set before the start because StartCountdown shows its first
    // text at once.
    label.label = &text;
    label.timerFormat = Utility::TimerFormat::TopTwoUnits;
    // Whole seconds are cut, not rounded: 2.5, 1.5 and 0.5 seconds left read 2, 1 and 0. The end
    // itself shows "0s left" once more, which makes four texts. The long wait at the end shows
    // that nothing follows.
    label.StartCountdown(2.5s);
    EXPECT_FLOAT_EQ(label.SecondsRemaining(), 2.5f);
    Seconds(1.1);
    EXPECT_FLOAT_EQ(label.SecondsRemaining(), 1.5f);
    Seconds(1.0);
    EXPECT_FLOAT_EQ(label.SecondsRemaining(), 0.5f);
    Seconds(3);
    EXPECT_FLOAT_EQ(label.SecondsRemaining(), 0.0f);
    EXPECT_EQ(text.shown, (std::vector<std::string>{"2s left", "1s left", "0s left", "0s left"}));

    // Paused time holds it; disabling ends it; a zero duration shows and never starts.
    label.format = "Ends in {0}!";
    label.StartCountdown(1h);
    // Frames still run at a scale of zero, but no game time passes in them, so the hour stays
    // whole.
    runtime.GetTime().SetTimeScale(0);
    Seconds(2);
    EXPECT_FLOAT_EQ(label.SecondsRemaining(), 3600.0f);
    EXPECT_EQ(text.GetText(), "Ends in 1h 0m!");
    runtime.GetTime().SetTimeScale(1);
    // The scale is back at 1 here, so only the disabling stops the count. The seconds left keep
    // their last value and are not cleared.
    label.SetEnabled(false);
    Seconds(2);
    EXPECT_FLOAT_EQ(label.SecondsRemaining(), 3600.0f);
    // The component is still disabled at this point, yet the text is updated.
    label.StartCountdown(0s);
    EXPECT_FALSE(label.IsCounting());
    EXPECT_EQ(text.GetText(), "Ends in 0s!");
}

class FakePlayer final : public IPlayerEntity {
public:
    Engine::Vector3 position{0, 0, 0};
    Engine::Vector3 Position() const override { return position; }
};

TEST_F(RuntimeTest, EffectsArePooledPerTemplateAndFollowTheirPlayer) {
    auto& templateObject = scene.CreateObject("hit_snow");
    // The template stays inactive and serves only as a pattern; the effects that play are
    // instances of their own.
    templateObject.SetActive(false);
    auto& burst = templateObject.AddComponent<Engine::ParticleSystem>();
    burst.main.duration = 0.2f;
    burst.main.looping = false;
    burst.main.startLifetime = 0.3f;
    burst.main.playOnAwake = false;
    burst.emission.rateOverTime = 0;
    burst.emission.bursts = {{0, 5, 1, 1}};

    Runtime::Core::VFXService vfx(scene);
    FakePlayer rider;
    auto* first = vfx.Play(burst, rider);
    // The first instance is still playing, so the pool cannot hand it out again and a second one
    // is needed.
    auto* second = vfx.Play(burst, rider);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(vfx.ActiveCount(), 2u);
    // The rider moves after both effects have started, so they must take the position anew in Tick
    // and not keep the one from Play.
    rider.position = {5, 1, 2};
    runtime.Frame(Frame);
    vfx.Tick();
    EXPECT_EQ(first->GetTransform().Position(), rider.position);
    EXPECT_EQ(second->GetTransform().Position(), rider.position);

    // Emission lasts 0.2 seconds and a particle 0.3, so the effects are over after about 0.5
    // seconds, or 25 frames. The limit of 40 keeps a stuck effect from looping forever.
    for (int i = 0; i < 40 && vfx.ActiveCount() > 0; ++i) {
        runtime.Frame(Frame);
        vfx.Tick();
    }
    EXPECT_EQ(vfx.ActiveCount(), 0u);
    // Finished instances wait under the name of the template's object, let go of their player and
    // are switched off.
    EXPECT_EQ(vfx.IdleCount("hit_snow"), 2u);
    EXPECT_EQ(vfx.AttachedCount(rider), 0u);
    EXPECT_FALSE(first->GetGameObject().ActiveSelf());

    // This call takes no player, and the position holds at once, without a Tick.
    auto* again = vfx.PlayAtPosition(burst, {1, 2, 3});
    EXPECT_EQ(again, first); // the oldest idle one
    EXPECT_EQ(again->GetTransform().Position(), Engine::Vector3(1, 2, 3));
    EXPECT_EQ(vfx.IdleCount("hit_snow"), 1u);
}

// The 40 by 20 ground starts at (100, 200) and has 4 by 2 texels, so each covers 10 by 10 units.
// Layer 0 returns the texel's x and layer 1 its z, so the weight tells which texel was read.
class FakeTerrain final : public ITerrainSplatSource {
public:
    Engine::Vector3 TerrainPosition() const override { return {100, 0, 200}; }
    Engine::Vector3 TerrainSize() const override { return {40, 10, 20}; }
    int AlphamapWidth() const override { return 4; }
    int AlphamapHeight() const override { return 2; }
    std::array<float, 4> AlphamapTexel(int x, int z) const override {
        return {static_cast<float>(x), static_cast<float>(z), 0.25f, 0.75f};
    }
};

TEST(TerrainExtensionsTest, WeightOfTheTexelUnderAPosition) {
    FakeTerrain terrain;
    // Positions are cut down to a texel, not rounded: 129.9 lies 29.9 / 10 = 2.99 texels in and
    // reads texel 2. At 500 the index is held at the last column, 3. Layer 4 is past the four
    // weights of a texel and must give 0, not read beyond the array.
    const struct {
        Engine::Vector3 position;
        int layer;
        float weight;
    } cases[] = {
        {{100, 0, 200}, 0, 0},     {{129.9f, 0, 200}, 0, 2}, {{139.9f, 0, 219.9f}, 1, 1},
        {{110, 0, 215}, 3, 0.75f}, {{500, 0, 500}, 0, 3},  // off the terrain: the edge texel
        {{110, 0, 205}, 4, 0},  // no such layer
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TerrainExtensions::GetTextureFactor(terrain, c.position, c.layer), c.weight)
            << c.position.x << "," << c.position.z << " layer " << c.layer;
}

TEST_F(RuntimeTest, TheEngineTerrainAndUiServeTheSeams) {
    auto& ground = scene.CreateObject("Terrain");
    // With a size of 20 the ground reaches from -10 to 10 on both axes.
    ground.GetTransform().SetPosition({-10, 0, -10});
    auto& terrain = ground.AddComponent<Engine::Terrain>();
    auto data = std::make_shared<Engine::TerrainData>();
    data->SetSize({20, 5, 20});
    // Two by two texels with four layers each. The layer runs fastest, then x, then z, so the
    // index below is (1 * 2 + 0) * 4 + 1 = 9.
    std::vector<float> weights(2 * 2 * 4, 0.0f);
    weights[(1 * 2 + 0) * 4 + 1] = 0.8f; // texel x 0, z 1: grass
    ASSERT_TRUE(data->SetAlphamap(2, weights));
    terrain.SetTerrainData(data);
    TerrainSplatSource splat(terrain);
    // (-5, 5) lies 5 and 15 units from the corner. Texels are 10 units wide, so this is x 0, z 1,
    // where the weight was set. The next position falls on x 1 and finds none.
    EXPECT_FLOAT_EQ(TerrainExtensions::GetTextureFactor(splat, {-5, 0, 5}, 1), 0.8f);
    EXPECT_FLOAT_EQ(TerrainExtensions::GetTextureFactor(splat, {5, 0, 5}, 1), 0.0f);

    auto& textObject = scene.CreateObject("Label");
    Utility::UiTextLabel label(textObject.AddComponent<Engine::Text>());
    label.SetText("3s left");
    EXPECT_EQ(textObject.GetComponent<Engine::Text>()->GetText(), "3s left");

    auto& overlayObject = scene.CreateObject("Overlay");
    CanvasGroupOverlay overlay(overlayObject.AddComponent<Engine::CanvasGroup>());
    overlay.SetAlpha(0.25f);
    // Switching the overlay off works on its object and leaves the alpha as it was.
    overlay.SetActive(false);
    EXPECT_FLOAT_EQ(overlay.Alpha(), 0.25f);
    EXPECT_FALSE(overlayObject.ActiveSelf());
    EXPECT_FALSE(overlay.IsActive());
}

// A request does not change the state here. The test sets the state by hand, so it decides when a
// transition arrives or is broken off.
class FakeAnimator final : public IAnimator {
public:
    std::string state = "Idle";
    std::string requested;
    void CrossFade(const std::string& name, float) override { requested = name; }
    void Play(const std::string& name) override { requested = name; }
    std::string CurrentStateName() const override { return state; }
    float CurrentStateSpeedMultiplier() const override { return 1; }
    float Speed() const override { return 2; }
};

TEST_F(RuntimeTest, ClipCallbacksAfterTheClipHasPlayed) {
    FakeAnimator animator;
    auto& host = scene.CreateObject("Rider");
    int completed = 0, independent = 0;
    // One second of clip at speed 2 lasts half a second.
    PlayAnimation(runtime, animator, {"Land", 1.0f}, &host, 0.15f, [&] { ++completed; }, [&] { ++independent; });
    EXPECT_EQ(animator.requested, "Land");
    // The animator is still in "Idle" for this time, which must not be taken for a clip that was
    // interrupted.
    Seconds(0.1);
    animator.state = "Land"; // the transition reaches the state
    // Now 0.4 seconds after the request, so the half second is not over. The next wait reaches
    // 0.7, which is enough even if counted from the arrival in "Land" at 0.1.
    Seconds(0.3);
    EXPECT_EQ(completed + independent, 0);
    Seconds(0.3); // half a second of clip at double speed
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(independent, 1);

    // The state changed meanwhile: only the independent callback runs.
    PlayAnimation(runtime, animator, {"Land", 1.0f}, &host, 0, [&] { ++completed; }, [&] { ++independent; });
    Seconds(0.1);
    // Leaving the state before the clip is over drops the first callback for good, while the other
    // still runs once.
    animator.state = "Crash";
    Seconds(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(independent, 2);
}

TEST(StickEventsTest, EdgesComeBeforeTheValues) {
    StickEvents stick;
    std::vector<std::string> heard;
    auto onPressed = stick.OnPressed.Add([&] { heard.push_back("pressed"); });
    auto onReleased = stick.OnReleased.Add([&] { heard.push_back("released"); });
    auto onUpdated = stick.OnUpdated.Add([&](Engine::Vector2 v) { heard.push_back(v == Engine::Vector2(0) ? "zero" : "value"); });
    // Leaving zero gives "pressed" before its value, and the second value brings no new edge. The
    // return to zero gives "released" before "zero". Setting zero again repeats the value but not
    // the edge.
    stick.SetValue({0.5f, 0});
    stick.SetValue({0.7f, 0.1f});
    stick.SetValue({0, 0});
    stick.SetValue({0, 0});
    EXPECT_EQ(heard, (std::vector<std::string>{"pressed", "value", "value", "released", "zero", "zero"}));
}

TEST_F(RuntimeTest, InputManagerTurnsThePlayerActionsIntoEvents) {
    auto& input = Engine::InstallInput(runtime, {true, {800, 600}});
    scene.CreateObject("PlayerInput").AddComponent<Engine::PlayerInput>();
    auto& manager = scene.CreateObject("Input").AddComponent<InputManager>();
    EXPECT_NE(manager.PointerPosition(), nullptr);

    std::vector<std::string> heard;
    auto onJumpPressed = manager.JumpPressed.Add([&](bool on) { heard.push_back(on ? "jump" : "jump up"); });
    auto onBoostPressed = manager.OnBoostPressed.Add([&](bool on) { heard.push_back(on ? "boost" : "boost up"); });
    auto onStickPressed = manager.OnStickPressed.Add([&](bool on) { heard.push_back(on ? "stick" : "stick up"); });
    auto onStickMoved = manager.OnStickMoved.Add(
        [&](Engine::Vector2 v) { heard.push_back(v == Engine::Vector2(0) ? "zero" : "moved"); });

    // Scripted values are heard only when a frame runs. The first frame turns these two into a
    // jump, a stick press and a move.
    input.Scripted().SetButton("Player/Jump", true);
    input.Scripted().Set("Player/Move", {1, 0});
    runtime.Frame(Frame);
    input.Scripted().SetButton("Player/Jump", false);
    input.Scripted().SetButton("Player/Boost", true);
    // The stick back at zero gives its release and then a zero value, both in the second frame.
    input.Scripted().Set("Player/Move", {0, 0});
    runtime.Frame(Frame);
    EXPECT_EQ(heard, (std::vector<std::string>{"jump", "stick", "moved", "jump up", "boost", "stick up", "zero"}));

    heard.clear();
    manager.StickPress(); // the on-screen stick feeds the same events
    manager.StickMove({0, 1});
    // These calls need no frame and raise one event each, so no zero value follows this release,
    // unlike that of the scripted stick.
    manager.StickRelease();
    EXPECT_EQ(heard, (std::vector<std::string>{"stick", "moved", "stick up"}));
}

} // namespace

namespace {

TEST_F(RuntimeTest, SceneFilesNameTheShellComponents) {
    Engine::InstallAudio(runtime, {Engine::AudioOutput::Off});
    // The scene file names its components by type, so the audio and the shell types must be known
    // before the level is loaded.
    RegisterShellComponents(runtime.Components());
    const char* level = R"({"objects": [
      {"name": "Wind", "components": [
        {"type": "AudioSource", "clip": "slide_snow", "volume": 0.2},
        {"type": "AdaptiveSound", "initialValue": 0.5, "pitchMin": 1, "pitchMax": 2, "volumeMin": 0, "volumeMax": 1}]},
      {"name": "Flag", "id": "flag", "position": [3, 0, 0]},
      {"name": "Marker", "components": [{"type": "Pin", "offset": [0, 2, 0], "target": "flag"},
                                        {"type": "LevelTerrainController"}]}
    ]})";
    Engine::Scene* loaded = runtime.Scenes().LoadSceneFromJson("Level", nlohmann::json::parse(level));
    ASSERT_NE(loaded, nullptr);
    auto* wind = loaded->Find("Wind")->GetComponent<AdaptiveSound>();
    ASSERT_NE(wind, nullptr);
    // The starting value is applied during loading, before any frame. Halfway through its ranges
    // gives a pitch of 1 + 0.5 * (2 - 1) = 1.5 and a volume of 0.5, which replaces the 0.2 given
    // to the source.
    EXPECT_FLOAT_EQ(wind->Value(), 0.5f);
    EXPECT_FLOAT_EQ(loaded->Find("Wind")->GetComponent<Engine::AudioSource>()->Pitch(), 1.5f);
    EXPECT_FLOAT_EQ(loaded->Find("Wind")->GetComponent<Engine::AudioSource>()->Volume(), 0.5f);
    // The pin takes its place when a frame runs. It finds its target by the id "flag" and adds its
    // offset: (3, 0, 0) + (0, 2, 0) = (3, 2, 0).
    runtime.Frame(Frame);
    EXPECT_EQ(loaded->Find("Marker")->GetTransform().Position(), Engine::Vector3(3, 2, 0));
    EXPECT_NE(loaded->Find("Marker")->GetComponent<LevelTerrainController>(), nullptr);
}

} // namespace
