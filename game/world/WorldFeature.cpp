#include "game/world/WorldFeature.h"

#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/world/CameraRig.h"
#include "game/world/CamerasManager.h"
#include "game/world/FogController.h"
#include "game/world/WorldRegistration.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/ContainerBuilder.h"

namespace Frostmere {

void AddWorldToGame(LaunchContext& context) {
    context.gameScene.push_back([](GameSceneBuilder& builder) {
        RegisterWorldComponents(builder.Scene().GetRuntime().Components());
        auto& root = builder.CreateRoot("Cameras");
        const CameraRig rig = BuildCameraRig(root);
        CamerasManager& cameras = *rig.cameras;
        FogController& fog = *rig.fog;
        builder.Scope().AddSceneComponent([&cameras](Engine::ContainerBuilder& b) { b.RegisterInstance(cameras).AsSelf(); });
        builder.Scope().AddSceneComponent([&fog](Engine::ContainerBuilder& b) { b.RegisterInstance(fog).AsSelf(); });
    });
}

} // namespace Frostmere
