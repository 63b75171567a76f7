#pragma once
// The whole game as the executable builds it, headless and without a GL context: start-up run to
// its end, the game scene's container at hand, frames stepped on a fixed clock.
#include "app/GameFeatures.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/camera/CameraComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/spline/SplineRegistration.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"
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

// What the app installs before a headless game starts: physics, null sound, headless input,
// the scene files' terrain, spline, render and camera components, tasks, tweens, HTTP and a
// 1280×720 interface. No renderer and no camera brains: nothing is drawn and the views stay put.
inline void InstallHeadlessGameSystems(Engine::Runtime& runtime) {
    Engine::InstallPhysics(runtime);
    Engine::AudioSettings audio;
    audio.output = Engine::AudioOutput::Null;
    Engine::InstallAudio(runtime, audio);
    Engine::InputSettings input;
    input.headless = true;
    Engine::InstallInput(runtime, input);
    Engine::RegisterTerrainComponents(runtime.Components());
    Engine::RegisterSplineComponents(runtime.Components());
    Engine::RegisterRenderComponents(runtime.Components());
    Engine::RegisterCameraComponents(runtime.Components());
    runtime.AddSystem<Engine::TaskScheduler>(runtime);
    runtime.AddSystem<Engine::TweenManager>(runtime);
    runtime.AddSystem<Engine::HttpClient>();
    runtime.AddSystem<Engine::UiSystem>(runtime).SetScreen({1280, 720});
}

// Starts the whole game headless on the paths already in the context and steps it until its
// start-up completes; false when it never does within the frames given.
inline bool StartHeadlessGame(Engine::Runtime& runtime, LaunchContext& context, const App::FeatureOptions& options = {},
                              int maxFrames = 900) {
    context.headless = true;
    bool complete = false;
    Engine::Connection done = EventBus<PreloadingCompleteEvent>::Register(&complete, [&complete] { complete = true; });
    App::AddGameFeatures(context, options);
    GameLauncher::Start(runtime, context);
    for (int i = 0; i < maxFrames && !complete; ++i) runtime.Frame(1.0 / 60.0);
    return complete;
}

class WholeGame : public ::testing::Test {
protected:
    TestSupport::TempDir dir;
    LaunchContext context;
    Engine::Runtime runtime;
    Engine::Scene* game = nullptr;
    Engine::Container* container = nullptr;

    // Runs after the systems are installed and before the game starts (a screen's safe area).
    virtual void BeforeLaunch() {}
    void SetUp() override {
        InstallHeadlessGameSystems(runtime);
        BeforeLaunch();
        context.paths = Engine::ApplicationPaths::Resolve(dir.Path(), std::filesystem::path(BRINDLE_SOURCE_DIR) / "content");
        ASSERT_TRUE(context.paths.CreateFolders());
        ASSERT_TRUE(StartHeadlessGame(runtime, context)) << "start-up never completed";
        game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
        ASSERT_NE(game, nullptr);
        container = game->FindComponent<SceneLifetimeScope>()->GetContainer();
        Frames(30);
    }
    void TearDown() override { runtime.DestroyScenes(); }
    void Frame() { runtime.Frame(1.0 / 60.0); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Steps frames until the condition holds; false when it never did.
    template <typename F>
    bool FramesUntil(F&& condition, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            Frame();
        }
        return condition();
    }
};

} // namespace CompositionTest
