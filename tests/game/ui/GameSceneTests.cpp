// The interface in the composed game scene: the scope injects the screens and the view of the
// run's game manager, and the menu's play button starts the launch.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTestDriver.h"
#include "game/analytics/AnalyticsFeature.h"
#include "game/levels/LevelsFeature.h"
#include "game/run/RunFeature.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/feature/ShellFeature.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/ui/UiFeature.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The test builds the real feature set by hand, lets frames run, then clicks by object path and
// checks two things after a click: the state announced on the event bus and the screen that is
// active in the hierarchy.
TEST(GameScene, TheComposedSceneShowsTheMenuAndItsPlayButtonStartsTheLaunch) {
    TestSupport::TempDir dir;
    std::vector<Frostmere::GameState> states;
    // The handler writes into states by reference, so states is declared before the registration
    // and is destroyed after it. Both sit outside the block below and outlive the runtime that
    // raises the events.
    auto heard = Frostmere::EventBus<Frostmere::GameStateChangedEvent>::Register(
        &states, [&](const Frostmere::GameStateChangedEvent& e) { states.push_back(e.state); });
    {
        // The context holds the services the scene uses: it goes last.
        Frostmere::LaunchContext context;
        // Declared after the context, the runtime is destroyed before it.
        Engine::Runtime runtime;
        Engine::InstallPhysics(runtime);
        Engine::InputSettings input;
        input.headless = true;
        Engine::InstallInput(runtime, input);
        runtime.AddSystem<Engine::TweenManager>(runtime);
        auto& ui = runtime.AddSystem<Engine::UiSystem>(runtime);
        ui.SetScreen({1280, 720});
        // The paths must point into the temporary folder before OpenStorage runs, so that what the
        // test stores stays out of the real application folders.
        context.paths = Engine::ApplicationPaths::Resolve(dir.Path());
        context.paths.CreateFolders();
        context.headless = true;
        Frostmere::GameLauncher::OpenStorage(runtime, context);
        // The level end reports to analytics, as in the game.
        context.Add<Frostmere::Analytics::AnalyticsFeature>().Prepare(runtime, context);
        context.Add<Frostmere::ShellFeature>();
        context.Add<Frostmere::Runtime::Features::Levels::LevelsFeature>();
        context.Add<Frostmere::RunFeature>();
        context.Add<Frostmere::UI::UiFeature>();
        ASSERT_NE(Frostmere::GameLauncher::BuildGameScene(runtime, context), nullptr);
        // Thirty frames of 1/60 s give the scene half a second to start and bring up the menu.
        for (int i = 0; i < 30; ++i) runtime.Frame(1.0 / 60);

        Engine::UiTestDriver driver(ui);
        auto* menu = driver.Find("UI/Safe/Screens/Menu");
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->ActiveInHierarchy());
        ASSERT_TRUE(driver.Click("UI/Safe/Screens/Menu/Play"));
        // No frame runs between the click and this check, so the state event has to be raised
        // within the click itself. The screen change gets a third of a second of frames before it
        // is checked.
        EXPECT_EQ(states.back(), Frostmere::GameState::Slingshot);
        for (int i = 0; i < 20; ++i) runtime.Frame(1.0 / 60);
        EXPECT_TRUE(driver.Find("UI/Safe/Screens/Launch")->ActiveInHierarchy());
        ASSERT_TRUE(driver.Click("UI/Safe/Screens/Launch/Back"));
        EXPECT_EQ(states.back(), Frostmere::GameState::Menu);
    }
    // The store is static and outlives the block, so it is cleared for the tests that follow.
    Frostmere::LocalStorage::SetStore(nullptr);
}

} // namespace
