/*
 * Launch puts the engine's systems on one runtime, starts the game on a temporary data folder and
 * steps it until an event reports start-up complete, then looks up the scene and container that
 * tests work with. Tests advance the game with Frames, act through AsPlayer and save the picture
 * with Shot. Without a GL context Launch stops right after adding the renderer, so game and
 * container stay null.
 */
#pragma once
// The whole game rendered headless with a GL context, for screenshot tests: start-up run to its
// end, the game scene's container at hand, frames stepped and shots saved in the build folder.
#include "app/GameFeatures.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraComponents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/jobs/JobSystem.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiInstall.h"
#include "engine/ui/UiSystem.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace CompositionTest {

using namespace Frostmere;

class WholeGameShots : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the runtime goes before the context it was
    // started with and the folder its paths lie in.
    TestSupport::TempDir dir;
    LaunchContext context;
    Engine::Runtime runtime;
    Engine::Renderer* renderer = nullptr;
    Engine::Container* container = nullptr;

    Engine::Scene* game = nullptr;
    // Launch reads these once, for both the window and the input's screen, so a derived fixture
    // that wants another size must set them before Launch runs.
    int width = 960, height = 540;

    void SetUp() override { Launch(); }
    // Starts the whole game at the fixture's size; skips the test where there is no GL.
    void Launch() {
        Engine::WindowSettings window;
        window.headless = true;
        window.context = true;
        window.width = width;
        window.height = height;
        renderer = &runtime.AddSystem<Engine::Renderer>(runtime, window);
        // The skip, like the ASSERT lines below, returns from Launch alone: a SetUp override that
        // does more after calling it must first check whether the test was skipped or failed.
        if (!renderer->HasContext()) GTEST_SKIP() << "no GL context here";
        runtime.AddSystem<Engine::CameraSystem>(runtime);
        Engine::RegisterRenderComponents(runtime.Components());
        Engine::RegisterCameraComponents(runtime.Components());
        Engine::InputSettings input;
        input.headless = true;
        input.screenSize = {static_cast<float>(width), static_cast<float>(height)};
        Engine::InstallInput(runtime, input);
        const auto content = std::filesystem::path(BRINDLE_SOURCE_DIR) / "content";
        Engine::InstallUi(runtime, content);
        Engine::AudioSettings audio;
        audio.output = Engine::AudioOutput::Null;
        Engine::InstallAudio(runtime, audio);
        Engine::InstallPhysics(runtime);
        Engine::RegisterTerrainComponents(runtime.Components());
        runtime.AddSystem<Engine::TaskScheduler>(runtime);
        runtime.AddSystem<Engine::TweenManager>(runtime);
        runtime.AddSystem<Engine::HttpClient>();
        runtime.AddSystem<Engine::JobSystem>(4);
        runtime.Scenes().AddSceneFolder(std::filesystem::path(BRINDLE_BINARY_DIR) / "content" / "scenes");
        context.paths = Engine::ApplicationPaths::Resolve(dir.Path(), content);
        ASSERT_TRUE(context.paths.CreateFolders());
        context.headless = true;
        bool complete = false;
        // Registered before Start so that an event raised during it still counts. The handler
        // writes to a local, so the connection must not outlive this function.
        Engine::Connection done = EventBus<PreloadingCompleteEvent>::Register(&complete, [&complete] { complete = true; });
        App::AddGameFeatures(context, {});
        GameLauncher::Start(runtime, context);
        // At most 1200 frames of 1/60 s, which is 20 seconds of game time; the loop ends early
        // once the flag is set.
        for (int i = 0; i < 1200 && !complete; ++i) runtime.Frame(1.0 / 60.0);
        ASSERT_TRUE(complete) << "start-up never completed";
        Frames(60);
        game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
        ASSERT_NE(game, nullptr);
        container = game->FindComponent<SceneLifetimeScope>()->GetContainer();
    }
    // Also runs after a skipped or failed Launch, when there may be no game scene.
    void TearDown() override { runtime.DestroyScenes(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(1.0 / 60.0);
    }
    // Runs what stands for the player's press of a button: what it opens is the player's doing,
    // never held back for a later visit of the menu.
    template <typename F>
    void AsPlayer(F&& press) {
        // The scope ends when press returns, so work that press leaves for a later frame runs
        // outside it.
        Engine::UiEventSystem::PlayerInputScope player(runtime.GetSystem<Engine::UiSystem>()->Events());
        press();
    }
    std::filesystem::path Shot(const char* name) {
        const std::filesystem::path folder = std::filesystem::path(BRINDLE_SCREENSHOT_DIR);
        std::filesystem::create_directories(folder);
        const auto file = folder / name;
        // A failed save fails the test without stopping it, and the path is returned either way.
        EXPECT_TRUE(renderer->SaveScreenshot(file));
        return file;
    }
};

} // namespace CompositionTest
