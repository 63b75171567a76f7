// Each hazard in its generated level, rendered headless from where the rider meets it. The
// pictures go to the build folder for a look; the checks keep the hazards in front of the camera.
#include "game/world/HillLevelLoader.h"
#include "game/world/animals/Animals.h"
#include "game/world/colliders/MeshToBoxColliderGenerator.h"
#include "game/world/grass/GrassRenderers.h"
#include "game/world/movers/Movers.h"
#include "game/world/snowballs/Snowballs.h"
#include "game/world/trains/Train.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"

#include "engine/audio/AudioInstall.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/spline/SplineRegistration.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace Frostmere {
namespace {

using Engine::Vector3;

// Shared steps for the hazard pictures: Load builds a level and fills the pointers, Frames lets
// the hazard move, LookFrom places the camera and Shot draws and saves. Positions are read after
// the frames that move things, so the camera aims at where the hazard is now.
class HillShots : public ::testing::Test {
protected:
    // The renderer is added before the level is built, and physics is fetched after it, because
    // LoadLevelAlone is what installs physics. The loading-end event is raised by hand, as no game
    // scene is there to do it, and two frames let its listeners act.
    void Load(const std::string& level) {
        Engine::WindowSettings settings;
        settings.headless = true;
        settings.width = 480;
        settings.height = 270;
        _renderer = &_runtime.AddSystem<Engine::Renderer>(_runtime, settings);
        if (!_renderer->HasContext()) GTEST_SKIP() << "no GL on this machine";
        _scene = Testing::LoadLevelAlone(_runtime, BRINDLE_SCENES_DIR, level, _camera);
        ASSERT_NE(_scene, nullptr) << level;
        _physics = _runtime.GetSystem<Engine::PhysicsWorld>();
        _camera->backgroundColor = {0.5f, 0.68f, 0.92f, 1};
        _camera->farClipPlane = 700;
        EventBus<LevelLoadingEndEvent>::Raise();
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) _runtime.Frame(1.0 / 60);
    }
    // Height of the ground under a point, from a ray cast down from 500 m over 1000 m, so it
    // reaches -500. Mask 1 limits it to layer 0, and a miss counts as height 0.
    float Ground(float x, float z) {
        Engine::RaycastHit hit;
        return _physics->Raycast({x, 500, z}, {0, -1, 0}, hit, 1000, 1u) ? hit.point.y : 0.0f;
    }
    // A rider's eye on the track, looking down the hill at a point.
    void LookFrom(float x, float z, const Vector3& at) {
        const Vector3 eye(x, Ground(x, z) + 2.2f, z);
        _camera->GetTransform().SetPositionAndRotation(eye, Engine::Math::LookRotation(at - eye));
    }
    // Runs one frame first so that the picture and the draw count both come from the camera
    // position just set. More than 10 draw calls are required, which a view of empty sky would not
    // reach.
    void Shot(const std::string& name) {
        Frames(1);
        std::error_code ec;
        std::filesystem::create_directories(BRINDLE_SCREENSHOT_DIR, ec);
        _renderer->SaveScreenshot(std::filesystem::path(BRINDLE_SCREENSHOT_DIR) / (name + ".png"));
        EXPECT_GT(_renderer->Stats().drawCalls, 10) << name;
    }
    Engine::GameObject* Find(const std::string& path) { return _scene->Find(path); }

    // Holds the systems and the scene; the pointers below only refer into it and stay null until
    // Load has run.
    Engine::Runtime _runtime;
    Engine::Renderer* _renderer = nullptr;
    Engine::PhysicsWorld* _physics = nullptr;
    Engine::Scene* _scene = nullptr;
    Engine::Camera* _camera = nullptr;
};

TEST_F(HillShots, TrainAtTheCrossing) {
    Load("level_6");
    auto* railway = Find("Railway");
    ASSERT_NE(railway, nullptr);
    auto* crossing = Find("Railway/Crossing")->GetComponent<Runtime::Features::LevelsDesign::Train::RailCrossController>();
    // Launched directly instead of waiting for a rider. After 100 frames, about 1.7 seconds, the
    // train must still be under way when the picture is taken.
    crossing->LaunchTrain();
    Frames(100);
    const Vector3 c = railway->GetTransform().Position();
    LookFrom(11, c.z - 11, c + Vector3(-14, 1.5f, 0));
    Shot("hill_train_crossing");
    EXPECT_TRUE(crossing->_trainController->IsRunning());
}

// The green hill's blades, seen low from the side of the track: the picture is mostly grass,
// not sky or bare ground.
TEST_F(HillShots, BladeGrassOnTheGreenHill) {
    Load("level_3");
    std::vector<GrassBladeRenderer*> meadows;
    _scene->FindComponents(meadows);
    ASSERT_FALSE(meadows.empty()) << "the green hill grows blades";
    // Summed over all the meadows, so the level may split its grass between several renderers.
    int blades = 0;
    for (auto* m : meadows) blades += m->BladeCount();
    EXPECT_GT(blades, 10000);
    Frames(10);
    const float z = 70;
    // An eye at 1.2 m instead of LookFrom's 2.2 m, aimed at the ground about 20 m ahead, fills the
    // view with blades rather than sky.
    const Vector3 eye(20, Ground(20, z) + 1.2f, z);
    _camera->GetTransform().SetPositionAndRotation(eye,
                                                   Engine::Math::LookRotation(Vector3(24, Ground(24, z + 20), z + 20) - eye));
    Shot("hill_blade_grass");
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    // Reads the frame that Shot has just drawn; the order matters, since the count below is about
    // that picture.
    ASSERT_TRUE(_renderer->ReadPixels(rgba, w, h));
    // A pixel is green when its green value beats both red and blue by more than 12 of 255: (90,
    // 120, 60) counts, and (110, 120, 60) does not. The sky colour set in Load has more blue than
    // green. At 480 × 270 a quarter is 32400 pixels.
    int green = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i + 1] > rgba[i] + 12 && rgba[i + 1] > rgba[i + 2] + 12) ++green;
    EXPECT_GT(green, w * h / 4) << "a quarter of the picture at least is green blades";
}

TEST_F(HillShots, HighwayBeyondTheRamp) {
    Load("level_7");
    auto* road = Find("Highway");
    ASSERT_NE(road, nullptr);
    // Two seconds of traffic time before the road's position is read and the camera set 26 m
    // before it.
    Frames(120);
    const Vector3 c = road->GetTransform().Position();
    LookFrom(0, c.z - 26, c + Vector3(0, 1, 0));
    Shot("hill_highway");
}

TEST_F(HillShots, GondolaOverhead) {
    Load("level_5");
    auto* line = Find("Gondola");
    ASSERT_NE(line, nullptr);
    auto* gondola = line->GetComponent<Experiments::Enviroment::Gondola>();
    // The line must be running right after loading; nothing here starts it.
    ASSERT_TRUE(gondola->IsRunning());
    EXPECT_GE(gondola->TravellingCount(), 4u); // three staggered, one from the station, specials first
    Frames(60);
    const Vector3 a = Find("Gondola/StationA")->GetTransform().Position(),
                  b = Find("Gondola/StationB")->GetTransform().Position();
    const Vector3 mid = (a + b) * 0.5f;
    // Aims 12 m below the midpoint of the two stations from 75 m before it, so the view takes in
    // what hangs beneath the line.
    LookFrom(0, mid.z - 75, mid + Vector3(0, -12, 0));
    Shot("hill_gondola");
}

TEST_F(HillShots, AnimalsByTheTrack) {
    Load("level_4");
    auto* group = Find("Animals");
    ASSERT_NE(group, nullptr);
    Frames(90);
    // The first child stands for the group; the camera is 14 m before it along z.
    const Vector3 first = group->Children().front()->GetTransform().Position();
    LookFrom(0, first.z - 14, first + Vector3(0, 1, 0));
    Shot("hill_animals");
}

TEST_F(HillShots, SnowballRollingDown) {
    Load("level_8");
    auto* group = Find("Snowballs");
    ASSERT_NE(group, nullptr);
    auto* snowballs = group->GetComponent<Runtime::Features::LevelsDesign::Snowballs::SnowballsController>();
    // Starts the hazard without a rider. The controller then has to have an active snowball after
    // 80 frames, and that ball must still be rolling.
    snowballs->Follow();
    Frames(80);
    auto* armed = snowballs->_activeController.Get();
    ASSERT_NE(armed, nullptr);
    EXPECT_TRUE(armed->IsRolling());
    const Vector3 ball = armed->GetTransform().Position();
    LookFrom(0, ball.z - 24, ball);
    Shot("hill_snowball");
}

TEST_F(HillShots, BouldersWithFittedBoxes) {
    Load("level_8");
    // The generated boxes are gathered under one container shared by the scene, here with four
    // children. Nothing is triggered by hand: the boxes have to exist once Load has finished.
    auto* container = MeshToBoxColliderGenerator::FindSharedContainer(*_scene);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->Children().size(), 4u);
    const Vector3 rock = Find("Boulders")->Children().front()->GetTransform().Position();
    LookFrom(0, rock.z - 12, rock);
    Shot("hill_boulder");
}

} // namespace
} // namespace Frostmere
