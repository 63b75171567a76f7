/*
 * Assembles a game scene from the world feature alone and checks that its services resolve from
 * the scope's container and act on the same camera rig. State events then switch the end view, and
 * a separately built level receives its finish effects through the level-loaded event. The order
 * matters: the scope and the world's services must be up before the level events are raised, and
 * the effects must exist before the finish is triggered.
 */
#include "game/world/CamerasManager.h"
#include "game/world/FogController.h"
#include "game/world/WorldFeature.h"

#include "game/levels/EventLevelSeams.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelFinish.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/world/FinishFX.h"

#include "engine/render/ParticleSystem.h"
#include "game/world/WorldTestSupport.h"

#include "game/shell/composition/CoreServicesInstaller.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"

#include "engine/di/Container.h"
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

namespace Frostmere {
namespace {

// The game scene as the launcher assembles it, with the world's contribution only.
TEST(WorldFeature, TheGameSceneGetsTheCameraRigAndItsServices) {
    Testing::WorldRuntime world;
    LaunchContext context;
    context.Add<WorldFeature>();
    auto& game = world.runtime.Scenes().CreateScene("Game");
    auto& root = game.CreateObject("SceneLifetimeScope");
    // The root stays inactive while the scope is added and the builder collects the features, so
    // the scope comes up with their contributions already in place.
    root.SetActive(false);
    auto& scope = root.AddComponent<SceneLifetimeScope>();
    Engine::HttpClient http;
    CoreServicesInstaller core(http, ServerTimeSettings{});
    GameSceneBuilder builder(game, scope, core);
    for (auto& feature : context.features) builder.Add(*feature, context);
    root.SetActive(true);
    builder.WakeRoots();

    ASSERT_NE(scope.GetContainer(), nullptr);
    auto* cameras = scope.GetContainer()->TryResolve<CamerasManager>();
    ASSERT_NE(cameras, nullptr);
    EXPECT_NE(scope.GetContainer()->TryResolve<FogController>(), nullptr);
    auto* farClip = scope.GetContainer()->TryResolve<IFarClipPlaneOverride>();
    ASSERT_NE(farClip, nullptr) << "a level's rendering override reaches the cameras";
    // A value set just before the override shows that clearing it brings back what the lens had,
    // 900, and does not leave the 300 behind.
    cameras->_sled->lens.farClipPlane = 900;
    farClip->SetFarClipPlaneOverride(300);
    EXPECT_EQ(cameras->_sled->lens.farClipPlane, 300.0f);
    farClip->ClearFarClipPlaneOverride();
    EXPECT_EQ(cameras->_sled->lens.farClipPlane, 900.0f);
    EXPECT_NE(scope.GetContainer()->TryResolve<IFogRangeOverride>(), nullptr);
    EXPECT_TRUE(cameras->IsActiveAndEnabled());
    EXPECT_NE(cameras->Main.Get(), nullptr);
    for (auto* camera : cameras->VirtualCameras()) EXPECT_NE(camera, nullptr);
    EXPECT_TRUE(cameras->Menu()->GetGameObject().ActiveInHierarchy()) << "the menu view until a state says otherwise";
    // The end screens get a wide view of the hill, not the sled camera left against what stopped it.
    Engine::GameObject* endView = cameras->GetGameObject().FindChild("VirtualCameras/GameOverCamera");
    ASSERT_NE(endView, nullptr);
    EXPECT_FALSE(endView->ActiveSelf());
    // The order shows the end view off, then on, then off again, so leaving the game-over state is
    // covered as well as entering it.
    for (GameState state : {GameState::Play, GameState::GameOver, GameState::Menu}) {
        EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(state, GameState::Menu, false, false));
        EXPECT_EQ(endView->ActiveSelf(), state == GameState::GameOver) << static_cast<int>(state);
    }

    // A loaded level's finish line celebrates through the world's effects.
    auto& level = world.runtime.Scenes().CreateScene("Level_01");
    auto& levelRoot = level.CreateObject("Level");
    // Kept inactive until the controller has its finish, so that neither component wakes half
    // wired.
    levelRoot.SetActive(false);
    auto& line = levelRoot.CreateChild("Finish");
    line.GetTransform().SetPosition({0, 0, 300});
    auto& finish = line.AddComponent<Runtime::Features::Levels::LevelFinish>();
    auto& controller = levelRoot.AddComponent<Runtime::Features::Levels::LevelController>();
    controller._levelFinishFX = &finish;
    levelRoot.SetActive(true);
    EventBus<LevelLoadingEndEvent>::Raise(LevelLoadingEndEvent(0, LevelInfo{}));
    // The same level is reported twice on purpose: effects built again on the second event would
    // make 16 instead of 8.
    EventBus<LevelLoadingEndEvent>::Raise(LevelLoadingEndEvent(0, LevelInfo{}));
    std::vector<FinishFX*> effects;
    levelRoot.GetComponentsInChildren(effects);
    EXPECT_EQ(effects.size(), 8u) << "code-built confetti and fireworks, once";
    controller.Finish({2, 0, 300});
    world.Frames(60);
    int playing = 0;
    // The comparison adds 0 or 1, so this counts effects with live particles, not the particles.
    // After one second all eight must have started and still have some left.
    for (auto* fx : effects) playing += fx->GetGameObject().GetComponent<Engine::ParticleSystem>()->ParticleCount() > 0;
    EXPECT_EQ(playing, 8);
    EXPECT_EQ(finish.PlayCount(), 1);
}

} // namespace
} // namespace Frostmere
