/*
 * Tests the overlays and screen effects: the loading screen, the wipe transition, time scaling,
 * the squash effect, safe-area layout and a few small components. Time moves in fixed frames, so
 * the checks can be placed just before and just after a fade should end. Components are created
 * inactive, given their fakes or targets, and then activated, because they read those fields on
 * waking. The wipe is judged by the rendered pixels, and the rest by the state left in fakes and
 * scene objects.
 */
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/overlays/IOverlayGroup.h"
#include "game/shell/overlays/ImagePoolable.h"
#include "game/shell/overlays/LoadingScreenManager.h"
#include "game/shell/overlays/SafeArea.h"
#include "game/shell/overlays/ShowOnPlatform.h"
#include "game/shell/overlays/Squish.h"
#include "game/shell/overlays/TimeManager.h"
#include "game/shell/overlays/TransitionManager.h"
#include "game/shell/overlays/WipeQuadGraphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

using namespace Frostmere;

namespace {

constexpr double Frame = 1.0 / 60.0;

class FakeOverlay final : public IOverlayGroup {
public:
    // Begins half visible and active, so the test can tell that the manager hides it on waking.
    float alpha = 0.5f;
    bool active = true;
    float Alpha() const override { return alpha; }
    void SetAlpha(float a) override { alpha = a; }
    bool IsActive() const override { return active; }
    void SetActive(bool a) override { active = a; }
};

// The members are built in order before the constructor body runs, so the scene exists when it is
// made active.
class OverlayTest : public ::testing::Test {
protected:
    OverlayTest() { runtime.Scenes().SetActiveScene(scene); }
    // TimeManager keeps a static pointer to the runtime, which would dangle into the next test
    // once this one is destroyed.
    ~OverlayTest() override { TimeManager::SetRuntime(nullptr); }
    void Seconds(double seconds) {
        // The small tolerance keeps rounding from adding a frame: 0.1 s is meant to be exactly six
        // steps of 1/60 s.
        for (double t = 0; t < seconds - 1e-9; t += Frame) runtime.Frame(Frame);
    }
    // Made inactive so that fields can be set before Awake.
    template <typename T>
    T& AddInactive(const char* name) {
        auto& object = scene.CreateObject(name);
        object.SetActive(false);
        return object.AddComponent<T>();
    }

    Engine::Runtime runtime;
    Engine::TweenManager& tweens = runtime.AddSystem<Engine::TweenManager>(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("Game");
};

TEST_F(OverlayTest, LoadingOverlayStaysUpItsLeastTimeThenFadesOut) {
    FakeOverlay overlay;
    auto& manager = AddInactive<LoadingScreenManager>("Loading");
    manager.canvasGroup = &overlay;
    manager.GetGameObject().SetActive(true);
    EXPECT_EQ(overlay.alpha, 0.0f);
    EXPECT_FALSE(overlay.active);

    int faded = 0;
    LoadingScreenManager::FadeIn([&] { ++faded; });
    EXPECT_TRUE(overlay.active);
    Seconds(0.35);
    EXPECT_EQ(faded, 1);
    EXPECT_FLOAT_EQ(overlay.alpha, 1.0f);
    LoadingScreenManager::FadeOut(); // 0.15 s of the least time left, then 0.3 s of fading
    // The overlay must be up for 0.5 s and has had 0.35. Hiding therefore takes 0.15 + 0.3 = 0.45
    // s, which lies between the checks at 0.4 and 0.5.
    Seconds(0.4);
    EXPECT_TRUE(overlay.active);
    Seconds(0.1);
    EXPECT_FALSE(overlay.active);

    LoadingScreenManager::FadeIn();
    Seconds(0.1);
    EventBus<LevelLoadingEndEvent>::Raise(); // loaded 0.1 s after the fade-in began
    // The end of loading stops the fade-in where it stands, so the overlay waits at this partial
    // alpha and does not go on to 1.
    const float held = overlay.alpha;
    Seconds(0.35);
    EXPECT_FLOAT_EQ(overlay.alpha, held); // kept for another 0.4 s
    // Now 0.45 s after the event, just past the 0.4 s wait, so the fade has begun.
    Seconds(0.1);
    EXPECT_LT(overlay.alpha, held);
    Seconds(0.3);
    EXPECT_EQ(overlay.alpha, 0.0f);
    EXPECT_FALSE(overlay.active);

    LoadingScreenManager::FadeIn();
    Seconds(2);
    LoadingScreenManager::FadeOut(); // up long enough: fades at once
    Seconds(0.35);
    EXPECT_FALSE(overlay.active);
    LoadingScreenManager::FadeOut(); // hidden: nothing
    EXPECT_FALSE(overlay.active);
}

// Renders off screen at a small size and counts wipe-coloured pixels.
class WipeTest : public OverlayTest {
protected:
    static constexpr int Width = 160;
    static constexpr int Height = 90;

    void SetUp() override {
        Engine::WindowSettings settings;
        settings.headless = true;
        settings.width = Width;
        settings.height = Height;
        renderer = &runtime.AddSystem<Engine::Renderer>(runtime, settings);
        wipe = &AddInactive<WipeQuadGraphic>("Wipe");
        // Gives about 153 green and 255 blue in bytes, which is what the thresholds in Covered
        // look for.
        wipe->color = {0.0f, 0.6f, 1.0f, 1.0f};
        auto& manager = AddInactive<TransitionManager>("Transition");
        // The wipe itself stays inactive; the manager switches it on when a transition starts.
        manager.target = wipe;
        manager.GetGameObject().SetActive(true);
    }

    // Share of covered pixels in the middle rows of the columns [from, to) (fractions of the width).
    double Covered(const std::vector<std::uint8_t>& rgba, double from, double to) const {
        int covered = 0, total = 0;
        // Uses rows 30 to 59 of 90, away from the top and bottom, where a tilted edge would blur
        // the count.
        for (int y = Height / 3; y < 2 * Height / 3; ++y)
            for (int x = static_cast<int>(from * Width); x < static_cast<int>(to * Width); ++x) {
                const auto* p = &rgba[(static_cast<std::size_t>(y) * Width + x) * 4];
                covered += (p[1] > 140 && p[2] > 230) ? 1 : 0;
                ++total;
            }
        return static_cast<double>(covered) / total;
    }
    std::vector<std::uint8_t> Pixels() {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->ReadPixels(rgba, w, h));
        return rgba;
    }

    Engine::Renderer* renderer = nullptr;
    WipeQuadGraphic* wipe = nullptr;
};

TEST_F(WipeTest, CoversAndUncoversTheScreenInRealTime) {
    // Without a graphics context there are no pixels to read, so the test is skipped and not
    // failed.
    if (!renderer->HasContext()) GTEST_SKIP() << "no GL on this machine";
    runtime.GetTime().SetTimeScale(0); // the wipe runs while the game stands still
    int covered = 0;
    TransitionManager::FadeIn([&] { ++covered; }, 1);
    EXPECT_TRUE(wipe->IsActive());
    Seconds(0.5);
    auto half = Pixels();
    // Halfway through, the right quarter is covered and the left one is still clear, so the wipe
    // enters from the right.
    EXPECT_LT(Covered(half, 0.0, 0.25), 0.01);
    EXPECT_GT(Covered(half, 0.75, 1.0), 0.99);
    EXPECT_EQ(covered, 0);

    // At 1.1 s the edge has crossed the screen, but the callback waits for the sharpening that
    // ends at 1.5 s. The next 0.45 s takes the time to 1.55.
    Seconds(0.6);
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "wipe.png";
    ASSERT_TRUE(renderer->SaveScreenshot(file));
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(data, nullptr);
    // The pixels are copied out so that the decoder's buffer can be freed at once.
    std::vector<std::uint8_t> shot(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    EXPECT_GT(Covered(shot, 0.0, 1.0), 0.99); // between the two halves the screen is covered
    Seconds(0.45); // the edge sharpens for another half
    EXPECT_EQ(covered, 1);

    TransitionManager::FadeOut(1);
    Seconds(1.1);
    EXPECT_LT(Covered(Pixels(), 0.0, 1.0), 0.01);
    // The screen is clear, yet the object stays active for the second half of the transition,
    // which ends at 1.5 s.
    EXPECT_TRUE(wipe->IsActive());
    Seconds(0.7);
    EXPECT_FALSE(wipe->IsActive());
    TransitionManager::FadeOut(1); // hidden: nothing starts
    EXPECT_FALSE(TransitionManager::IsRunning());
}

TEST_F(WipeTest, ASecondWipeCompletesTheFirstAndStartsAfresh) {
    int first = 0;
    TransitionManager::FadeIn([&] { ++first; }, 1);
    Seconds(0.3);
    // A reference to the shared material's values, so the checks after the second FadeIn see its
    // reset without fetching them again.
    const auto& values = TransitionManager::SharedMaterial()->Values();
    EXPECT_LT(values.GetFloat("_OffsetX"), 1.0f);
    TransitionManager::FadeIn({}, 1);
    // The interrupted wipe still reports completion, so whoever waits on its callback is not left
    // hanging. The new one then starts from offset 1 and width 1.
    EXPECT_EQ(first, 1);
    EXPECT_FLOAT_EQ(values.GetFloat("_OffsetX"), 1.0f);
    EXPECT_FLOAT_EQ(values.GetFloat("_Width"), 1.0f);
    EXPECT_FLOAT_EQ(values.GetFloat("_Rotation"), TransitionManager::FADE_IN_ROTATION);
}

TEST_F(OverlayTest, TimeScaleTweensAndAnImmediateSetStopsThem) {
    TimeManager::SetRuntime(&runtime);
    TimeManager::SetTimeScale(0.1f, 1);
    Seconds(0.3);
    EXPECT_LT(runtime.GetTime().TimeScale(), 1.0f);
    TimeManager::SetTimeScale(1, 0);
    EXPECT_EQ(runtime.GetTime().TimeScale(), 1.0f);
    // Longer than the stopped tween had left; had it survived, it would have pulled the scale down
    // towards 0.1.
    Seconds(2);
    EXPECT_EQ(runtime.GetTime().TimeScale(), 1.0f);
}

TEST_F(OverlayTest, SquashByImpactAndSpringBack) {
    auto& model = scene.CreateObject("Model");
    Squish squish;
    squish.target = &model;
    squish.tweens = &tweens;
    squish.Do(0.05f); // too light
    EXPECT_EQ(model.GetTransform().LocalScale(), Engine::Vector3(1));
    squish.Do(10);
    // An impact of 10 takes 0.2 off the height and adds half of that, 0.1, to each side.
    const Engine::Vector3 s = model.GetTransform().LocalScale();
    EXPECT_NEAR(s.x, 1.1f, 1e-5);
    EXPECT_NEAR(s.y, 0.8f, 1e-5);
    EXPECT_NEAR(s.z, 1.1f, 1e-5);
    // A huge impact is capped at a total change of length 0.5. The effect starts from the resting
    // scale, so the earlier squash does not add to it.
    squish.Do(10000);
    EXPECT_NEAR(glm::length(model.GetTransform().LocalScale() - Engine::Vector3(1)), 0.5f, 1e-5);
    // After the spring-back the model must be at its original scale, or repeated landings would
    // slowly deform it.
    Seconds(2.1);
    EXPECT_NEAR(glm::length(model.GetTransform().LocalScale() - Engine::Vector3(1)), 0.0f, 1e-4);
}

class FakeSafeArea final : public Utility::ISafeAreaTarget {
public:
    // Position first, then size. On the 2000-pixel canvas the bottom is 50 / 2000 = 0.025 and the
    // top (50 + 1900) / 2000 = 0.975.
    Engine::Vector4 area{0, 50, 1000, 1900};
    Engine::Vector2 canvas{1000, 2000};
    Layout layout;
    bool driven = false;
    void SetDriven(bool d) override { driven = d; }
    void ApplyLayout(const Layout& l) override { layout = l; }
    Engine::Vector4 ScreenSafeArea() const override { return area; }
    Engine::Vector2 CanvasPixelSize() const override { return canvas; }
};

TEST_F(OverlayTest, SafeAreaFitsItsEdgesAndAnnouncesOnlyChanges) {
    FakeSafeArea screen;
    auto& fitter = AddInactive<Utility::SafeArea>("Safe");
    fitter.target = &screen;
    int changes = 0;
    auto onSafeAreaChanged = fitter.OnSafeAreaChanged.Add([&](Engine::Vector2, Engine::Vector2) { ++changes; });
    fitter.GetGameObject().SetActive(true);
    runtime.Frame(Frame);
    EXPECT_TRUE(screen.driven);
    EXPECT_EQ(screen.layout.anchorMin, Engine::Vector2(0, 0.025f));
    EXPECT_EQ(screen.layout.anchorMax, Engine::Vector2(1, 0.975f));
    fitter.GetGameObject().SetActive(false);
    EXPECT_FALSE(screen.driven);
    // Enabling it again finds the same area, so the layout is taken over once more but no second
    // change is announced.
    fitter.GetGameObject().SetActive(true);
    EXPECT_EQ(changes, 1);

    // With just the top edge followed, the bottom anchor drops to 0 despite the 100-pixel inset,
    // and the top becomes (100 + 1800) / 2000 = 0.95.
    fitter.updateType = static_cast<int>(Utility::SafeArea::UpdateType::Top);
    screen.area = {0, 100, 1000, 1800};
    fitter.Refresh();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(screen.layout.anchorMin, Engine::Vector2(0, 0));
    EXPECT_EQ(screen.layout.anchorMax, Engine::Vector2(1, 0.95f));
    // A canvas of zero size would mean dividing by zero, so the refresh leaves the layout alone
    // and announces nothing.
    screen.canvas = {0, 0};
    screen.area = {0, 0, 10, 10};
    fitter.Refresh(); // no pixel size yet: nothing
    EXPECT_EQ(changes, 2);
    fitter.target = nullptr; // the fake goes before the scene does
}

TEST_F(OverlayTest, SmallComponents) {
    auto& mobileOnly = AddInactive<ShowOnPlatform>("MobileOnly");
    mobileOnly.platforms = {"Android", "iOS"};
    mobileOnly.GetGameObject().SetActive(true);
    // On a platform missing from its list the component switches its own object off as it wakes.
    // The two cases expect the tests to run on Linux.
    EXPECT_FALSE(mobileOnly.GetGameObject().ActiveSelf());
    auto& everywhere = AddInactive<ShowOnPlatform>("Everywhere");
    everywhere.platforms = {"Android", "Linux"};
    everywhere.GetGameObject().SetActive(true);
    EXPECT_TRUE(everywhere.GetGameObject().ActiveSelf());

    auto& icon = scene.CreateObject("Icon").AddComponent<ImagePoolable>();
    icon.Pool(); // nobody listening: nothing
    int pooled = 0;
    // The subscription is held in a local so that it is still in place when Pool is called.
    auto onPooled = icon.OnPooled().Add([&] { ++pooled; });
    icon.Pool();
    EXPECT_EQ(pooled, 1);
}

} // namespace
