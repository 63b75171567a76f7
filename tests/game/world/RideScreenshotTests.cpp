// A scripted ride down the render test hill with the game's camera rig: a stand-in rider slides
// down the track, leaves a ramp and crosses a finish line. Screenshots after the launch, in the
// air and at the finish go to the build folder for a look; the checks keep the rider framed.
#include "game/world/CameraFxController.h"
#include "game/world/CameraRig.h"
#include "game/world/CamerasManager.h"
#include "game/world/FinishFX.h"
#include "game/world/FogController.h"
#include "game/world/InteractionAreaCamera.h"
#include "game/world/LevelFinish.h"
#include "game/world/PlayerParticlesController.h"
#include "game/world/SledSpray.h"
#include "game/world/WorldTestSupport.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelComposer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/TestScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Frostmere {
namespace {

using Engine::Vector3;

constexpr int Width = 480;
constexpr int Height = 270;
constexpr float FinishZ = 420;
// JumpHeight is the rise above the straight line between the two ramp ends, not above the snow,
// and it is reached halfway, at z = 192.5.
constexpr float RampStart = 150, RampEnd = 235, JumpHeight = 11;

// The render test hill along its centre track (the same shape as the engine's test scene).
float Ground(float z) {
    // Fixing u at 0.5 keeps to the centre line, while v runs from 0 at z = -40 to 1 at z = 560.
    // The clamp keeps the height between -60 and 0. Leaving the rolls aside, z = 420 gives v =
    // 0.767 and a height of about -44.4.
    const float u = 0.5f, v = (z + 40.0f) / 600.0f;
    const float rolls = 0.03f * std::sin(u * 18.0f) * std::cos(v * 11.0f) + 0.02f * std::sin(v * 31.0f + u * 5.0f);
    return -60.0f + std::clamp((1.0f - v) * 0.9f + 0.05f + rolls, 0.0f, 1.0f) * 60.0f;
}

// Slides the sled down the track by script and reports itself as the rider's body.
class ScriptedRider final : public Engine::Component, public IPhysicsBody {
public:
    float z = 10;
    float speed = 0;
    bool riding = false;
    PlayerParticlesController* spray = nullptr;

    Vector3 Velocity() const override { return _velocity; }
    Vector3 Position() const override { return GetTransform().Position(); }
    bool IsGrounded() const override { return _grounded; }
    Engine::GameObject& BodyObject() override { return GetGameObject(); }
    bool InAir() const { return !_grounded; }

    void Start() override { Place(); }
    void Update() override {
        const float dt = GetTime().DeltaTime();
        if (riding) {
            const float target = z < FinishZ ? 42.0f : 6.0f;
            // The speed moves towards the target by at most 18 per second when gaining and 14 when
            // braking, and the clamp lands on the target without overshooting. At 1/60 s a gain is
            // at most 0.3 a frame, so a start at 24 takes one second to reach 42.
            speed += std::clamp(target - speed, -14.0f * dt, 18.0f * dt);
            z += speed * dt;
        }
        // The old position has to be read before Place() moves the sled, because the velocity is
        // the difference between the two. It therefore includes the climb and fall of the jump,
        // which speed alone does not. A frame with zero dt keeps the previous velocity instead of
        // dividing by zero.
        const Vector3 before = GetTransform().Position();
        Place();
        if (dt > 0) _velocity = (GetTransform().Position() - before) / dt;
        if (spray) {
            spray->SetGrounded(_grounded);
            spray->SetEmit(_grounded && speed > 2);
        }
        // Below this speed the sled keeps its last heading. A resting sled has a zero velocity,
        // which cannot be normalized into a direction.
        if (glm::length(_velocity) > 0.5f) GetTransform().SetRotation(Engine::Math::LookRotation(glm::normalize(_velocity)));
    }

private:
    // Sets height and grounded state from z alone. Over the ramp the height is a straight line
    // between its two ends plus a parabola that is zero at s = 0 and s = 1, so the path joins the
    // ground without a step. At s = 0.5 the added part is 4 * 11 * 0.25 = 11.
    void Place() {
        float y = Ground(z);
        _grounded = true;
        if (z > RampStart && z < RampEnd) {
            const float s = (z - RampStart) / (RampEnd - RampStart);
            y = Engine::Math::Lerp(Ground(RampStart), Ground(RampEnd), s) + 4.0f * JumpHeight * s * (1 - s);
            _grounded = false;
        }
        GetTransform().SetPosition({0, y, z});
    }
    Vector3 _velocity{0};
    bool _grounded = true;
};

// Adds a particle system that stays silent until something plays it, then gives one burst. With
// the continuous rate at zero, the particles come from the single burst entry. Speed and size are
// ranges from half the given value up to the whole.
Engine::ParticleSystem& Burst(Engine::GameObject& object, const Engine::Color& a, const Engine::Color& b, float speed, float size,
                              int count, float gravity, Engine::BlendMode blend) {
    auto& system = object.AddComponent<Engine::ParticleSystem>();
    system.main.playOnAwake = false;
    // playOnAwake is cleared after AddComponent has returned, so the explicit stop also covers a
    // system that has already started.
    system.Stop(true);
    system.main.looping = false;
    system.main.duration = 1;
    system.main.simulationSpace = Engine::SimulationSpace::World;
    system.main.startLifetime = {1.5f, 2.5f};
    system.main.startSpeed = {speed * 0.5f, speed};
    system.main.startSize = {size * 0.5f, size};
    system.main.startColor = Engine::MinMaxColor(a, b);
    system.main.gravityModifier = gravity;
    system.shape.angle = 60;
    system.emission.rateOverTime = 0;
    system.emission.bursts.push_back({0, count, 1, 1});
    auto material = std::make_shared<Engine::Material>(Engine::ShaderKind::Particles);
    material->blend = blend;
    system.material = material;
    return system;
}

// SetUp builds the hill, the finish and the camera rig; the test then sets the state flags and
// steps time through Frames(), which also plays the part of the game loop for fog and finish.
// Shoot() examines whatever the last frame left behind.
class RideScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::WindowSettings settings;
        settings.headless = true;
        settings.width = Width;
        settings.height = Height;
        _renderer = &_runtime.AddSystem<Engine::Renderer>(_runtime, settings);
        // The skip leaves SetUp at once and the test body does not run, so the pointers assigned
        // further down are not used while null.
        if (!_renderer->HasContext()) GTEST_SKIP() << "no GL on this machine";
        _runtime.AddSystem<Engine::CameraSystem>(_runtime);
        _runtime.AddSystem<Engine::TweenManager>(_runtime);
        Engine::InstallPhysics(_runtime);
        _runtime.Scenes().SetActiveScene(_scene);
        Engine::BuildRenderTestScene(_scene, {1500, 97});
        // The test scene brings its own camera, which is switched off so that the view comes from
        // the rig.
        _scene.Find("Main Camera")->SetActive(false);

        auto* sled = _scene.Find("Sled");
        _rider = &sled->AddComponent<ScriptedRider>();
        _rider->spray = &AddSledSpray(*sled);

        BuildFinish();
        _rig = BuildCameraRig(_scene.CreateObject("Cameras"));
        // One frame runs before the events are raised, so the rider already stands on the track at
        // z = 10 when the rig is told which body to follow.
        _runtime.Frame(1.0 / 60);
        EventBus<PhysicsBodyChangedEvent>::Raise(PhysicsBodyChangedEvent(_rider));
        EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Menu, GameState::Menu, false, false));
    }

    void BuildFinish() {
        auto& level = _scene.CreateObject("LevelFinish");
        auto& line = level.CreateChild("FinishLine");
        // The lift of 0.05 is half the stripes' thickness of 0.1, which lays them on the track
        // instead of sinking them into it.
        line.GetTransform().SetPosition({0, Ground(FinishZ) + 0.05f, FinishZ});
        Engine::ModelComposer stripes;
        // Twelve stripes of 2.5 with centres from -13.75 to 13.75 cover x from -15 to 15. The
        // posts at 15.5 on both sides stand just outside, and the banner of 31 reaches from post
        // to post.
        for (int i = 0; i < 12; ++i)
            stripes.Add("Stripe", Engine::Primitives::Box({2.5f, 0.1f, 1.6f}), {-13.75f + 2.5f * static_cast<float>(i), 0, 0},
                        i % 2 ? Engine::Color(0.95f, 0.95f, 0.95f, 1) : Engine::Color(0.85f, 0.1f, 0.15f, 1));
        stripes.Add("PostLeft", Engine::Primitives::Cylinder(0.25f, 6), {-15.5f, 3, 0}, {0.2f, 0.2f, 0.25f, 1});
        stripes.Add("PostRight", Engine::Primitives::Cylinder(0.25f, 6), {15.5f, 3, 0}, {0.2f, 0.2f, 0.25f, 1});
        stripes.Add("Banner", Engine::Primitives::Box({31, 1.4f, 0.2f}), {0, 6, 0}, {0.95f, 0.75f, 0.1f, 1});
        line.AddComponent<Engine::MeshRenderer>(stripes.BuildMesh(), std::make_shared<Engine::Material>());
        auto& ground = level.CreateChild("FinishGround");
        // Half the box's thickness is taken off, so its top face lies at the track height of z =
        // 465, where the confetti row stands. In z it reaches from 400 to 560, under the line as
        // well as the fireworks at 530.
        ground.GetTransform().SetPosition({0, Ground(FinishZ + 45) - 0.5f, FinishZ + 60});
        ground.AddComponent<Engine::BoxCollider>().SetSize({120, 1, 160});
        for (int i = 0; i < 5; ++i) {
            auto& o = level.CreateChild("Confetti");
            o.GetTransform().SetPosition({-16.0f + 8.0f * static_cast<float>(i), Ground(FinishZ) + 8, FinishZ + 45});
            Burst(o, {0.95f, 0.1f, 0.2f, 1}, {0.1f, 0.3f, 0.95f, 1}, 12, 0.4f, 90, 0.8f, Engine::BlendMode::Alpha);
            o.AddComponent<FinishFX>();
        }
        for (int i = 0; i < 3; ++i) {
            auto& o = level.CreateChild("Firework");
            o.GetTransform().SetPosition({-14.0f + 14.0f * static_cast<float>(i), Ground(FinishZ) + 20, FinishZ + 110});
            Burst(o, {1, 0.75f, 0.05f, 1}, {0.9f, 0.1f, 0.7f, 1}, 20, 1.4f, 220, 0.5f, Engine::BlendMode::Alpha);
            o.AddComponent<FinishFirework>();
        }
        // The finish is a plain member of the fixture, so its references are set by hand. The test
        // must still call Init() with the level root before Frames() can reach Play().
        _finish._finishline = &line;
        _finish._perGroundConfettiDelay = 0.1f;
        _finish._perFireworksDelay = 0.25f;
        _levelRoot = &level;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            _runtime.Frame(1.0 / 60);
            // The runtime steps first, so fog and finish see the rider's position of this frame.
            // The distance grows again past the line, and the added 1 keeps it from reaching zero:
            // z = 300 gives 121. The _finished flag lets Play() run once although z stays beyond
            // the line.
            if (_playing) _rig.fog->UpdateDensity(std::abs(FinishZ - _rider->z) + 1);
            if (_playing && !_finished && _rider->z >= FinishZ) {
                _finished = true;
                _finish.Play(_rider->Position());
            }
        }
    }

    // Where the rider shows on screen, 0…1 from the top-left corner; z < 0 behind the camera.
    Vector3 RiderOnScreen() const {
        const auto& camera = *_rig.main;
        // The cast keeps the aspect ratio at 1.78; dividing the integers would give 1.
        const Engine::Matrix4 viewProjection = camera.ProjectionMatrix(static_cast<float>(Width) / Height) * camera.ViewMatrix();
        const Engine::Vector4 clip = viewProjection * Engine::Vector4(_rider->Position() + Vector3(0, 0.5f, 0), 1);
        // Dividing by w gives -1…1 on both axes. The vertical one is flipped because it points up
        // while screen positions count down: 0.5 becomes 0.25. Returning w as the third value lets
        // the caller tell a point behind the camera, whose x and y would mislead.
        return {clip.x / clip.w * 0.5f + 0.5f, 0.5f - clip.y / clip.w * 0.5f, clip.w};
    }

    void Shoot(const char* name) {
        const auto folder = std::filesystem::path(BRINDLE_SCREENSHOT_DIR);
        std::filesystem::create_directories(folder);
        // The picture is saved before the framing checks, so it is there to look at when they
        // fail. A failed assertion here leaves Shoot() but not the test that called it.
        ASSERT_TRUE(_renderer->SaveScreenshot(folder / name)) << name;
        const Vector3 at = RiderOnScreen();
        EXPECT_GT(at.z, 0.0f) << name << ": the rider is in front of the camera";
        EXPECT_GT(at.x, 0.3f) << name;
        EXPECT_LT(at.x, 0.7f) << name;
        EXPECT_GT(at.y, 0.25f) << name;
        EXPECT_LT(at.y, 0.85f) << name;
    }

    Engine::Runtime _runtime;
    // Must stay below _runtime, since members are initialised in the order of declaration and this
    // one calls into it.
    Engine::Scene& _scene = _runtime.Scenes().CreateScene("Level");
    Engine::Renderer* _renderer = nullptr;
    ScriptedRider* _rider = nullptr;
    CameraRig _rig;
    LevelFinish _finish;
    Engine::GameObject* _levelRoot = nullptr;
    bool _playing = false;
    bool _finished = false;
};

TEST_F(RideScreenshots, FollowsTheRiderFromLaunchThroughTheJumpToTheFinish) {
    _finish.Init(_levelRoot->GetTransform());
    Frames(30);
    EXPECT_EQ(_rig.cameras->Menu()->GetGameObject().ActiveSelf(), true);
    Shoot("ride_0_menu.png");

    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Slingshot, GameState::Menu, false, false));
    Frames(60);
    EventBus<GameStateChangedEvent>::Raise(GameStateChangedEvent(GameState::Play, GameState::Slingshot, false, false));
    // From here Frames() updates the fog and watches for the finish.
    _playing = true;
    _rider->riding = true;
    _rider->speed = 24; // the slingshot's kick
    // In 1.25 s the sled gains speed from 24 to 42 over about 33 units, then covers some 10 more,
    // which puts it near z = 53, well short of the ramp at 150.
    Frames(75);
    Shoot("ride_1_launch.png");

    while (_rider->z < RampStart + (RampEnd - RampStart) * 0.45f) Frames(1);
    // The loop stops at z = 188.25 or less than one unit later, close to the top of the jump and
    // far from both ramp ends.
    EXPECT_TRUE(_rider->InAir());
    Shoot("ride_2_midair.png");
    EXPECT_GT(_rig.cameras->_sled->lens.fieldOfView, 52.0f) << "the view has widened with the speed";

    while (_rider->z < FinishZ - 12) Frames(1);
    Shoot("ride_3_finish_line.png");
    while (!_finished) Frames(1);
    // These 0.83 s are shorter than the shortest particle lifetime of 1.5 s, so nothing emitted
    // has died yet. The five confetti bursts of 90 make 450 by themselves, which leaves the limit
    // of 300 some room.
    Frames(50);
    int live = 0;
    for (const auto& fx : _finish.GroundConfettis())
        live += static_cast<int>(fx->GetGameObject().GetComponent<Engine::ParticleSystem>()->ParticleCount());
    for (const auto& fx : _finish.Fireworks())
        live += static_cast<int>(fx->GetGameObject().GetComponent<Engine::ParticleSystem>()->ParticleCount());
    EXPECT_GT(live, 300) << "confetti and fireworks are in the air";
    Shoot("ride_4_celebration.png");
    EXPECT_EQ(_finish.PlayCount(), 1);
    EXPECT_GT(_renderer->ActiveLighting().fog.density, 0.006f) << "the fog has thickened at the line";
    const Vector3 area = _rig.interactionArea->GetTransform().Position();
    // Height is left out of the comparison. The rider has braked to about 30 units per second,
    // some 0.51 a frame, so an area camera that trailed by one frame would miss the limit.
    EXPECT_LT(glm::distance(Engine::Vector2(area.x, area.z), Engine::Vector2(0, _rider->z)), 0.5f)
        << "the interaction area is centred on the rider";
    // The exact comparison needs the shader value to be written after the area camera's last move
    // in the frame.
    EXPECT_EQ(_renderer->Globals().GetVector("_Position"), Engine::Vector4(area, 0));
    EXPECT_EQ(_renderer->Globals().GetFloat("_HasRT"), 1.0f);
}

} // namespace
} // namespace Frostmere
