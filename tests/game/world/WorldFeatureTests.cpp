#include "game/world/CamerasManager.h"
#include "game/world/FogController.h"
#include "game/world/WorldFeature.h"

#include "game/levels/EventLevelSeams.h"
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
    AddWorldToGame(context);
    auto& game = world.runtime.Scenes().CreateScene("Game");
    auto& root = game.CreateObject("SceneLifetimeScope");
    root.SetActive(false);
    auto& scope = root.AddComponent<SceneLifetimeScope>();
    Engine::HttpClient http;
    CoreServicesInstaller core(http, ServerTimeSettings{});
    GameSceneBuilder builder(game, scope, core);
    for (auto& contribute : context.gameScene) contribute(builder);
    root.SetActive(true);
    builder.WakeRoots();

    ASSERT_NE(scope.GetContainer(), nullptr);
    auto* cameras = scope.GetContainer()->TryResolve<CamerasManager>();
    ASSERT_NE(cameras, nullptr);
    EXPECT_NE(scope.GetContainer()->TryResolve<FogController>(), nullptr);
    auto* farClip = scope.GetContainer()->TryResolve<IFarClipPlaneOverride>();
    ASSERT_NE(farClip, nullptr) << "a level's rendering override reaches the cameras";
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
}

} // namespace
} // namespace Frostmere
