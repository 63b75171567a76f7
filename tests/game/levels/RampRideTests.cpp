// The sled against the shipped ramps and hill: a ramp launches it at every speed the game
// reaches, and nothing, however fast, passes through the snow.
#include "tests/game/levels/LevelWorld.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/terrain/Terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Engine::Vector3;

// The rider's sled as the run builds it: a long capsule, the torso above, swept when fast, its
// centre of mass held low as on the snow.
Engine::Rigidbody& Sled(Engine::Scene& scene, const Vector3& at) {
    auto& o = scene.CreateObject("Sled");
    o.SetLayer(2);
    o.GetTransform().SetPosition(at);
    auto& body = o.AddComponent<Engine::Rigidbody>();
    body.SetMass(10);
    body.SetSleepingAllowed(false);
    body.SetCollisionDetectionMode(Engine::CollisionDetectionMode::Continuous);
    auto& sled = o.AddComponent<Engine::CapsuleCollider>();
    sled.SetDirection(2);
    sled.SetRadius(0.22f);
    sled.SetHeight(1.8f);
    sled.SetCenter({0, 0.22f, 0});
    auto& torso = o.CreateChild("Torso").AddComponent<Engine::SphereCollider>();
    torso.SetRadius(0.32f);
    torso.SetCenter({0, 0.85f, -0.1f});
    body.SetCenterOfMass({0, -1, 0});
    // Waxed runners on snow.
    auto runners = std::make_shared<Engine::PhysicMaterial>();
    runners->SetDynamicFriction(0.1f);
    runners->SetStaticFriction(0.1f);
    sled.SetSharedMaterial(runners);
    torso.SetSharedMaterial(runners);
    return body;
}

// How far a point is under the terrain below it (negative above it).
float Depth(const Vector3& p) {
    for (const Engine::Terrain* t : Engine::Terrain::ActiveTerrains())
        if (t->Contains(p)) return t->Position().y + t->SampleHeight(p) - p.y;
    return -std::numeric_limits<float>::infinity();
}

float Surface(float x, float z) { return Depth({x, 0, z}); }

constexpr float SinkTolerance = 0.25f; // a hard landing presses the sled this far into the snow

struct RampRide : ::testing::Test {
    LevelTesting::LevelWorld world;
    Engine::Scene* scene = nullptr;
    void SetUp() override {
        world.Load("level_1", scene);
        ASSERT_NE(scene, nullptr);
        world.runtime.Frame(1.0 / 60);
    }
};

} // namespace

TEST_F(RampRide, ASledMeetingTheFirstRampLeavesItsEdgeGoingUp) {
    Engine::GameObject* ramp = scene->Find("Ramps/Ramp_1");
    ASSERT_NE(ramp, nullptr);
    const Vector3 start = ramp->GetTransform().Position(); // where it comes out of the snow
    auto* collider = ramp->GetComponent<Engine::MeshCollider>();
    ASSERT_TRUE(collider && collider->Mesh());
    float edgeZ = start.z;
    for (const Vector3& v : collider->Mesh()->vertices) edgeZ = std::max(edgeZ, start.z + v.z);
    for (float speed : {20.0f, 30.0f, 60.0f}) {
        SCOPED_TRACE(speed);
        const Vector3 at{start.x, Surface(start.x, start.z - 10) + 0.02f, start.z - 10};
        auto& body = Sled(*scene, at);
        const Vector3 downhill = glm::normalize(Vector3(0, Surface(at.x, at.z + 1) - Surface(at.x, at.z), 1));
        body.SetVelocity(downhill * speed);
        float deepest = -1e9f;
        bool left = false;
        Vector3 leaving{0};
        for (int frame = 0; frame < 120 && !left; ++frame) {
            world.runtime.Frame(1.0 / 60);
            const Vector3 p = body.GetTransform().Position();
            deepest = std::max(deepest, Depth(p));
            if (p.z > edgeZ) {
                left = true;
                leaving = body.Velocity();
            }
        }
        ASSERT_TRUE(left) << "the ramp stopped the sled";
        EXPECT_GT(leaving.y, 1.0f) << "off the edge going up";
        EXPECT_GT(leaving.z, speed * 0.6f) << "the ramp took most of the speed: a lip";
        EXPECT_LT(deepest, SinkTolerance) << "under the snow";
        Engine::Destroy(body.GetGameObject());
        world.runtime.Frame(1.0 / 60);
    }
}

TEST_F(RampRide, ASledDroppedFastOntoTheHillStaysAboveIt) {
    struct Case {
        const char* name;
        Vector3 velocity;
    };
    for (const Case& c :
         {Case{"straight down", {0, -60, 0}}, Case{"down and along", {0, -42, 42}}, Case{"across the slope", {30, -52, 0}}}) {
        SCOPED_TRACE(c.name);
        const Vector3 at{0, Surface(0, 60) + 50, 60};
        auto& body = Sled(*scene, at);
        body.SetVelocity(c.velocity);
        float deepest = -1e9f;
        for (int frame = 0; frame < 180; ++frame) {
            world.runtime.Frame(1.0 / 60);
            deepest = std::max(deepest, Depth(body.GetTransform().Position()));
        }
        EXPECT_LT(deepest, SinkTolerance);
        Engine::Destroy(body.GetGameObject());
        world.runtime.Frame(1.0 / 60);
    }
}

// A landing at a shallow angle is one the sweeps leave to the solver; the hill must still hold it.
TEST_F(RampRide, AShallowFastLandingNeverSinksIntoTheHill) {
    for (float degrees : {4.0f, 8.0f, 12.0f, 16.0f}) {
        for (float speed : {30.0f, 40.0f, 60.0f}) {
            SCOPED_TRACE(testing::Message() << degrees << " degrees at " << speed << " m/s");
            const float z = 300, x = 2;
            const Vector3 downhill = glm::normalize(Vector3(0, Surface(x, z + 1) - Surface(x, z), 1));
            const Vector3 into = glm::normalize(Vector3(0, -downhill.z, downhill.y)); // into the slope
            const float a = glm::radians(degrees);
            const Vector3 velocity = (downhill * std::cos(a) + into * std::sin(a)) * speed;
            // Start so that the line meets the snow about half a second later.
            const Vector3 at = Vector3{x, Surface(x, z), z} - velocity * 0.5f;
            auto& body = Sled(*scene, Vector3(at.x, std::max(at.y, Surface(at.x, at.z) + 0.5f), at.z));
            body.SetVelocity(velocity);
            float deepest = -1e9f;
            for (int frame = 0; frame < 90; ++frame) {
                world.runtime.Frame(1.0 / 60);
                deepest = std::max(deepest, Depth(body.GetTransform().Position()));
            }
            EXPECT_LT(deepest, SinkTolerance);
            Engine::Destroy(body.GetGameObject());
            world.runtime.Frame(1.0 / 60);
        }
    }
}
