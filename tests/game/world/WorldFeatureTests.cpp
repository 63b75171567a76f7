#include "game/world/CamerasManager.h"
#include "game/world/FogController.h"
#include "game/world/WorldFeature.h"
#include "game/world/WorldTestSupport.h"

#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"

#include "engine/di/Container.h"

#include <gtest/gtest.h>

namespace Frostmere {
namespace {

// The game scene as the launcher assembles it, with the world's contribution only.
TEST(WorldFeature, TheGameSceneGetsTheCameraRigAndItsServices) {
    Testing::WorldRuntime world;
    LaunchContext context;
    AddWorldToGame(context);
    auto& game = world.runtime.Scenes().CreateScene("Game");
    auto& root = game.CreateObject("SceneLifetimeScope");
    root.SetActive(false);
    auto& scope = root.AddComponent<SceneLifetimeScope>();
    GameSceneBuilder builder(game, scope);
    for (auto& contribute : context.gameScene) contribute(builder);
    root.SetActive(true);
    builder.WakeRoots();

    ASSERT_NE(scope.GetContainer(), nullptr);
    auto* cameras = scope.GetContainer()->TryResolve<CamerasManager>();
    ASSERT_NE(cameras, nullptr);
    EXPECT_NE(scope.GetContainer()->TryResolve<FogController>(), nullptr);
    EXPECT_TRUE(cameras->IsActiveAndEnabled());
    EXPECT_NE(cameras->Main.Get(), nullptr);
    for (auto* camera : cameras->VirtualCameras()) EXPECT_NE(camera, nullptr);
    EXPECT_TRUE(cameras->Menu()->GetGameObject().ActiveInHierarchy()) << "the menu view until a state says otherwise";
}

} // namespace
} // namespace Frostmere
