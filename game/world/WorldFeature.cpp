/*
 * Adds the cameras, fog, finish effects and detail manager to the game scene and exposes the
 * shared ones to the scene's container. AddToGameScene builds the objects under one root and adds
 * callbacks that register them, partly through small adapters that forward interface calls to the
 * camera manager and the fog. Finish lines are handled apart from the container: LevelFinishLink
 * waits for the level-loaded event, searches the loaded scenes and ties effects to the finish
 * lines it finds through two callbacks.
 */
#include "game/world/WorldFeature.h"

#include "game/levels/EventLevelSeams.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelFinish.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/world/CameraRig.h"
#include "game/world/CamerasManager.h"
#include "game/world/FinishCelebration.h"
#include "game/world/FinishFX.h"
#include "game/world/FogController.h"
#include "game/world/PlayerParticlesController.h"
#include "game/world/SledSpray.h"
#include "game/shell/types/IRideLinks.h"
#include "engine/render/Camera.h"
#include <stdexcept>
#include "game/world/LevelFinish.h"
#include "game/world/WorldRegistration.h"
#include "game/world/WorldSound.h"
#include "game/world/grass/DistanceBasedDetail.h"

#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/di/ContainerBuilder.h"

#include <memory>
#include <vector>

namespace Frostmere {
namespace {

namespace Levels = Runtime::Features::Levels;

// What a level's rendering override asks of the cameras and the fog.
class FarClipPlaneOverride final : public IFarClipPlaneOverride {
public:
    // The manager is held by reference and not owned, so it has to outlive the adapter.
    explicit FarClipPlaneOverride(CamerasManager& cameras) : _cameras(cameras) {}
    void SetFarClipPlaneOverride(float farClipPlane) override { _cameras.SetFarClipPlaneOverride(farClipPlane); }
    void ClearFarClipPlaneOverride() override { _cameras.ClearFarClipPlaneOverride(); }

private:
    CamerasManager& _cameras;
};

class FogRangeOverride final : public IFogRangeOverride {
public:
    explicit FogRangeOverride(FogController& fog) : _fog(fog) {}
    void SetRangeOverride(float start, float end) override { _fog.SetRangeOverride(start, end); }
    void ClearRangeOverride() override { _fog.ClearRangeOverride(); }

private:
    FogController& _fog;
};

class MainRideCamera final : public IRideCamera {
public:
    explicit MainRideCamera(CamerasManager& cameras) : _cameras(cameras) {}
    Engine::Transform& CameraTransform() override {
        // Main is read on each call, so a later change of camera is picked up. The interface
        // returns a reference and cannot report a missing camera by null, hence the exception.
        if (!_cameras.Main) throw std::logic_error("The camera rig has no main camera");
        return _cameras.Main->GetTransform();
    }

private:
    CamerasManager& _cameras;
};

class SledSpraySource final : public ISledSurfaceEffects {
public:
    ISurfaceEffects* AttachTo(Engine::GameObject& sled) override { return &AddSledSpray(sled); }
};

// Lives on a level's finish line: the world's finish effects of that line, for as long as the
// level scene lasts.
class FinishEffects final : public Engine::Component {
public:
    // Held by value, so it goes when the component does. The component's presence also marks the
    // line as already linked.
    LevelFinish effects;
    const char* TypeName() const override { return "FinishEffects"; }
};

// Gives each loaded level's finish line the world's effects: the contact look, confetti and
// fireworks (code-built ones when the level placed none) and the finish cheer.
class LevelFinishLink final : public Engine::Component {
public:
    void OnEnable() override {
        // OnDisable empties the list, so enabling again leaves a single registration.
        _subscriptions.push_back(EventBus<LevelLoadingEndEvent>::Register(this, &LevelFinishLink::OnLevelLoaded));
    }
    void OnDisable() override { _subscriptions.clear(); }
    const char* TypeName() const override { return "LevelFinishLink"; }

private:
    // The handler receives no level, so it searches all loaded scenes, inactive objects included,
    // and relies on Link to skip lines set up after an earlier load.
    void OnLevelLoaded() {
        auto& scenes = GetRuntime().Scenes();
        for (std::size_t i = 0; i < scenes.SceneCount(); ++i) {
            std::vector<Levels::LevelController*> controllers;
            scenes.SceneAt(i).FindComponents(controllers, true);
            for (auto* controller : controllers)
                if (auto* finish = controller->FinishFX()) Link(*controller, *finish);
        }
    }

    void Link(Levels::LevelController& controller, Levels::LevelFinish& finish) {
        auto& line = finish.GetGameObject();
        // Without this, a second load event would attach another FinishEffects and replace the
        // callbacks of a line that is already set up.
        if (line.GetComponent<FinishEffects>()) return;
        std::vector<FinishFX*> placed;
        // The search starts at the level controller's object, so an effect placed below it, active
        // or not, keeps the code-built ones from being added.
        controller.GetGameObject().GetComponentsInChildren(placed, true);
        if (placed.empty()) AddFinishCelebration(line);
        auto& holder = line.AddComponent<FinishEffects>();
        holder.effects._finishline = &line;
        holder.effects._finishSound = MakeSoundAsset(GetRuntime(), "cheer", 500);
        holder.effects.Init(controller.GetGameObject().GetTransform());
        // The callbacks are stored in the level's finish, not in this component, so they hold a
        // Ref and do nothing once it is empty.
        Engine::Ref<FinishEffects> ref(&holder);
        finish.OnPlay = [ref](const Engine::Vector3& position) {
            if (auto* h = ref.Get()) h->effects.Play(position);
        };
        finish.OnRestart = [ref] {
            if (auto* h = ref.Get()) h->effects.Restart();
        };
    }
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace

void WorldFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    RegisterWorldComponents(builder.Scene().GetRuntime().Components());
    auto& root = builder.CreateRoot("Cameras");
    const CameraRig rig = BuildCameraRig(root);
    root.AddComponent<LevelFinishLink>();
    // The callbacks below capture these by reference, which binds to the manager and fog objects
    // themselves and not to the local rig. They may therefore run after this function returns, as
    // long as those objects exist.
    CamerasManager& cameras = *rig.cameras;
    FogController& fog = *rig.fog;
    builder.Scope().AddSceneComponent([&cameras](Engine::ContainerBuilder& b) {
        b.RegisterInstance(cameras).AsSelf();
        // The adapter is handed over by unique_ptr, while the manager it points to stays owned
        // elsewhere.
        b.RegisterInstance(std::make_unique<FarClipPlaneOverride>(cameras)).As<IFarClipPlaneOverride>();
        b.RegisterInstance(std::make_unique<MainRideCamera>(cameras)).As<IRideCamera>();
        b.RegisterInstance(std::make_unique<SledSpraySource>()).As<ISledSurfaceEffects>();
    });
    builder.Scope().AddSceneComponent([&fog](Engine::ContainerBuilder& b) {
        // One fog object serves both types, and the range override below forwards to that same
        // object.
        b.RegisterInstance(fog).AsSelf().As<IFogDensity>();
        b.RegisterInstance(std::make_unique<FogRangeOverride>(fog)).As<IFogRangeOverride>();
    });
    // Levels' detail objects register with the one manager, which picks their levels
    // before each camera draws.
    auto& detail = root.CreateChild("DistanceBasedLODManager").AddComponent<DistanceBasedLODManager>();
    builder.Scope().AddSceneComponent([&detail](Engine::ContainerBuilder& b) { b.RegisterInstance(detail).AsSelf(); });
}

} // namespace Frostmere
