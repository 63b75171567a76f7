// What the shipped levels dress the hill with, in the whole game: the boards that follow the
// platform and the data, the finish line's theme and its crowd heard only near it, the snowcat's
// beacon and route, the snow trails emptied when a run starts again, the theme's music, the
// swinging sign, the pulsing beacons, the kicker's running arrows and the ice sheet's grip.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/spline/Spline.h"
#include "game/run/rider/Skin.h"
#include "game/shell/audio/AudioCullingSystem.h"
#include "game/shell/audio/MusicManager.h"
#include "game/world/ActionCamera.h"
#include "game/world/SurfaceModifiers.h"
#include "game/world/TrailCleaner.h"
#include "game/world/movers/Movers.h"
#include "ComposedWorld.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace Frostmere;
using CompositionTest::ComposedWorld;
using Engine::Vector3;

class LevelDressing : public ComposedWorld {
protected:
    Engine::GameObject& Object(const char* level, const char* path) {
        Engine::GameObject* object = Level(level)->Find(path);
        EXPECT_NE(object, nullptr) << path << " on " << level;
        return *object;
    }
    std::size_t Particles(const std::vector<TrailCleaner*>& trails) {
        std::size_t n = 0;
        for (auto* trail : trails) n += trail->Particles() ? trail->Particles()->ParticleCount() : 0;
        return n;
    }
};

// With the shipped data (the "Winter" theme, the hill helper on) on a desktop: the keyboard board
// and not the touch one, the helper's board, the winter garland and the lanterns, no bunting.
TEST_F(LevelDressing, TheBoardsAndTheFinishFollowThePlatformAndTheShippedData) {
    Launch();
    LoadLevel("level_1");
    struct Case {
        const char* path;
        bool shown;
    };
    for (const Case& c : {Case{"StartBoards/KeysHint", true}, Case{"StartBoards/TouchHint", false},
                          Case{"StartBoards/HillHelperSwitch/HillHelper", true}, Case{"FinishDressing/Garland", true},
                          Case{"FinishDressing/Bunting", false}, Case{"FinishDressing/Lanterns", true}})
        EXPECT_EQ(Object("level_1", c.path).ActiveInHierarchy(), c.shown) << c.path;
}

// The finish crowd's loop is culled while the listener (on the main camera) is up the hill and
// plays once it comes near the line. The test moves the listener itself: its brain does not run here.
TEST_F(LevelDressing, TheFinishCrowdIsHeardOnlyNearTheLine) {
    Launch();
    LoadLevel("level_1");
    Engine::GameObject& crowd = Object("level_1", "FinishDressing/Crowd");
    auto* source = crowd.GetComponent<Engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    using Culling = Runtime::Core::Audio::AudioCullingSystem;
    EXPECT_EQ(source->Priority(), Culling::CulledPriority) << "far from the slingshot";
    auto* listener = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName)->FindComponent<Engine::AudioListener>(true);
    ASSERT_NE(listener, nullptr);
    listener->GetTransform().SetPosition(Object("level_1", "Level/Finish").GetTransform().Position() - Vector3(0, 0, 30));
    Frames(2);
    EXPECT_EQ(source->Priority(), Culling::InRangePriority);
    EXPECT_TRUE(source->IsPlaying());
    listener->GetTransform().SetPosition({0, 5, -8});
    Frames(2);
    EXPECT_EQ(source->Priority(), Culling::CulledPriority);
    EXPECT_FALSE(source->IsPlaying());
}

// Level 2's snowcat: its beacon keeps to the cab's roof while it drives, and the designer's baker
// lays its route over the ground through the waypoints.
TEST_F(LevelDressing, TheSnowcatsBeaconRidesTheCabAndItsRouteBakesOntoTheGround) {
    Launch();
    LoadLevel("level_2");
    Engine::GameObject& cat = Object("level_2", "Snowcat/Snowcat");
    Engine::GameObject& beacon = Object("level_2", "Snowcat/Beacon");
    const Vector3 start = cat.GetTransform().Position();
    Frames(120);
    EXPECT_GT(glm::length(cat.GetTransform().Position() - start), 2.0f) << "the snowcat drives its loop";
    EXPECT_LT(glm::length(beacon.GetTransform().Position() - (cat.GetTransform().Position() + Vector3(0, 2.6f, 0))), 0.01f);

    auto* baker = Object("level_2", "Snowcat/Route").GetComponent<Runtime::Utils::AdaptiveSplineBaker>();
    ASSERT_NE(baker, nullptr);
    ASSERT_EQ(baker->_waypoints.size(), 12u);
    baker->Bake();
    const Engine::Spline* route = baker->_targetSpline.Get();
    ASSERT_NE(route, nullptr);
    ASSERT_GE(route->PointCount(), 12);
    for (int i = 0; i < route->PointCount(); ++i) {
        const Vector3 p = route->GetPoint(i).position;
        EXPECT_NEAR(p.y, GroundAt(p.x, p.z), 0.3f) << "point " << i;
    }
    for (auto& waypoint : baker->_waypoints) {
        const Vector3 w = waypoint->GetTransform().Position();
        float nearest = 1e9f;
        for (int i = 0; i < route->PointCount(); ++i) {
            const Vector3 p = route->GetPoint(i).position;
            nearest = std::min(nearest, glm::length(Engine::Vector2(p.x - w.x, p.z - w.z)));
        }
        EXPECT_LT(nearest, 0.05f) << "the route passes over every waypoint";
    }
}

// The snow the rider's boots and a rolling snowball throw up is gone when the run starts again.
TEST_F(LevelDressing, ARestartEmptiesTheRidersAndTheSnowballsTrails) {
    Launch();
    LoadLevel("level_2");
    auto* skin = manager->GetPlayerController()->GetGameObject().GetComponentInChildren<Skin>(true);
    ASSERT_NE(skin, nullptr);
    std::vector<TrailCleaner*> boots;
    skin->GetGameObject().GetComponentsInChildren(boots, true);
    ASSERT_EQ(boots.size(), 2u) << "a trail at each boot";
    std::vector<TrailCleaner*> snowball;
    Level("level_2")->Find("Snowballs")->GetComponentsInChildren(snowball, true);
    ASSERT_EQ(snowball.size(), 1u);

    LaunchRider();
    Engine::GameObject& trigger = Object("level_2", "SnowballsTrigger");
    PushRiderAt(trigger.GetTransform().Position() - Vector3(0, 1.5f, 0), 4, 12);
    ASSERT_TRUE(FramesUntil([&] { return Particles(boots) > 0 && Particles(snowball) > 0; }, 120))
        << "boots " << Particles(boots) << ", snowball " << Particles(snowball);
    manager->Restart(false, true);
    Frames(2);
    EXPECT_EQ(Particles(boots), 0u);
    EXPECT_EQ(Particles(snowball), 0u);
}

// The active theme ("Winter" in the shipped data) makes its track the game's default music.
TEST_F(LevelDressing, TheThemesTrackIsTheDefaultMusic) {
    Launch();
    auto& music = container->Resolve<Audio::MusicManager>();
    ASSERT_TRUE(FramesUntil([&] { return music.Active() && music.Active()->Clip(); }, 120));
    EXPECT_EQ(music.Active()->Clip()->Name(), "music_winter");
}

// The action camera key cuts to the side view over the ride and back again (the brains run, as
// in the game).
TEST_F(LevelDressing, TheActionCameraKeyCutsToTheSideViewAndBack) {
    runtime.AddSystem<Engine::CameraSystem>(runtime);
    Launch();
    LoadLevel("level_1");
    Engine::Scene* game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
    auto* action = game->FindComponent<ActionCamera>(true);
    ASSERT_NE(action, nullptr);
    auto* brain = game->FindComponent<Engine::CameraBrain>(true);
    ASSERT_NE(brain, nullptr);
    Engine::GameObject* view = action->_camera.Get();
    ASSERT_NE(view, nullptr);
    LaunchRider();
    auto press = [&] {
        input->Scripted().SetButton("Player/ActionCamera", true);
        Frames(2);
        input->Scripted().Release("Player/ActionCamera");
        Frames(2);
    };
    press();
    EXPECT_TRUE(action->IsActive());
    EXPECT_TRUE(view->ActiveInHierarchy());
    Frames(5);
    EXPECT_EQ(brain->ActiveVirtualCamera(), view->GetComponent<Engine::VirtualCamera>()) << "the side view is live";
    press();
    EXPECT_FALSE(action->IsActive());
    EXPECT_FALSE(view->ActiveSelf());
    Frames(5);
    EXPECT_NE(brain->ActiveVirtualCamera(), view->GetComponent<Engine::VirtualCamera>());
}

} // namespace

// By the slingshot a sign hangs from its beam and swings in the wind, and the finish arch's
// beacons pulse: the hill moves while the player looks at it.
TEST_F(LevelDressing, TheSignSwingsFromItsBeamAndTheFinishBeaconsPulse) {
    Launch();
    LoadLevel("level_1");
    Engine::GameObject& sign = Object("level_1", "SignPost/Sign");
    Engine::GameObject& beam = Object("level_1", "SignPost/Beam");
    Engine::GameObject& beacon = Object("level_1", "BeaconLeft");
    const Engine::Quaternion hung = sign.GetTransform().Rotation();
    const Vector3 hinge = sign.GetTransform().Position();
    const Vector3 beamAt = beam.GetTransform().Position();
    float swing = 0, drift = 0, smallest = 1e9f, largest = 0;
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        swing = std::max(swing, glm::degrees(glm::angle(glm::inverse(hung) * sign.GetTransform().Rotation())));
        drift = std::max(drift, glm::length(sign.GetTransform().Position() - hinge));
        const float s = beacon.GetTransform().LocalScale().x;
        smallest = std::min(smallest, s);
        largest = std::max(largest, s);
    }
    EXPECT_GT(swing, 2.0f) << "the wind never moved the sign";
    EXPECT_LT(drift, 0.2f) << "the sign came off its hinge";
    EXPECT_LT(glm::length(beam.GetTransform().Position() - beamAt), 0.01f) << "the beam moved";
    EXPECT_GT(largest - smallest, 0.3f) << "the beacon does not pulse";
}

// Level 2's kicker board runs its arrows up towards the lip, frame after frame.
TEST_F(LevelDressing, LevelTwosKickerBoardRunsItsArrows) {
    Launch();
    LoadLevel("level_2");
    auto* face = Object("level_2", "KickerBoards/Board_1/Face").GetComponent<Engine::MeshRenderer>();
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->SharedMaterial(), nullptr);
    std::set<const void*> frames;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        frames.insert(face->SharedMaterial()->Values().GetTexture("_MainTex").get());
    }
    frames.erase(nullptr);
    EXPECT_GE(frames.size(), 3u) << "the board's arrows do not run";
}

// Level 2's ice sheet, laid a few centimetres over the snow, is what the sled feels while on it:
// its own ice, changed by its modifier, and the track's again beside it.
TEST_F(LevelDressing, OnLevelTwosIceSheetTheSledFeelsTheSheet) {
    Launch();
    LoadLevel("level_2");
    Engine::GameObject& sheet = Object("level_2", "IceSheets/IceSheet_1");
    auto* modifier = sheet.GetComponent<IceFactorModifier>();
    ASSERT_NE(modifier, nullptr);
    LaunchRider();
    auto* rider = manager->GetPlayerController();
    const Vector3 start = sheet.GetTransform().Position();
    // Along the sheet's middle, then the same stretch beside it (the sheet is 10 m wide).
    auto ride = [&](float x) {
        PushRiderAt(start + Vector3(x, 0.5f, -4), 0, 8);
        float felt = -1;
        for (int i = 0; i < 90 && rider->GetTransform().Position().z < start.z + 12; ++i) {
            Frames(1);
            if (rider->IsGrounded() && rider->GetTransform().Position().z > start.z + 2) felt = rider->IceFactor();
        }
        return felt;
    };
    EXPECT_FLOAT_EQ(ride(0), modifier->Apply(1.0f)) << "the sled rides the sheet and feels the snow under it";
    const float beside = ride(8);
    EXPECT_GE(beside, 0);
    EXPECT_NE(beside, modifier->Apply(1.0f));
}
