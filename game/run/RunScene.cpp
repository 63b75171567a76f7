/*
 * Builds the run's object tree in code, connects its parts and drives a few small components
 * around it. Build makes the slingshot first, seats the rider in its holder, then adds the
 * markers, the camera and finally the game manager, which receives pointers to the others.
 * RunLevelHost turns a requested index into a hill during Update and announces it with an event,
 * while RunFlowStandIn polls the game state and moves it on. RunWorldLinks replaces the run's own
 * camera when the container offers another, and AddRunWorldDefaults registers the implementations
 * that leave things as built.
 */
#include "game/run/RunScene.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/input/InputSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelComposer.h"
#include "engine/render/Primitives.h"
#include "game/run/GameManager.h"
#include "game/run/GameOverProcessor.h"
#include "game/run/GroundChecker.h"
#include "game/run/RunDefaults.h"
#include "game/run/RunFun.h"
#include "game/run/RunHill.h"
#include "game/run/SlingshotController.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/run/SlingshotLook.h"
#include "game/run/player/booster/RocketBoosterUpgradable.h"
#include "game/run/rider/Sled.h"
#include "game/world/CamerasManager.h"
#include "game/world/WorldTriggers.h"
#include "game/world/grass/DistanceBasedDetail.h"
#include "engine/camera/CameraBrain.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/PlayerPhysicsBody.h"
#include "game/run/player/modules/PlayerControlsModule.h"
#include "game/run/player/modules/PlayerCrashDetectionModule.h"
#include "game/run/player/modules/PlayerFrictionModule.h"
#include "game/run/player/modules/PlayerRigidbodyStateModule.h"
#include "game/run/player/modules/PlayerStabilizatorModule.h"
#include "game/run/rider/RiderModules.h"
#include "game/run/sounds/RunSounds.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/types/IRideLinks.h"
#include "engine/di/Container.h"

#include <algorithm>
#include <exception>
#include <filesystem>

namespace Frostmere {

using Engine::Vector3;

namespace {

// Makes a new material on each call, so changing the colour of one mesh does not recolour the
// others. White leaves the part colours given to the composer as they are.
Engine::MaterialPtr VertexColourMaterial() {
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Lit);
    material->SetColor(Engine::Color(1, 1, 1, 1));
    return material;
}

// A one-off burst of sparks in the look's colour, played when the slingshot's look changes.
Engine::ParticleSystem& LevelUpBurst(Engine::GameObject& object, const Engine::Color& colour, int count, float radius) {
    auto& p = object.AddComponent<Engine::ParticleSystem>();
    p.main.duration = 0.5f;
    p.main.looping = false;
    p.main.playOnAwake = false;
    p.main.startLifetime = Engine::MinMaxFloat(0.4f, 0.8f);
    p.main.startSpeed = Engine::MinMaxFloat(1.5f, 3.5f);
    p.main.startSize = Engine::MinMaxFloat(0.05f, 0.12f);
    p.main.startColor = Engine::MinMaxColor(colour);
    p.main.gravityModifier = 0.4f;
    // Leaves room for exactly one burst. The rate over time is zero, so the sparks come from the
    // burst alone: a count of 24 means at most 24 alive.
    p.main.maxParticles = count;
    p.emission.rateOverTime = 0;
    p.emission.bursts = {Engine::ParticleBurst{0, count, 1, 1}};
    p.shape.angle = 45;
    p.shape.radius = radius;
    return p;
}

void AddFlag(Engine::GameObject& flag, const Engine::Color& colour) {
    Engine::ModelComposer composer;
    composer.Add("Pole", Engine::Primitives::Cylinder(0.04f, 2.0f), {0, 1.0f, 0}, Engine::Color(0.9f, 0.9f, 0.9f));
    composer.Add("Cloth", Engine::Primitives::Box({0.6f, 0.4f, 0.02f}), {0.3f, 1.75f, 0}, colour);
    flag.AddComponent<Engine::MeshRenderer>(composer.BuildMesh(), VertexColourMaterial());
}

// The flag at the best distance: a gate across the track that tells the tasks the rider has
// passed it once a run, and the flag itself, which pops up where it is placed, swings when hit
// and grows with distance so it can be seen coming from far up the hill. Only its model grows:
// the pole's trigger keeps its size, rather than being rebuilt in the physics world every frame.
void BuildBestScoreFlag(Engine::GameObject& root) {
    Engine::GameObject& gate = root.CreateChild("Gate");
    gate.SetLayer(RunLayers::Pickups);
    // Thin along the track, so a flag placed where the rider stopped does not stand on the rider.
    auto& span = gate.AddComponent<Engine::BoxCollider>();
    // Wide enough to catch a rider far from the middle of the track, 30 units to either side, and
    // tall enough for one passing in the air.
    span.SetSize({60, 12, 0.4f});
    span.SetTrigger(true);
    gate.AddComponent<HighscoreFlagTrigger>();
    Engine::GameObject& flag = root.CreateChild("Flag");
    flag.SetLayer(RunLayers::Pickups);
    auto& pole = flag.AddComponent<Engine::BoxCollider>();
    pole.SetSize({0.9f, 2.2f, 0.9f});
    pole.SetCenter({0.2f, 1.1f, 0});
    // As a trigger the pole reports the touch without stopping the rider.
    pole.SetTrigger(true);
    auto& animation = flag.AddComponent<FlagAnimation>();
    animation._punchSoundClip = "land_thump";
    Engine::GameObject& model = flag.CreateChild("Model");
    AddFlag(model, Engine::Color(1.0f, 0.8f, 0.1f));
    model.AddComponent<DistanceBasedScale>()._scalePerUnit = 0.02f;
}

} // namespace

// Runs in LateUpdate, after the frame's ordinary updates, so it works from the rider's position
// for this frame. Without a target the camera stays where it is.
void RunCameraFollow::LateUpdate() {
    if (!_target) return;
    const Vector3 p = _target->Position();
    // The first frame jumps straight to the rider instead of gliding in from the origin. After
    // that each frame closes DeltaTime times 8 of the gap: 0.02 s closes 16 percent. The clamp
    // matters for frames longer than 0.125 s, where the factor would exceed 1 and overshoot the
    // rider.
    _smoothed = _placed ? glm::mix(_smoothed, p, Engine::Math::Clamp01(GetTime().DeltaTime() * 8.0f)) : p;
    _placed = true;
    GetTransform().SetPosition(_smoothed + Vector3(0, 4.5f, -9.0f));
    // The position and the aim both start from the smoothed point, so the viewing angle stays
    // constant and only the distance to the rider varies with speed.
    GetTransform().LookAt(_smoothed + Vector3(0, 1.0f, 6.0f));
}

void RunFlowStandIn::Update() {
    if (!_manager) return;
    const GameState state = _manager->GetGameState();
    const double now = GetTime().GameSeconds();
    // The clock starts when this component first sees a state, so the delays below count from here
    // and begin again with every change.
    if (state != _seen) {
        _seen = state;
        _since = now;
    }
    const IRunLevel* level = _manager->Level();
    // Both conditions must hold. If the level takes longer than half a second to load, the
    // slingshot opens on the first update that finds it loaded.
    if (state == GameState::Menu && level && level->HasLoadedLevel() && now - _since > 0.5)
        _manager->SetState(GameState::Slingshot, false);
    else if (state == GameState::GameOver && now - _since > 2.0) _manager->Restart(false, false);
}

void RunLevelHost::Inject(Engine::Container& container) {
    Construct(container.Resolve<DefaultRunLevel>(), container.Resolve<IRunLevel>());
}

void RunLevelHost::Construct(DefaultRunLevel& level, const IRunLevel& inPlay) {
    _level = &level;
    // The loader only records the index; the hill is built in a later Update. It captures this, so
    // the host has to live as long as the level may call it.
    _level->SetLoader([this](int index) { RequestLoad(index); });
    // The hills are the level only while no feature has brought its own.
    const bool inCharge = &inPlay == static_cast<const IRunLevel*>(&level);
    // Update is what carries out a queued load, so switching the component off keeps the built-in
    // hills from appearing beside another feature's level.
    SetEnabled(inCharge);
}

void RunLevelHost::Start() {
    // Skips the automatic load when a hill is already standing, as after LoadNow, or when a
    // request is waiting, so the start neither builds a second hill nor overrides the requested
    // index.
    if (_loadOnStart && _level && !_hill && !_hasPending) RequestLoad(_level->OverallLevelIndex());
}

// Replaces the hill at once and brings the level up to date before telling anybody. It also works
// without a level: the hill is then built and the event carries a default LevelInfo.
void RunLevelHost::LoadNow(int overallIndex) {
    if (_hill) Engine::Destroy(*_hill);
    HillDescription hill = RunHill::Describe(overallIndex);
    _hill = &RunHill::Build(GetScene(), hill);
    if (_level) {
        DefaultRunLevel::Description d;
        d.slingshotPosition = hill.slingshotPosition;
        d.finishPosition = hill.finishZ;
        d.checkpoints = hill.checkpoints;
        // The index and the description are set before CurrentLevelInfo is read and before the
        // event is raised. A listener that asks the level for its start or finish then gets the
        // values of the new hill.
        _level->SetOverallIndex(overallIndex);
        _level->SetLoaded(d);
    }
    const LevelInfo info = _level ? _level->CurrentLevelInfo() : LevelInfo();
    EventBus<LevelLoadingEndEvent>::Raise(LevelLoadingEndEvent(overallIndex, info));
}

void RunLevelHost::Update() {
    if (!_hasPending) return;
    // Cleared before loading, because a listener of the loading event may request another level.
    // Clearing it afterwards would drop that request. Only one index is kept, so of several
    // requests made before an update the last one wins.
    _hasPending = false;
    LoadNow(_pending);
}

// Creates the rider from the body outwards: physics, ground checker, crash detection, modules and
// then the controller. The checker argument is an output, assigned here and shared with the
// physics body, the sounds and the controller, so they all read the same ground contacts.
PlayerController& RunSceneBuilder::BuildRider(Engine::GameObject& parent, GroundChecker*& checker) {
    using namespace Player::Modules;
    Engine::GameObject& rider = parent.CreateChild("Rider");
    rider.SetLayer(RunLayers::Rider);
    auto& body = rider.AddComponent<Engine::Rigidbody>();
    body.SetMass(10.0f);
    // Kinematic at first, so gravity and contacts do not pull the rider out of the slingshot
    // before launch.
    body.SetKinematic(true);
    body.SetSleepingAllowed(false);
    body.SetInterpolation(Engine::RigidbodyInterpolation::Interpolate);
    // At high speed a body can cross a thin collider between two physics steps. Continuous
    // detection tests the path in between rather than the end points alone.
    body.SetCollisionDetectionMode(Engine::CollisionDetectionMode::Continuous);
    auto& sledCollider = rider.AddComponent<Engine::CapsuleCollider>();
    sledCollider.SetDirection(2);
    sledCollider.SetRadius(0.22f);
    sledCollider.SetHeight(1.8f);
    // The centre's height equals the radius, which puts the underside of the capsule at the
    // rider's origin, where the sled meets the snow.
    sledCollider.SetCenter({0, 0.22f, 0});
    Engine::GameObject& torso = rider.CreateChild("Torso");
    torso.SetLayer(RunLayers::Rider);
    auto& torsoCollider = torso.AddComponent<Engine::SphereCollider>();
    torsoCollider.SetRadius(0.32f);
    // The sphere reaches from 0.53 to 1.17 in height, just clear of the sled capsule, whose top is
    // at 0.44.
    torsoCollider.SetCenter({0, 0.85f, -0.1f});

    checker = &rider.AddComponent<GroundChecker>();
    // GroundMask is already a bit mask and is passed as it stands, unlike the layer numbers
    // further down, which need a shift.
    checker->SetGroundLayerMask(RunLayers::GroundMask);
    checker->SetRadius(0.3f);
    // Three points along the sled, front, middle and back, so contact at one end can still be
    // noticed. A radius of 0.3 around a height of 0.12 reaches 0.18 below the rider's origin.
    checker->SetOffsets({{0, 0.12f, 0.6f}, {0, 0.12f, 0}, {0, 0.12f, -0.6f}});
    auto& physicsBody = rider.AddComponent<PlayerPhysicsBody>();
    physicsBody.SetGroundChecker(checker);

    auto& crash = rider.AddComponent<PlayerCrashDetectionModule>();
    PlayerCrashDetectionModule::Settings crashSettings;
    // These settings take masks, while the RunLayers constants are layer numbers: Ground 0 becomes
    // 1, Props 9 becomes 512 and Pickups 10 becomes 1024. Passing the plain number would select
    // other layers.
    crashSettings.terrainLayer = 1u << RunLayers::Ground;
    crashSettings.propsMask = 1u << RunLayers::Props;
    crashSettings.triggerIgnoreLayers = 1u << RunLayers::Pickups;
    crash.Configure(crashSettings);

    Engine::GameObject& modules = rider.CreateChild("Modules");
    modules.CreateChild("Controls").AddComponent<PlayerControlsModule>();
    modules.CreateChild("Friction").AddComponent<PlayerFrictionModule>();
    modules.CreateChild("RigidbodyState").AddComponent<PlayerRigidbodyStateModule>();
    modules.CreateChild("Stabilizator").AddComponent<PlayerStabilizatorModule>();
    AddFunModules(rider, modules);
    AddRunSounds(rider, modules, *checker);
    AddRiderPresentation(rider, modules, RunLayers::Rider);

    auto& controller = rider.AddComponent<PlayerController>();
    controller.SetGroundChecker(checker);
    // Both shapes are handed over, the sled's and the torso's. A collider added to the rider later
    // has to be listed here for the controller to know about it.
    controller.SetColliders({&sledCollider, &torsoCollider});
    return controller;
}

RunScene RunSceneBuilder::Build(Engine::GameObject& root) {
    RunScene scene;
    // Sets the collisions of the debris layer against all 32 layers, leaving on just Ground, Ramps
    // and Debris itself. Special is part of GroundMask but is not in this list, so debris passes
    // through it. Without a physics world the step is skipped and the rest is still built.
    if (auto* world = root.GetRuntime().GetSystem<Engine::PhysicsWorld>())
        for (int layer = 0; layer < 32; ++layer)
            world->SetLayerCollision(RunLayers::Debris, layer,
                                     layer == RunLayers::Ground || layer == RunLayers::Ramps || layer == RunLayers::Debris);
    Engine::GameObject& slingshotObject = root.CreateChild("Slingshot");
    slingshotObject.GetTransform().SetPosition({0, 0, 2});
    Engine::GameObject& holder = slingshotObject.CreateChild("PlayerPosition");
    holder.GetTransform().SetLocalPosition({0, 0.02f, 0});
    // The slingshot's looks, one per visual level of its upgrade: taller, thicker, brighter poles.
    struct PoleLook {
        float radius, height;
        Engine::Color pole, cap;
    };
    // One entry per look is added to each list, in the order of the looks, so the same index means
    // the same look on both sides.
    std::vector<Engine::GameObject*> polesLeft, polesRight;
    Engine::GameObject& visual = slingshotObject.CreateChild("Visual");
    Engine::GameObject& holderOfLooks = visual.CreateChild("Looks");
    // Read with the same index as the looks below, so another look needs another name here.
    const char* names[] = {"WOODEN SLINGSHOT", "RED SLINGSHOT", "BLUE SLINGSHOT", "GOLDEN SLINGSHOT"};
    int index = 0;
    for (const PoleLook& look : {PoleLook{0.08f, 1.6f, {0.5f, 0.3f, 0.15f}, {0.5f, 0.3f, 0.15f}},
                                 PoleLook{0.10f, 1.8f, {0.80f, 0.18f, 0.16f}, {0.95f, 0.95f, 0.95f}},
                                 PoleLook{0.12f, 2.0f, {0.20f, 0.42f, 0.85f}, {0.85f, 0.85f, 0.90f}},
                                 PoleLook{0.14f, 2.2f, {0.95f, 0.75f, 0.15f}, {1.0f, 0.95f, 0.6f}}}) {
        // The first child is called Poles and the others Poles1 to Poles3.
        auto& object = holderOfLooks.CreateChild(index == 0 ? std::string("Poles") : "Poles" + std::to_string(index));
        auto& info = object.AddComponent<SlingshotUpgradeInfo>();
        info.Name = names[index];
        // Grows with the look, from 0.04 for the first to 0.07 for the fourth.
        info.RopeWidth = 0.04f + 0.01f * static_cast<float>(index);
        info.RopeColor = index == 0 ? Engine::Color(0.35f, 0.22f, 0.12f, 1) : look.cap;
        // Each pole stands on its own pivot at its foot, so an upgrade can jolt it sideways.
        for (float side : {-1.2f, 1.2f}) {
            Engine::ModelComposer pole;
            pole.Add("Pole", Engine::Primitives::Cylinder(look.radius, look.height), {0, look.height / 2, 0}, look.pole);
            pole.Add("Cap", Engine::Primitives::Sphere(look.radius * 1.6f), {0, look.height, 0}, look.cap);
            auto& part = object.CreateChild(side < 0 ? "PoleL" : "PoleR");
            part.GetTransform().SetLocalPosition({side, 0, -0.6f});
            part.AddComponent<Engine::MeshRenderer>(pole.BuildMesh(), VertexColourMaterial());
            // Marks a point at nine tenths of the pole's height, 1.44 on a pole of 1.6. As a child
            // of the pole it moves along when the pole is jolted.
            part.CreateChild("Top").GetTransform().SetLocalPosition({0, look.height * 0.9f, 0});
            // The sparks hang on the look and not on the pole, so they stay in place while the
            // pole is jolted.
            Engine::GameObject& sparks = object.CreateChild(side < 0 ? "PoleSparksL" : "PoleSparksR");
            sparks.GetTransform().SetLocalPosition({side, look.height, -0.6f});
            info.PoleParticles.emplace_back(&LevelUpBurst(sparks, look.cap, 24, 0.35f));
            (side < 0 ? polesLeft : polesRight).push_back(&part);
            (side < 0 ? info.LeftPole : info.RightPole) = Engine::Ref<Engine::GameObject>(&part);
        }
        Engine::GameObject& ropeSparks = object.CreateChild("RopeSparks");
        ropeSparks.GetTransform().SetLocalPosition({0, look.height * 0.9f, -0.6f});
        auto& ropeBurst = LevelUpBurst(ropeSparks, info.RopeColor, 30, 1.2f);
        ropeBurst.shape.angle = 80; // spread along the rope
        info.RopeParticles.emplace_back(&ropeBurst);
        // Seen from the side and a little above, the rider's seat in the middle.
        info.Camera = Engine::Ref<Engine::GameObject>(&ShowcaseCamera(object, {3.4f, 2.6f, -4.2f}, {0, 1.0f, -0.3f}));
        ++index;
    }
    auto& rope = visual.CreateChild("Rope").AddComponent<SlingshotRope>();
    auto& slingshotLook = visual.AddComponent<SlingshotLook>();
    slingshotLook.upgradesHolder = Engine::Ref<Engine::GameObject>(&holderOfLooks);
    slingshotLook.rope = Engine::Ref<SlingshotRope>(&rope);
    scene.slingshot = &slingshotObject.AddComponent<SlingshotController>();
    scene.slingshot->SetLook(&slingshotLook);
    scene.slingshot->SetPoles(polesLeft, polesRight);
    auto& stretch = slingshotObject.AddComponent<Engine::AudioSource>();
    stretch.SetClipName("rope_stretch");
    stretch.SetLoop(true);
    // A looping clip at zero volume is silent until something raises it.
    stretch.SetVolume(0);
    scene.slingshot->SetLoopSource(&stretch);
    scene.slingshot->SetPlayerPosition(&holder.GetTransform());

    // The rider is built under the holder whose transform the slingshot has just received, so
    // moving the holder carries the rider along. The call also fills scene.groundChecker through
    // its reference parameter.
    scene.player = &BuildRider(holder, scene.groundChecker);

    Engine::GameObject& processorObject = root.CreateChild("GameOverProcessor");
    Engine::GameObject& flag = processorObject.CreateChild("Flag");
    AddFlag(flag, Engine::Color(0.9f, 0.2f, 0.2f));
    // Both flags start inactive, so no marker stands at the origin before the processor has a
    // place for it.
    flag.SetActive(false);
    Engine::GameObject& bestFlag = processorObject.CreateChild("BestScoreFlag");
    BuildBestScoreFlag(bestFlag);
    bestFlag.SetActive(false);
    auto& line = processorObject.CreateChild("BestScoreLine").AddComponent<BestScoreLine>();
    // Only the Ground layer, as a shifted mask, so ramps and special surfaces are left out of what
    // the line looks for.
    line.SetGroundMask(1u << RunLayers::Ground);
    scene.processor = &processorObject.AddComponent<GameOverProcessor>();
    scene.processor->SetMarkers(&flag, &bestFlag, &line);

    Engine::GameObject& cameraObject = root.CreateChild("MainCamera");
    cameraObject.SetTag("MainCamera");
    auto& camera = cameraObject.AddComponent<Engine::Camera>();
    camera.backgroundColor = Engine::Color(0.62f, 0.78f, 0.95f, 1);
    camera.farClipPlane = 700;
    cameraObject.AddComponent<RunCameraFollow>().SetTarget(scene.player);
    // A starting view only: the first LateUpdate with a target replaces it.
    cameraObject.GetTransform().SetPosition({0, 5, -8});
    scene.camera = &cameraObject.GetTransform();
    scene.player->SetCamera(scene.camera);
    Engine::GameObject& sun = root.CreateChild("Sun");
    sun.GetTransform().SetRotation(Engine::Math::EulerDegrees({50, -30, 0}));
    sun.AddComponent<Engine::Light>();

    // Added last, since SetScene needs the processor, slingshot, player and camera that were
    // created above.
    scene.gameManager = &root.AddComponent<GameManager>();
    scene.gameManager->SetScene(scene.processor, scene.slingshot, scene.player, scene.camera);
    return scene;
}

namespace {
// Clamps the level to the looks that exist: with four of them, level 7 gives the last and -1 the
// first. The empty case must leave first, as the upper bound would be -1 and std::clamp needs a
// range that is not reversed.
template <typename T>
UpgradeInfo* LevelIn(Upgradable<T>& look, int visualLevel) {
    const auto& all = look.Upgrades();
    if (all.empty()) return nullptr;
    return all[static_cast<std::size_t>(std::clamp(visualLevel, 0, static_cast<int>(all.size()) - 1))];
}
} // namespace

// The look is searched for on each call and not remembered, so a change of sled is picked up at
// once. When a piece of the chain is absent the result is null, and callers have to expect that.
UpgradeInfo* RunUpgradeStage::LevelOf(UpgradeType type, int visualLevel) {
    if (type == UpgradeType::Slingshot && _scene.slingshot)
        if (auto* look = _scene.slingshot->Look()) return LevelIn(*look, visualLevel);
    if (type == UpgradeType::Sled && _scene.player)
        if (auto* module = _scene.player->GetGameObject().GetComponentInChildren<Player::Modules::PlayerSledModule>(true))
            if (auto* sled = module->CurrentSled()) return LevelIn(*sled, visualLevel);
    if (type == UpgradeType::Booster && _scene.player)
        if (auto* rockets = _scene.player->GetGameObject().GetComponentInChildren<RocketBoosterUpgradable>(true))
            return LevelIn(*rockets, visualLevel);
    return nullptr;
}

Engine::VirtualCamera* RunUpgradeStage::MenuCamera() { return _cameras ? _cameras->Menu() : nullptr; }

// Null when there are no cameras, when no main camera is set, or when the main camera carries no
// brain.
Engine::CameraBrain* RunUpgradeStage::Brain() {
    Engine::Camera* main = _cameras ? _cameras->Main.Get() : nullptr;
    return main ? main->GetGameObject().GetComponent<Engine::CameraBrain>() : nullptr;
}

void RunWorldLinks::Inject(Engine::Container& container) {
    Engine::Transform& camera = container.Resolve<IRideCamera>().CameraTransform();
    // The address tells whether the container gave back the run's own camera, as it does with the
    // defaults. In that case nothing is switched and the follow camera goes on working.
    if (_scene.camera && &camera != _scene.camera) {
        // Turning off the whole object stops the camera and the follow component on it together,
        // so two cameras do not film the run. The player must then get the new transform, or it
        // would keep using the one switched off.
        _scene.camera->GetGameObject().SetActive(false);
        if (_scene.player) _scene.player->SetCamera(&camera);
    }
    if (_scene.player)
        if (auto* friction = _scene.player->GetGameObject().GetComponentInChildren<Player::Modules::PlayerFrictionModule>(true))
            friction->SetSurfaceEffects(container.Resolve<ISledSurfaceEffects>().AttachTo(friction->GetGameObject()));
}

namespace {

// Keeps a reference, so the camera's object has to outlive the container that holds this.
class OwnRideCamera final : public IRideCamera {
public:
    explicit OwnRideCamera(Engine::Transform& camera) : _camera(camera) {}
    Engine::Transform& CameraTransform() override { return _camera; }

private:
    Engine::Transform& _camera;
};

class NoSledSurfaceEffects final : public ISledSurfaceEffects {
public:
    // Null stands for no effects, and RunWorldLinks passes it on to the friction module unchecked.
    // SetSurfaceEffects must therefore go on accepting null.
    ISurfaceEffects* AttachTo(Engine::GameObject&) override { return nullptr; }
};

class NoFog final : public IFogDensity {
public:
    void UpdateDensity(float) override {}
};

// Does nothing when called, so code that asks for haptics gets a real object and needs no check
// for a missing one.
class NoHaptics final : public IHaptics {
public:
    void Light() override {}
    void Heavy() override {}
};

} // namespace

// ownCamera should be the same transform as RunScene::camera. RunWorldLinks compares addresses,
// and with a different one it would switch the run's camera off.
void AddRunWorldDefaults(Engine::ContainerBuilder& builder, Engine::Transform& ownCamera) {
    builder.RegisterInstance(std::make_unique<OwnRideCamera>(ownCamera)).As<IRideCamera>();
    builder.RegisterInstance(std::make_unique<NoSledSurfaceEffects>()).As<ISledSurfaceEffects>();
    builder.RegisterInstance(std::make_unique<NoFog>()).As<IFogDensity>();
    builder.RegisterInstance(std::make_unique<NoHaptics>()).As<IHaptics>();
}

} // namespace Frostmere
