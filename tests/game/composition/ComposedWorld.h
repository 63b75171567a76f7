/*
 * Boots the composed game headless inside a test fixture and steps it by hand at sixty frames a
 * second. Launch has to run first, because it fills the container and manager pointers that the
 * level and rider helpers use without a check. LoadLevel then waits for the menu state, which
 * LaunchRider requires before it works the slingshot through scripted input. Nothing moves between
 * calls unless the test passes frames, so the waits are counted in frames, not in real time.
 */
#pragma once
// The whole game composed as the executable composes it, with the shipped level scenes: a level
// loaded through the levels manager and the rider launched and pushed as a test needs.
#include "app/GameFeatures.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/input/InputSystem.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"
#include "game/levels/ILevelsManager.h"
#include "game/run/GameManager.h"
#include "game/run/player/PlayerController.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/Persistence.h"
#include "TestSupport.h"
#include "WholeGameFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace CompositionTest {

using namespace Frostmere;
using Engine::Vector3;

class ComposedWorld : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the runtime goes before the launch context and
    // the temporary folder that it was started with.
    TestSupport::TempDir dir;
    LaunchContext context;
    Engine::Runtime runtime;
    Engine::InputSystem* input = nullptr;
    Engine::Container* container = nullptr;
    GameManager* manager = nullptr;

    // Starts the game; `beforeLaunch` runs once the saved values are open, before start-up reads them.
    void Launch(const std::function<void()>& beforeLaunch = {}) {
        InstallHeadlessGameSystems(runtime);
        input = runtime.GetSystem<Engine::InputSystem>();
        runtime.Scenes().AddSceneFolder(std::filesystem::path(BRINDLE_BINARY_DIR) / "content" / "scenes");
        context.paths = Engine::ApplicationPaths::Resolve(dir.Path(), std::filesystem::path(BRINDLE_SOURCE_DIR) / "content");
        ASSERT_TRUE(context.paths.CreateFolders());
        context.headless = true;
        App::AddGameFeatures(context, {});
        // The store is opened here just for a callback that wants to put values in it first;
        // without one this step is skipped.
        if (beforeLaunch) {
            Persistence::Start(context.paths);
            beforeLaunch();
        }
        bool complete = false;
        // Registered before Start, so that a completion raised during Start itself is caught as
        // well.
        Engine::Connection done = EventBus<PreloadingCompleteEvent>::Register(&complete, [&complete] { complete = true; });
        GameLauncher::Start(runtime, context);
        // Gives start-up at most 1200 frames, which is 20 seconds of game time, and stops as soon
        // as the event sets the flag.
        for (int i = 0; i < 1200 && !complete; ++i) Frames(1);
        ASSERT_TRUE(complete) << "start-up never completed";
        Engine::Scene* game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
        ASSERT_NE(game, nullptr);
        container = game->FindComponent<SceneLifetimeScope>()->GetContainer();
        manager = &container->Resolve<GameManager>();
        Frames(30);
    }
    void TearDown() override { runtime.DestroyScenes(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(1.0 / 60.0);
    }
    // The condition is tested before each frame and once more at the end, so it should have no
    // side effects. With a max of 0 no frame passes and the result is just the condition as it
    // stands.
    template <typename Done>
    bool FramesUntil(Done done, int max) {
        for (int i = 0; i < max && !done(); ++i) Frames(1);
        return done();
    }
    void LoadLevel(const char* name) {
        auto& levels = container->Resolve<Runtime::Features::Levels::ILevelsManager>();
        levels.LoadLevel(name);
        ASSERT_TRUE(FramesUntil(
            [&] {
                // The name is compared too, so a level that was loaded before cannot end the wait.
                return levels.IsLevelLoaded() && levels.CurrentLevelInfo().SceneName == name &&
                       manager->GetGameState() == GameState::Menu;
            },
            1200))
            << name;
        Frames(30);
    }
    Engine::Scene* Level(const char* name) { return runtime.Scenes().GetSceneByName(name); }
    // The menu's play, a pull and a release, as the player does it.
    void LaunchRider() {
        ASSERT_EQ(manager->GetGameState(), GameState::Menu);
        manager->SetState(GameState::Slingshot, false);
        Frames(20);
        input->Scripted().Set("Player/Move", {0, -1});
        Frames(20);
        input->Scripted().Release("Player/Move");
        ASSERT_TRUE(FramesUntil([&] { return manager->GetGameState() == GameState::Play; }, 120));
    }
    // The rider going down the hill at `speed`, `ahead` metres before `point` and level with it.
    void PushRiderAt(const Vector3& point, float ahead, float speed) {
        // With a point at z 100 and 20 ahead, the body is moved to z 80 and given its speed along
        // positive z.
        Engine::Rigidbody* body = manager->GetPlayerController()->Rigidbody();
        ASSERT_NE(body, nullptr);
        body->MovePosition(point - Vector3(0, 0, ahead));
        body->SetVelocity({0, 0, speed});
    }
    // Casts a ray from height 2000 down to -2000. A miss or an absent physics world gives 0, which
    // a caller cannot tell from ground at height 0.
    float GroundAt(float x, float z) const {
        Engine::RaycastHit hit;
        auto* world = runtime.GetSystem<Engine::PhysicsWorld>();
        return world && world->Raycast({x, 2000, z}, {0, -1, 0}, hit, 4000, 1u) ? hit.point.y : 0.0f;
    }
};

} // namespace CompositionTest
