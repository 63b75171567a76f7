// The first runs' hints in the composed game: the steering hint shows on the HUD of the first
// run until the stick first moves, and never after, also after a restart of the game; the
// booster hint waits behind it; the ice hint's window slows the game until the player goes on.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/input/InputInstall.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PlayerInput.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSoftwareRasterizer.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTestDriver.h"
#include "game/analytics/AnalyticsFeature.h"
#include "game/levels/LevelsFeature.h"
#include "game/run/RunFeature.h"
#include "game/shell/feature/ShellFeature.h"
#include "game/ui/UiFeature.h"
#include "game/run/player/TutorialManagerLegacy.h"
#include "game/shell/overlays/TimeManager.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/input/InputManager.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/ui/tutorials/Tutorials.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Frostmere;

constexpr const char* MoveHint = "UI/Safe/Screens/Hud/Hints/MoveHint/Content";
constexpr const char* BoostHint = "UI/Safe/Screens/Hud/Hints/BoosterHint/Content";

// One start of the game on the same saved values: the menu, the pull, the first seconds of a ride.
struct Start {
    explicit Start(const std::filesystem::path& folder) {
        Engine::InstallPhysics(runtime);
        Engine::InputSettings settings;
        settings.headless = true;
        input = &Engine::InstallInput(runtime, settings);
        runtime.AddSystem<Engine::TweenManager>(runtime);
        ui = &runtime.AddSystem<Engine::UiSystem>(runtime);
        ui->SetScreen({1280, 720});
        context.paths = Engine::ApplicationPaths::Resolve(folder);
        context.paths.CreateFolders();
        context.headless = true;
        GameLauncher::OpenStorage(runtime, context);
        // The level end reports to analytics, as in the game.
        context.Add<Analytics::AnalyticsFeature>().Prepare(runtime, context);
        context.Add<ShellFeature>();
        context.Add<Runtime::Features::Levels::LevelsFeature>();
        context.Add<RunFeature>();
        context.Add<UI::UiFeature>();
        scene = GameLauncher::BuildGameScene(runtime, context);
        inputManager = scene->Find("Input")->GetComponent<InputManager>();
        Frames(30);
    }
    ~Start() { LocalStorage::SetStore(nullptr); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(1.0 / 60);
    }
    void Ride() {
        Engine::UiTestDriver driver(*ui);
        ASSERT_TRUE(driver.Click("UI/Safe/Screens/Menu/Play"));
        Frames(20);
        input->Scripted().Set("Player/Move", {0, -1});
        Frames(5);
        input->Scripted().Release("Player/Move");
        Frames(30);
        ASSERT_TRUE(Shown("UI/Safe/Screens/Hud"));
    }
    bool Shown(const char* path) {
        auto* o = scene->Find(path);
        return o && o->ActiveInHierarchy();
    }
    Engine::UiSoftwareRasterizer Screenshot(const char* name) {
        Engine::UiSoftwareRasterizer raster(Engine::Color(0.55f, 0.78f, 0.96f, 1));
        ui->SetBackend(&raster);
        ui->Refresh();
        ui->Render(0);
        ui->SetBackend(nullptr);
        raster.WritePng(std::filesystem::path(BRINDLE_SCREENSHOT_DIR) / name);
        return raster;
    }

    LaunchContext context;
    Engine::Runtime runtime;
    Engine::InputSystem* input = nullptr;
    Engine::UiSystem* ui = nullptr;
    InputManager* inputManager = nullptr;
    Engine::Scene* scene = nullptr;
};

TEST(RunHints, TheSteeringHintShowsInTheFirstRunUntilTheStickMovesAndNeverAfter) {
    TestSupport::TempDir dir;
    {
        Start first(dir.Path());
        first.Ride();
        EXPECT_TRUE(first.Shown(MoveHint));
        EXPECT_FALSE(first.Shown(BoostHint)) << "the steering hint comes first in its group";
        auto image = first.Screenshot("screen-hint-steer.png");
        const auto pill = Engine::RectTransform::Of(*first.scene->Find("UI/Safe/Screens/Hud/Hints/MoveHint/Content/Pill"));
        ASSERT_NE(pill, nullptr);
        // A press alone keeps the hint; the first non-zero stick value completes it.
        first.inputManager->StickPress();
        first.inputManager->StickMove({0, 0});
        EXPECT_TRUE(first.Shown(MoveHint));
        first.inputManager->StickRelease();
        first.inputManager->StickMove({0.4f, 0});
        EXPECT_FALSE(first.Shown(MoveHint));
        EXPECT_TRUE(LocalStorage::GetBool(Tutorials::MoveTutorial::Key, false));
    }
    {
        Start next(dir.Path());
        next.Ride();
        EXPECT_FALSE(next.Shown(MoveHint));
        // The player owns a booster level: its hint shows now, and the first boost ends it for good.
        EXPECT_TRUE(next.Shown(BoostHint));
        EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(BoosterState::Active));
        EXPECT_FALSE(next.Shown(BoostHint));
        EXPECT_TRUE(LocalStorage::GetBool(Tutorials::BoosterTutorial::Key, false));
    }
}

TEST(RunHints, TheIceHintWindowShowsOnItsTriggerAndItsCloseLetsTheGameGoOn) {
    TestSupport::TempDir dir;
    Start start(dir.Path());
    // The hint has slowed the game; its close puts the game's time back at once.
    TimeManager::SetRuntime(&start.runtime);
    start.runtime.GetTime().SetTimeScale(0.1f);
    TutorialManagerLegacy::OnShowed("ice_tutor");
    start.Frames(20);
    EXPECT_TRUE(start.Shown("UI/Safe/Popups/IceHint"));
    Engine::UiTestDriver driver(*start.ui);
    ASSERT_TRUE(driver.Click("UI/Safe/Popups/IceHint/Ok"));
    EXPECT_FLOAT_EQ(start.runtime.GetTime().TimeScale(), 1.0f);
    start.Frames(20);
    EXPECT_FALSE(start.Shown("UI/Safe/Popups/IceHint"));
    // An id no window carries hides them all.
    TutorialManagerLegacy::OnShowed("nothing");
    TimeManager::SetRuntime(nullptr);
}

} // namespace
