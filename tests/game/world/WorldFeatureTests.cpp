#include "game/world/CamerasManager.h"
#include "game/world/FogController.h"
#include "game/world/WorldFeature.h"
#include "game/world/WorldTestSupport.h"

#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/storage/LocalStorage.h"

#include "engine/di/Container.h"
#include "engine/storage/KeyValueStore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace Frostmere {
namespace {

TEST(WorldFeature, TheGameSceneGetsTheCameraRigAndItsServices) {
    Testing::WorldRuntime world;
    TestSupport::TempDir dir;
    LaunchContext context;
    context.headless = true;
    context.paths.data = dir.Path();
    LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(":memory:"));
    GameLauncher::OpenStorage(world.runtime, context);
    AddWorldToGame(context);
    Engine::Scene* game = GameLauncher::BuildGameScene(world.runtime, context);
    ASSERT_NE(game, nullptr);
    auto* scope = game->FindComponent<SceneLifetimeScope>();
    ASSERT_NE(scope, nullptr);
    ASSERT_NE(scope->GetContainer(), nullptr);
    auto* cameras = scope->GetContainer()->TryResolve<CamerasManager>();
    ASSERT_NE(cameras, nullptr);
    EXPECT_NE(scope->GetContainer()->TryResolve<FogController>(), nullptr);
    EXPECT_TRUE(cameras->IsActiveAndEnabled());
    EXPECT_NE(cameras->Main.Get(), nullptr);
    for (auto* camera : cameras->VirtualCameras()) EXPECT_NE(camera, nullptr);
    EXPECT_TRUE(cameras->Menu()->GetGameObject().ActiveInHierarchy()) << "the menu view until a state says otherwise";
    world.runtime.Scenes().UnloadScene(*game);
    world.Frames(1);
    LocalStorage::SetStore(nullptr);
}

} // namespace
} // namespace Frostmere
