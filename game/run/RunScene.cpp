#include "game/run/RunScene.h"

#include "engine/ui/UiSystem.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/di/IInstaller.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelComposer.h"
#include "engine/render/Primitives.h"
#include "engine/storage/KeyValueStore.h"
#include "game/run/GameManager.h"
#include "game/run/GameOverProcessor.h"
#include "game/run/GroundChecker.h"
#include "game/run/RunDefaults.h"
#include "game/run/RunFun.h"
#include "game/run/RunHill.h"
#include "game/run/RunLevelBinding.h"
#include "game/run/SlingshotController.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/PlayerPhysicsBody.h"
#include "game/run/player/modules/PlayerControlsModule.h"
#include "game/run/player/modules/PlayerCrashDetectionModule.h"
#include "game/run/player/modules/PlayerFrictionModule.h"
#include "game/run/player/modules/PlayerRigidbodyStateModule.h"
#include "game/run/player/modules/PlayerStabilizatorModule.h"
#include "game/run/sounds/RunSounds.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/counters/PlayerProvider.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <exception>
#include <filesystem>

namespace Frostmere {

using Engine::Vector3;

namespace {

Engine::MaterialPtr VertexColourMaterial() {
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit);
    material->SetColor(Engine::Color(1, 1, 1, 1));
    return material;
}

void AddSledModel(Engine::GameObject& parent) {
    Engine::ModelComposer sled;
    const Engine::Color wood(0.62f, 0.36f, 0.18f), runner(0.75f, 0.78f, 0.82f), scarf(0.85f, 0.12f, 0.15f),
        coat(0.15f, 0.35f, 0.75f), skin(0.95f, 0.8f, 0.65f), hat(0.9f, 0.9f, 0.2f);
    sled.Add("Deck", Engine::Primitives::Box({0.8f, 0.08f, 1.6f}), {0, 0.22f, 0}, wood);
    sled.Add("RunnerL", Engine::Primitives::Box({0.06f, 0.06f, 1.8f}), {-0.35f, 0.05f, 0}, runner);
    sled.Add("RunnerR", Engine::Primitives::Box({0.06f, 0.06f, 1.8f}), {0.35f, 0.05f, 0}, runner);
    sled.Add("Curl", Engine::Primitives::Cylinder(0.12f, 0.8f), {0, 0.18f, 0.9f}, runner, Vector3(1),
             Engine::Math::EulerDegrees({0, 0, 90}));
    sled.Add("Body", Engine::Primitives::Capsule(0.28f, 0.9f), {0, 0.72f, -0.15f}, coat);
    sled.Add("Head", Engine::Primitives::Sphere(0.2f), {0, 1.32f, -0.1f}, skin);
    sled.Add("Hat", Engine::Primitives::Cone(0.2f, 0.3f), {0, 1.55f, -0.1f}, hat);
    sled.Add("Scarf", Engine::Primitives::Box({0.45f, 0.1f, 0.4f}), {0, 1.1f, -0.12f}, scarf);
    sled.Add("ArmL", Engine::Primitives::Capsule(0.08f, 0.6f), {-0.3f, 0.75f, 0.2f}, coat, Vector3(1),
             Engine::Math::EulerDegrees({60, 0, 0}));
    sled.Add("ArmR", Engine::Primitives::Capsule(0.08f, 0.6f), {0.3f, 0.75f, 0.2f}, coat, Vector3(1),
             Engine::Math::EulerDegrees({60, 0, 0}));
    Engine::GameObject& model = parent.CreateChild("Model");
    model.AddComponent<Engine::MeshRenderer>(sled.BuildMesh(), VertexColourMaterial());
}

void AddFlag(Engine::GameObject& flag, const Engine::Color& colour) {
    Engine::ModelComposer composer;
    composer.Add("Pole", Engine::Primitives::Cylinder(0.04f, 2.0f), {0, 1.0f, 0}, Engine::Color(0.9f, 0.9f, 0.9f));
    composer.Add("Cloth", Engine::Primitives::Box({0.6f, 0.4f, 0.02f}), {0.3f, 1.75f, 0}, colour);
    flag.AddComponent<Engine::MeshRenderer>(composer.BuildMesh(), VertexColourMaterial());
}

} // namespace

void RunCameraFollow::LateUpdate() {
    if (!_target) return;
    const Vector3 p = _target->Position();
    _smoothed = _placed ? glm::mix(_smoothed, p, Engine::Math::Clamp01(GetTime().DeltaTime() * 8.0f)) : p;
    _placed = true;
    GetTransform().SetPosition(_smoothed + Vector3(0, 4.5f, -9.0f));
    GetTransform().LookAt(_smoothed + Vector3(0, 1.0f, 6.0f));
}

void RunFlowStandIn::Update() {
    if (!_manager) return;
    const GameState state = _manager->GetGameState();
    const double now = GetTime().GameSeconds();
    if (state != _seen) {
        _seen = state;
        _since = now;
    }
    if (state == GameState::Menu && _level && _level->HasLoadedLevel() && now - _since > 0.5)
        _manager->SetState(GameState::Slingshot, false);
    else if (state == GameState::GameOver && now - _since > 2.0)
        _manager->Restart(false, false);
}

void RunLevelHost::LoadNow(int overallIndex) {
    if (_hill) Engine::Destroy(*_hill);
    HillDescription hill = RunHill::Describe(overallIndex);
    _hill = &RunHill::Build(GetScene(), hill);
    if (_level) {
        DefaultRunLevel::Description d;
        d.slingshotPosition = hill.slingshotPosition;
        d.finishPosition = hill.finishZ;
        d.checkpoints = hill.checkpoints;
        _level->SetOverallIndex(overallIndex);
        _level->SetLoaded(d);
    }
    const LevelInfo info = _level ? _level->CurrentLevelInfo() : LevelInfo();
    EventBus<LevelLoadingEndEvent>::Raise(LevelLoadingEndEvent(overallIndex, info));
}

void RunLevelHost::Update() {
    if (!_hasPending) return;
    _hasPending = false;
    LoadNow(_pending);
}

PlayerController& RunSceneBuilder::BuildRider(Engine::GameObject& parent, const RunServices& services,
                                              GroundChecker*& checker) {
    using namespace Player::Modules;
    Engine::GameObject& rider = parent.CreateChild("Rider");
    rider.SetLayer(RunLayers::Rider);
    auto& body = rider.AddComponent<Engine::Rigidbody>();
    body.SetMass(10.0f);
    body.SetKinematic(true);
    body.SetSleepingAllowed(false);
    body.SetInterpolation(Engine::RigidbodyInterpolation::Interpolate);
    body.SetCollisionDetectionMode(Engine::CollisionDetectionMode::Continuous);
    auto& sledCollider = rider.AddComponent<Engine::CapsuleCollider>();
    sledCollider.SetDirection(2);
    sledCollider.SetRadius(0.22f);
    sledCollider.SetHeight(1.8f);
    sledCollider.SetCenter({0, 0.22f, 0});
    Engine::GameObject& torso = rider.CreateChild("Torso");
    torso.SetLayer(RunLayers::Rider);
    auto& torsoCollider = torso.AddComponent<Engine::SphereCollider>();
    torsoCollider.SetRadius(0.32f);
    torsoCollider.SetCenter({0, 0.85f, -0.1f});

    checker = &rider.AddComponent<GroundChecker>();
    checker->SetGroundLayerMask(RunLayers::GroundMask);
    checker->SetRadius(0.3f);
    checker->SetOffsets({{0, 0.12f, 0.6f}, {0, 0.12f, 0}, {0, 0.12f, -0.6f}});
    auto& physicsBody = rider.AddComponent<PlayerPhysicsBody>();
    physicsBody.SetGroundChecker(checker);

    auto& crash = rider.AddComponent<PlayerCrashDetectionModule>();
    PlayerCrashDetectionModule::Settings crashSettings;
    crashSettings.terrainLayer = 1u << RunLayers::Ground;
    crashSettings.propsMask = 1u << RunLayers::Props;
    crashSettings.triggerIgnoreLayers = 1u << RunLayers::Pickups;
    crash.Configure(crashSettings);
    crash.SetFeedback(services.feedback);

    Engine::GameObject& modules = rider.CreateChild("Modules");
    modules.CreateChild("Controls").AddComponent<PlayerControlsModule>();
    auto& friction = modules.CreateChild("Friction").AddComponent<PlayerFrictionModule>();
    friction.SetUpgrades(services.upgrades);
    modules.CreateChild("RigidbodyState").AddComponent<PlayerRigidbodyStateModule>();
    modules.CreateChild("Stabilizator").AddComponent<PlayerStabilizatorModule>();
    AddFunModules(rider, modules, services);
    AddRunSounds(rider, modules, *checker);
    AddSledModel(rider);

    auto& controller = rider.AddComponent<PlayerController>();
    controller.SetGroundChecker(checker);
    controller.SetColliders({&sledCollider, &torsoCollider});
    controller.Construct(services.input, services.improvedDetection);
    return controller;
}

RunScene RunSceneBuilder::Build(Engine::GameObject& root, const RunServices& services) {
    RunScene scene;
    Engine::GameObject& slingshotObject = root.CreateChild("Slingshot");
    slingshotObject.GetTransform().SetPosition({0, 0, 2});
    Engine::GameObject& holder = slingshotObject.CreateChild("PlayerPosition");
    holder.GetTransform().SetLocalPosition({0, 0.02f, 0});
    Engine::ModelComposer poles;
    poles.Add("PoleL", Engine::Primitives::Cylinder(0.08f, 1.6f), {-1.2f, 0.8f, -0.6f}, Engine::Color(0.5f, 0.3f, 0.15f));
    poles.Add("PoleR", Engine::Primitives::Cylinder(0.08f, 1.6f), {1.2f, 0.8f, -0.6f}, Engine::Color(0.5f, 0.3f, 0.15f));
    slingshotObject.CreateChild("Poles").AddComponent<Engine::MeshRenderer>(poles.BuildMesh(), VertexColourMaterial());
    scene.slingshot = &slingshotObject.AddComponent<SlingshotController>();
    scene.slingshot->SetPlayerPosition(&holder.GetTransform());
    scene.slingshot->Construct(services);

    scene.player = &BuildRider(holder, services, scene.groundChecker);

    Engine::GameObject& processorObject = root.CreateChild("GameOverProcessor");
    Engine::GameObject& flag = processorObject.CreateChild("Flag");
    AddFlag(flag, Engine::Color(0.9f, 0.2f, 0.2f));
    flag.SetActive(false);
    Engine::GameObject& bestFlag = processorObject.CreateChild("BestScoreFlag");
    AddFlag(bestFlag, Engine::Color(1.0f, 0.8f, 0.1f));
    bestFlag.SetActive(false);
    auto& line = processorObject.CreateChild("BestScoreLine").AddComponent<BestScoreLine>();
    line.SetGroundMask(1u << RunLayers::Ground);
    scene.processor = &processorObject.AddComponent<GameOverProcessor>();
    scene.processor->SetMarkers(&flag, &bestFlag, &line);
    scene.processor->Construct(services);

    Engine::GameObject& cameraObject = root.CreateChild("MainCamera");
    cameraObject.SetTag("MainCamera");
    auto& camera = cameraObject.AddComponent<Engine::Camera>();
    camera.backgroundColor = Engine::Color(0.62f, 0.78f, 0.95f, 1);
    camera.farClipPlane = 700;
    cameraObject.AddComponent<RunCameraFollow>().SetTarget(scene.player);
    cameraObject.GetTransform().SetPosition({0, 5, -8});
    scene.camera = &cameraObject.GetTransform();
    scene.player->SetCamera(scene.camera);
    Engine::GameObject& sun = root.CreateChild("Sun");
    sun.GetTransform().SetRotation(Engine::Math::EulerDegrees({50, -30, 0}));
    sun.AddComponent<Engine::Light>();

    scene.gameManager = &root.AddComponent<GameManager>();
    scene.gameManager->SetScene(scene.processor, scene.slingshot, scene.player, scene.camera);
    scene.gameManager->Construct(services);
    return scene;
}

namespace {

class PlayerInstaller final : public Engine::IInstaller {
public:
    PlayerInstaller(RunServices* services, Engine::GameObject& rider) : _services(services), _rider(&rider) {}
    void Install(Engine::ContainerBuilder& builder) override {
        builder.RegisterInstance(*_services).AsSelf();
        builder.RegisterInstance(std::make_unique<PlayerProvider>(Engine::Ref<Engine::GameObject>(_rider)))
            .As<IPlayerProvider>();
    }

private:
    RunServices* _services;
    Engine::GameObject* _rider;
};

// The stand-ins and the switches that may point past them, alive as long as the launch.
struct RunComposition {
    explicit RunComposition(Engine::InputSystem* input) : defaults(input) {}
    RunDefaults defaults;
    SwitchableRunLevel level{defaults.level};
    SwitchableRunProgress progress{defaults.progress};
    SwitchableRunAttempts attempts{defaults.attempts};
    SwitchableRunWallet wallet{defaults.wallet};
    SwitchableRunAnalytics analytics{defaults.analytics};
};

} // namespace

void AddRunToGame(LaunchContext& context, bool flowStandIn) {
    // The stand-ins live with the launch context, which outlives the game scene and the runtime.
    auto defaults = std::make_shared<std::unique_ptr<RunComposition>>();
    auto services = std::make_shared<RunServices>();
    const std::filesystem::path data = context.paths.data;
    context.gameScene.push_back([defaults, services, data, flowStandIn, &context](GameSceneBuilder& builder) {
        if (!LocalStorage::HasStore()) {
            // Until start-up opens the saved values itself.
            try {
                LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(data / "prefs.sqlite"));
            } catch (const std::exception& e) {
                Engine::Log::Warning("[Run] Saved values could not be opened ({}); keeping them in memory", e.what());
                LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(":memory:"));
            }
        }
        *defaults = std::make_unique<RunComposition>(builder.Scene().GetRuntime().GetSystem<Engine::InputSystem>());
        RunComposition& composition = **defaults;
        // Presses on screen controls (menu, HUD buttons) are not pulls or steering.
        Engine::Runtime& runtime = builder.Scene().GetRuntime();
        composition.defaults.input.SetPointerBlocker([&runtime](Engine::Vector2 p) {
            auto* ui = runtime.GetSystem<Engine::UiSystem>();
            if (!ui) return false;
            return ui->Raycast({p.x, ui->ScreenSize().y - p.y}) != nullptr;
        });
        RunDefaults& d = composition.defaults;
        *services = d.Services();
        services->level = &composition.level;
        services->progress = &composition.progress;
        services->attempts = &composition.attempts;
        services->wallet = &composition.wallet;
        services->analytics = &composition.analytics;
        Engine::GameObject& root = builder.CreateRoot("Run");
        auto& host = root.AddComponent<RunLevelHost>();
        host.SetLevel(&d.level);
        d.level.SetLoader([&host](int index) { host.RequestLoad(index); });
        auto& binder = root.AddComponent<RunLevelBinder>();
        binder.Set(&composition.level, &composition.progress, &composition.attempts, &host, &d.attempts);
        binder.SetWallet(&composition.wallet);
        binder.SetAnalytics(&composition.analytics);
        RunScene scene = RunSceneBuilder::Build(root, *services);
        AddFunToGame(builder, scene, context);
        if (flowStandIn) {
            auto& flow = root.AddComponent<RunFlowStandIn>();
            flow.SetGameManager(scene.gameManager);
            flow.SetLevel(services->level);
        }
        builder.Scope().SetInstaller(FeatureInstaller::Player, std::make_unique<PlayerInstaller>(services.get(), scene.player->GetGameObject()));
        builder.Scope().AddSceneComponent([scene, &composition](Engine::ContainerBuilder& c) {
            RegisterRunAnalyticsSource(c, *scene.gameManager, composition.level);
            c.RegisterInstance(*scene.gameManager).As<Runtime::Core::Services::IGameStateTracker>().AsSelf();
            c.RegisterInstance(*scene.player).AsSelf();
            c.RegisterInstance(*scene.slingshot).AsSelf();
            c.RegisterInstance(*scene.processor).AsSelf();
        });
        host.RequestLoad(d.level.OverallLevelIndex());
    });
}

} // namespace Frostmere
