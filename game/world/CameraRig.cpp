/*
 * Builds the camera rig in code under a given root and hands back raw pointers to its main parts.
 * Small helpers create child objects, add components and set their numbers. BuildCameraRig calls
 * them in an order that matters, since later steps take pointers to earlier objects and
 * AddBackdrop edits the main camera's finished settings. After that, events drive the views: body
 * changes re-aim them through RiderViewTargets, and state changes switch them through
 * CamerasManager and GameOverView. Layer masks divide the drawing between the main, backdrop and
 * interaction area cameras.
 */
#include "game/world/CameraRig.h"
#include "game/world/ActionCamera.h"

#include "game/shell/audio/AdaptiveSound.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/world/AdaptiveSnowParticles.h"
#include "game/world/CameraFxController.h"
#include "game/world/CameraParticleController.h"
#include "game/world/CamerasManager.h"
#include "game/world/FogController.h"
#include "game/world/InteractionAreaCamera.h"
#include "game/world/ParallaxCamera.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Frostmere {
namespace {

using Engine::Vector3;

// The menu and slingshot views frame the rider from fixed offsets; this keeps them on the
// current body.
class RiderViewTargets final : public Engine::Component {
public:
    Engine::Ref<Engine::VirtualCamera> menu, slingshot, slingshotCut, gameOver, action;
    Engine::Ref<InteractionAreaCamera> interactionArea;
    // The connection lives only while the component is enabled. OnDisable drops it, so enabling
    // again does not leave two handlers registered.
    void OnEnable() override {
        _subscriptions.push_back(EventBus<PhysicsBodyChangedEvent>::Register(this, &RiderViewTargets::OnBody));
    }
    void OnDisable() override { _subscriptions.clear(); }
    const char* TypeName() const override { return "RiderViewTargets"; }

private:
    // A null body is passed on as null, which clears the old targets instead of leaving the views
    // on a body that has gone. The sled camera is not in the list, because CamerasManager gives
    // the body to that camera's effects controller.
    void OnBody(const PhysicsBodyChangedEvent& e) {
        Engine::Ref<Engine::GameObject> body = e.physicsBody ? &e.physicsBody->BodyObject() : nullptr;
        for (auto* camera : {menu.Get(), slingshot.Get(), slingshotCut.Get(), gameOver.Get(), action.Get()})
            if (camera) {
                camera->follow = body;
                camera->lookAt = body;
            }
        // The area the rider disturbs is centred on the rider.
        if (auto* area = interactionArea.Get()) area->_additionalTargetFollow = body;
    }
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

// The end screens sit over a wide view of the hill around the rider: the sled camera, left where
// the run ended, may be up against the ramp or the prop the rider stopped at.
class GameOverView final : public Engine::Component {
public:
    Engine::Ref<Engine::VirtualCamera> view;
    void OnEnable() override {
        _subscriptions.push_back(EventBus<GameStateChangedEvent>::Register(this, &GameOverView::OnState));
    }
    void OnDisable() override { _subscriptions.clear(); }
    const char* TypeName() const override { return "GameOverView"; }

private:
    // Both directions are handled here: entering GameOver shows the view and a change to another
    // state hides it. CamerasManager switches its own four views off in GameOver, so they do not
    // compete with this one.
    void OnState(const GameStateChangedEvent& e) {
        if (auto* camera = view.Get()) camera->GetGameObject().SetActive(e.state == GameState::GameOver);
    }
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

// Creates a view that stays inactive until something shows it. The single damping value serves
// both position and rotation, so the two lag by the same amount.
Engine::VirtualCamera& AddView(Engine::GameObject& root, const char* name, float fov, const Vector3& offset, float damping) {
    auto& object = root.CreateChild(name);
    auto& camera = object.AddComponent<Engine::VirtualCamera>();
    camera.lens.fieldOfView = fov;
    camera.lens.farClipPlane = 900;
    camera.followOffset = offset;
    camera.positionDamping = damping;
    camera.rotationDamping = damping;
    object.SetActive(false);
    return camera;
}

// Each call makes a new material, so changing the blend or colour of one effect leaves the others
// alone.
Engine::MaterialPtr ParticleMaterial(Engine::BlendMode blend) {
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Particles);
    material->blend = blend;
    return material;
}

// Streaks rushing past the lens; their speed and colour follow the rider's speed.
Engine::ParticleSystem& AddWindStreaks(Engine::GameObject& camera) {
    auto& object = camera.CreateChild("WindFx");
    object.GetTransform().SetLocalPosition({0, 0, 14});
    object.GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({-90, 0, 0})); // up points back at the lens
    auto& wind = object.AddComponent<Engine::ParticleSystem>();
    // Local space carries the streaks along with the camera; in world space a fast camera would
    // leave them behind.
    wind.main.simulationSpace = Engine::SimulationSpace::Local;
    wind.main.startLifetime = {0.35f, 0.6f};
    wind.main.startSpeed = {18, 26};
    wind.main.startSize = {0.08f, 0.18f};
    wind.shape.radius = 6;
    wind.shape.angle = 8;
    // At 90 a second and lifetimes of 0.35 to 0.6 seconds, roughly 32 to 54 streaks are alive at
    // once. The fastest and longest lived travel 26 * 0.6 = 15.6 units, enough to pass the lens 14
    // units away.
    wind.emission.rateOverTime = 90;
    wind.material = ParticleMaterial(Engine::BlendMode::Additive);
    return wind;
}

// A looping wind whose pitch and volume follow the camera's value; silent at rest.
AdaptiveSound& AddWindSound(Engine::GameObject& camera, const char* name, float minPitch, float maxPitch, float volume) {
    auto& object = camera.CreateChild(name);
    auto& source = object.AddComponent<Engine::AudioSource>();
    source.SetClipName("whoosh");
    source.SetLoop(true);
    source.SetPlayOnAwake(true);
    auto& sound = object.AddComponent<AdaptiveSound>();
    sound.PitchRange = {minPitch, maxPitch};
    sound.VolumeRange = {0, volume};
    return sound;
}

// Returns the holder object rather than the flakes, as the ParticlesTemplate signature asks, so
// the caller gets the root of the whole set.
Engine::GameObject& Snowfall(Engine::GameObject& parent) {
    auto& copy = parent.CreateChild("SnowParticles");
    auto& flakes = copy.CreateChild("Flakes");
    flakes.GetTransform().SetLocalPosition({0, 6, 15});
    // Particles leave along the emitter's up axis, so half a turn about x sends the flakes
    // downwards.
    flakes.GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({180, 0, 0}));
    auto& snow = flakes.AddComponent<Engine::ParticleSystem>();
    // World space lets flakes hang in the air while the camera moves through them.
    snow.main.simulationSpace = Engine::SimulationSpace::World;
    snow.main.startLifetime = 2;
    snow.main.startSpeed = {1, 2.5f};
    snow.main.startSize = {0.08f, 0.2f};
    snow.main.startColor = Engine::Color(1, 1, 1, 0.9f);
    snow.shape.radius = 14;
    snow.shape.angle = 12;
    // With a lifetime of 2 seconds this keeps about 320 flakes in the air. Change the rate and the
    // lifetime together to hold the same density.
    snow.emission.rateOverTime = 160;
    snow.material = ParticleMaterial(Engine::BlendMode::Alpha);
    auto& adaptive = flakes.AddComponent<AdaptiveSnowParticles>();
    adaptive._threshold = 0.3f;
    adaptive._f = 0.5f;
    return copy;
}

// Has the same shape as Snowfall but no rotation, so the motes drift upwards. At 40 a second for 2
// seconds about 80 are alive, and start speed alone carries one at most 1.2 units.
Engine::GameObject& Pollen(Engine::GameObject& parent) {
    auto& copy = parent.CreateChild("GrassParticles");
    auto& motes = copy.CreateChild("Motes");
    motes.GetTransform().SetLocalPosition({0, 1, 12});
    auto& pollen = motes.AddComponent<Engine::ParticleSystem>();
    pollen.main.simulationSpace = Engine::SimulationSpace::World;
    pollen.main.startLifetime = 2;
    pollen.main.startSpeed = {0.2f, 0.6f};
    pollen.main.startSize = {0.04f, 0.09f};
    pollen.main.startColor = Engine::MinMaxColor({1, 0.95f, 0.7f, 0.7f}, {0.9f, 1, 0.8f, 0.5f});
    pollen.shape.radius = 12;
    pollen.shape.angle = 60;
    pollen.emission.rateOverTime = 40;
    pollen.material = ParticleMaterial(Engine::BlendMode::Alpha);
    auto& adaptive = motes.AddComponent<AdaptiveSnowParticles>();
    adaptive._threshold = 0.3f;
    adaptive._f = 0.5f;
    return copy;
}

// A ring of far ridges on a layer of their own, seen by a camera that follows the main one at a
// twentieth of its travel: they hardly move while the valley's own peaks go by.
void AddBackdrop(Engine::GameObject& root, Engine::Camera& main) {
    auto& eye = root.CreateChild("BackdropCamera");
    auto& camera = eye.AddComponent<Engine::Camera>();
    // Cameras with a lower depth draw first, so the ridges are in the picture before the main
    // camera draws over them.
    camera.depth = main.depth - 1;
    camera.clearFlags = Engine::CameraClear::SolidColor;
    // Copied once, so the main camera's background colour must be set before this call and a later
    // change to it does not reach the backdrop.
    camera.backgroundColor = main.backgroundColor;
    camera.farClipPlane = 1200;
    camera.cullingMask = 1u << BackdropLayer;
    auto& parallax = eye.AddComponent<ParallaxCamera>();
    parallax._referenceCamera = &main;
    parallax._parallax = {0.05f, 0.05f, 0.05f};
    // The main camera draws over the backdrop's sky.
    main.clearFlags = Engine::CameraClear::DepthOnly;
    // Removes one bit and keeps the rest of the mask, so the exclusion of the interaction layer
    // made earlier survives.
    main.cullingMask &= ~(1u << BackdropLayer);

    auto& ridges = root.CreateChild("Backdrop");
    ridges.SetLayer(BackdropLayer);
    auto rock = std::make_shared<Engine::Material>(Engine::ShaderKind::Unlit);
    rock->SetColor({0.62f, 0.69f, 0.80f, 1});
    auto snow = std::make_shared<Engine::Material>(Engine::ShaderKind::Unlit);
    snow->SetColor({0.90f, 0.93f, 0.98f, 1});
    const auto cone = Engine::Primitives::Cone(1.0f, 1.0f, 12);
    constexpr int Count = 28;
    for (int i = 0; i < Count; ++i) {
        // Spreads the peaks evenly over a full circle: with 28 of them, index 7 lies at a quarter
        // turn.
        const float angle = 2 * Engine::Math::Pi * static_cast<float>(i) / Count;
        // The sine gives uneven but repeatable heights between 44 and 76. Index 0 gives 44; index
        // 1 gives about 44 + 32 * 0.75 = 68, and so a width of about 109.
        const float height = 44 + 32 * std::abs(std::sin(static_cast<float>(i) * 2.3f));
        const float width = height * 1.6f;
        auto& peak = ridges.CreateChild("Ridge" + std::to_string(i));
        peak.SetLayer(BackdropLayer);
        // The ring has radius 240 and its centre at z 40, so index 0 stands at (0, 6, 280).
        // Neighbours are about 54 units apart, less than the smallest width scale of 70, which
        // keeps the ridge line closed.
        peak.GetTransform().SetLocalPosition({std::sin(angle) * 240, height * 0.5f - 16, 40 + std::cos(angle) * 240});
        peak.GetTransform().SetLocalScale({width, height, width});
        peak.AddComponent<Engine::MeshRenderer>(cone, rock);
        auto& cap = peak.CreateChild("Snow");
        cap.SetLayer(BackdropLayer);
        cap.GetTransform().SetLocalPosition({0, 0.3f, 0});
        cap.GetTransform().SetLocalScale({0.42f, 0.42f, 0.42f});
        cap.AddComponent<Engine::MeshRenderer>(cone, snow);
    }
}

} // namespace

// The objects under root own everything made here. The pointers in the returned rig are plain
// observers and are valid only while those components exist.
CameraRig BuildCameraRig(Engine::GameObject& root) {
    CameraRig rig;
    auto& mainObject = root.CreateChild("Main Camera");
    mainObject.SetTag("MainCamera");
    rig.main = &mainObject.AddComponent<Engine::Camera>();
    rig.main->backgroundColor = {0.55f, 0.70f, 0.92f, 1};
    rig.main->farClipPlane = 900;
    // Keeps the trail marks, which only feed the interaction area's texture, out of the player's
    // picture.
    rig.main->cullingMask = ~(1u << InteractionLayer);
    auto& brain = mainObject.AddComponent<Engine::CameraBrain>();
    brain.defaultBlend = {Engine::CameraBlendStyle::EaseInOut, 0.8f, {}};
    mainObject.AddComponent<Engine::AudioListener>();

    auto& views = root.CreateChild("VirtualCameras");
    auto& menu = AddView(views, "MenuCamera", 45, {5, 3.5f, -7}, 0.4f);
    auto& slingshot = AddView(views, "SlingshotCamera", 50, {0, 3.2f, -8.5f}, 0.25f);
    // Zero damping lets this view take its framing at once, where the ordinary slingshot view
    // eases into it.
    auto& slingshotCut = AddView(views, "SlingshotCutCamera", 50, {-3, 2.5f, -7}, 0);
    auto& sled = AddView(views, "SledCamera", 50, {0, 3, -8}, 0.18f);
    // The effects, streaks and wind sounds hang on the sled view's own object, so they are
    // inactive together with it whenever another phase is showing.
    rig.effects = &sled.GetGameObject().AddComponent<CameraFxController>();
    rig.effects->_windFx = &AddWindStreaks(sled.GetGameObject());
    rig.effects->_windSound = &AddWindSound(sled.GetGameObject(), "WindSound", 0.8f, 1.3f, 0.8f);
    rig.effects->_skydiveSound = &AddWindSound(sled.GetGameObject(), "SkydiveSound", 0.5f, 0.9f, 0.5f);
    // Rises linearly and saturates early: an input of 0.2 gives 0.5, and from 0.4 upwards the
    // result stays at 1.
    rig.effects->_windCurve = [](float c) { return std::min(c * 2.5f, 1.0f); };

    auto& gameOver = AddView(views, "GameOverCamera", 55, {2, 5, -15}, 0.6f);
    // The component sits on the parent because the view's own object starts inactive; placed
    // there, it would not be enabled to hear the event that should show it.
    views.AddComponent<GameOverView>().view = &gameOver;

    // A low view from beside the track that the player can switch to and back ("C", or the
    // gamepad's north button); it cuts in over whatever view is live.
    auto& action = AddView(views, "ActionView", 65, {6, 1.2f, 2}, 0.1f);
    action.priority = 30;
    // The switch also lives on the parent, so it keeps running while the view it toggles is
    // inactive.
    views.AddComponent<ActionCamera>()._camera = &action.GetGameObject();

    auto& targets = views.AddComponent<RiderViewTargets>();
    targets.action = &action;
    targets.menu = &menu;
    targets.slingshot = &slingshot;
    targets.slingshotCut = &slingshotCut;
    targets.gameOver = &gameOver;

    rig.cameras = &root.AddComponent<CamerasManager>();
    rig.cameras->Main = rig.main;
    rig.cameras->_menu = &menu;
    rig.cameras->_slingshot = &slingshot;
    rig.cameras->_slingshotCut = &slingshotCut;
    rig.cameras->_sled = &sled;
    rig.cameras->_cameraFxController = rig.effects;
    // No state event has arrived yet, so one view is shown by hand; the others wait for their
    // state.
    menu.GetGameObject().SetActive(true);

    auto& weather = mainObject.CreateChild("Weather");
    rig.weather = &weather.AddComponent<CameraParticleController>();
    // Passes the builder itself without calling it. The type must match the environment the set
    // belongs to, since the controller keys its systems by it.
    rig.weather->_environments.push_back({EnvironmentType::Snow, &Snowfall});
    rig.weather->_environments.push_back({EnvironmentType::Grass, &Pollen});

    auto& area = root.CreateChild("InteractionAreaCamera");
    auto& areaCamera = area.AddComponent<Engine::Camera>();
    areaCamera.orthographic = true;
    areaCamera.orthographicSize = 24;
    areaCamera.depth = -10;
    areaCamera.farClipPlane = 120;
    areaCamera.clearFlags = Engine::CameraClear::SolidColor;
    // Clears all four channels to zero, so only drawn trail marks leave a value in the texture.
    areaCamera.backgroundColor = {0, 0, 0, 0};
    // Only the area's own layer: the sled's trail marks that the grass reads.
    areaCamera.cullingMask = 1u << InteractionLayer;
    rig.interactionArea = &area.AddComponent<InteractionAreaCamera>();
    rig.interactionArea->rt = Engine::Texture::CreateRenderTarget(256, 256);
    rig.interactionArea->_targetFollow = &mainObject;
    rig.interactionArea->_offset = {0, 50, 0};
    rig.interactionArea->_position = 1;
    rig.interactionArea->isPaced = false;
    // Set this late because the area camera did not exist when the targets component was filled
    // in.
    targets.interactionArea = rig.interactionArea;

    rig.fog = &root.CreateChild("FogController").AddComponent<FogController>();
    // Must follow the main camera's setup: it copies the background colour and edits the culling
    // mask, and a later plain assignment to the mask would bring the ridges back into the main
    // view.
    AddBackdrop(root, *rig.main);
    return rig;
}

} // namespace Frostmere
