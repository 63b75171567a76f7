/*
 * Builds small terrains from height formulas and checks that what a terrain reports by sampling
 * matches what the physics world meets through raycasts, closest points and sliding bodies. Each
 * test fills its terrain through MakeTerrain or a JSON scene, then compares the answers with each
 * other or with values worked out by hand. Frames are stepped where a result has to pass through
 * the runtime: for moving bodies, and for heights edited after the collider exists. The other
 * checks read the state straight after setup.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"
#include "engine/terrain/TerrainRegistration.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace {

class TerrainTests : public ::testing::Test {
protected:
    // Has to stay the first member: world and scene are initialised from it, and being first it is
    // also destroyed last.
    Runtime runtime;
    PhysicsWorld& world = InstallPhysics(runtime);
    Scene& scene = runtime.Scenes().CreateScene("terrain");

    // A terrain of `resolution` samples whose height comes from f(x, z) in metres.
    template <typename F>
    Terrain& MakeTerrain(int resolution, Vector3 size, Vector3 position, F&& f) {
        auto data = std::make_shared<TerrainData>();
        data->SetSize(size);
        // Samples are stored row after row along z. The first and last lie on the terrain's edges,
        // so the spacing is size / (resolution - 1): 65 samples over 100 m are 1.5625 m apart.
        // This needs a resolution of at least 2. Heights are stored as fractions of size.y, so 10
        // m on a 20 m high terrain becomes 0.5.
        std::vector<float> heights(static_cast<std::size_t>(resolution) * resolution);
        for (int z = 0; z < resolution; ++z)
            for (int x = 0; x < resolution; ++x)
                heights[static_cast<std::size_t>(z) * resolution + x] = f(size.x * x / (resolution - 1),
                                                                          size.z * z / (resolution - 1)) /
                                                                        size.y;
        EXPECT_TRUE(data->SetHeights(resolution, std::move(heights)));
        GameObject& o = scene.CreateObject("terrain");
        o.GetTransform().SetPosition(position);
        auto& terrain = o.AddComponent<Terrain>();
        terrain.SetTerrainData(data);
        o.AddComponent<TerrainCollider>();
        return terrain;
    }
    // A frame lasts 0.02 s, so Step(50) simulates one second.
    void Step(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(0.02);
    }
};

TEST_F(TerrainTests, SampleHeightAgreesWithRaycastsOnTheCollider) {
    Terrain& terrain = MakeTerrain(65, {100, 20, 120}, {-50, 5, -60}, [](float x, float z) {
        return 10 + 4 * std::sin(x * 0.21f) * std::cos(z * 0.17f) + 0.05f * x;
    });
    const auto* collider = terrain.GetGameObject().GetComponent<TerrainCollider>();
    int checked = 0;
    for (float x = -49.3f; x < 50; x += 7.31f)
        for (float z = -59.1f; z < 60; z += 9.77f) {
            RaycastHit hit;
            ASSERT_TRUE(world.Raycast({x, 100, z}, {0, -1, 0}, hit)) << x << ", " << z;
            EXPECT_EQ(hit.collider, collider);
            // SampleHeight counts from the terrain's base, here at y = 5, while a hit is in world
            // space, so the base is added before comparing.
            EXPECT_NEAR(hit.point.y, terrain.Position().y + terrain.SampleHeight({x, 0, z}), 2e-3f) << x << ", " << z;
            EXPECT_GT(glm::dot(hit.normal, terrain.SampleNormal({x, 0, z})), 0.95f);
            ++checked;
        }
    // The loops visit 14 x and 13 z positions, 182 rays in all; the count guards against a changed
    // step or bound that leaves the loops almost empty.
    EXPECT_GT(checked, 100);
    // The point is below the base at y = 5 and still counts as inside, so x and z decide here. The
    // terrain spans x from -50 to 50, which leaves 60 outside.
    EXPECT_TRUE(terrain.Contains({0, 0, 0}));
    EXPECT_FALSE(terrain.Contains({60, 0, 0}));
    // Closest point on the terrain collider is the surface straight below.
    const Vector3 p = world.ClosestPoint(*collider, {3, 50, 4});
    EXPECT_NEAR(p.y, terrain.Position().y + terrain.SampleHeight({3, 0, 4}), 2e-3f);
}

// Picks the body's shape for one run of the slide test; the name ends up in the test's name and in
// its failure message.
struct SeamCase {
    const char* name;
    bool capsule;
};

class TerrainSlide : public TerrainTests, public ::testing::WithParamInterface<SeamCase> {};

// On a planar 30° heightfield made of many small triangles a frictionless body must accelerate at
// g sin 30° across the seams, not catch on internal edges.
TEST_P(TerrainSlide, BodiesSlideAcrossTriangleSeamsAtTheAnalyticRate) {
    const float slope = std::tan(30.0f * Math::Deg2Rad);
    // 129 samples make cells of 0.5 m by 2 m. The height falls from 150 m to about 2.2 m at z =
    // 256, so it stays within the 200 m range.
    MakeTerrain(129, {64, 200, 256}, {-32, 0, 0}, [&](float, float z) { return 150 - z * slope; });
    auto ice = std::make_shared<PhysicMaterial>(0.0f, 0.0f, 0.0f);
    // With Minimum the smaller friction of the two surfaces counts, so the zero here wins whatever
    // the terrain's material has.
    ice->SetFrictionCombine(PhysicMaterialCombine::Minimum);
    GameObject& sled = scene.CreateObject("sled");
    const Quaternion tilt = glm::angleAxis(30.0f * Math::Deg2Rad, Vector3(1, 0, 0));
    // Turning up by 30° about x gives (0, cos 30°, sin 30°), the normal of a hill that falls
    // towards +z.
    const Vector3 normal = tilt * Vector3(0, 1, 0);
    // Half the box's height of 0.3 or the capsule's radius of 0.3, plus a 0.01 gap, so the body
    // starts just above the surface and not inside it.
    const float clearance = GetParam().capsule ? 0.31f : 0.16f;
    sled.GetTransform().SetPositionAndRotation(Vector3(0.3f, 150 - 20 * slope, 20) + normal * clearance, tilt);
    Collider* c = nullptr;
    if (GetParam().capsule) {
        auto& capsule = sled.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.6f);
        capsule.SetDirection(2);
        c = &capsule;
    } else {
        auto& box = sled.AddComponent<BoxCollider>();
        box.SetSize({0.8f, 0.3f, 1.6f});
        c = &box;
    }
    c->SetSharedMaterial(ice);
    auto& body = sled.AddComponent<Rigidbody>();
    body.SetMass(60);
    body.SetSleepingAllowed(false);
    // Launched at speed across the grid, diagonally, as a sled meets the hill.
    const Vector3 downhill = glm::normalize(tilt * Vector3(0.5f, 0, 1));
    body.SetVelocity(downhill * 30.0f);
    // A tenth of a second lets the body close the starting gap before its speed is first read.
    Step(5);
    const float v0 = glm::length(body.Velocity());
    Step(50);
    // Fifty frames are one second, so the gain in speed divided by 1.0 is the mean acceleration.
    const float a = (glm::length(body.Velocity()) - v0) / 1.0f;
        // Only the downhill part of gravity along the heading accelerates it.
    const float along = 9.81f * 0.5f * glm::dot(downhill, tilt * Vector3(0, 0, 1));
    // The heading's downhill share is 1 / sqrt(1.25) = 0.894, so the expected rate is 9.81 * 0.5 *
    // 0.894 = 4.39 m/s², with 5 percent or 0.22 to spare.
    EXPECT_NEAR(a, along, 0.05f * along) << GetParam().name;
}

// GoogleTest puts the returned string into the test name, so each name must be unique and hold
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, TerrainSlide, ::testing::Values(SeamCase{"box", false}, SeamCase{"capsule", true}),
                         [](const ::testing::TestParamInfo<SeamCase>& param) { return std::string(param.param.name); });

TEST_F(TerrainTests, AlphamapNormalsAndActiveList) {
    Terrain& terrain = MakeTerrain(33, {32, 10, 32}, {0, 0, 0}, [](float x, float) { return x * 0.25f; });
    auto data = terrain.Data();
    // Two by two texels: layer 0 on the left column, layer 1 on the right.
    ASSERT_TRUE(data->SetAlphamap(2, {1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}));
    // The two columns sit on the edges x = 0 and x = 32, so x = 16 is halfway and blends both
    // layers evenly, while a point on an edge reads one layer in full.
    const auto middle = terrain.SampleAlphamap({16, 0, 8});
    EXPECT_NEAR(middle[0], 0.5f, 1e-5f);
    EXPECT_NEAR(middle[1], 0.5f, 1e-5f);
    EXPECT_NEAR(terrain.SampleAlphamap({0, 0, 30})[0], 1.0f, 1e-5f);
    EXPECT_NEAR(terrain.SampleAlphamap({32, 0, 30})[1], 1.0f, 1e-5f);
    const Vector3 n = terrain.SampleNormal({10, 0, 10});
    // The ground rises 0.25 m per metre of x, which makes the normal (-0.25, 1, 0) before scaling.
    EXPECT_NEAR(glm::dot(n, glm::normalize(Vector3(-0.25f, 1, 0))), 1.0f, 1e-4f);

    // The list is reached without a terrain or runtime, so a count of one also needs every terrain
    // of earlier tests to be gone.
    ASSERT_EQ(Terrain::ActiveTerrains().size(), 1u);
    EXPECT_EQ(Terrain::ActiveTerrains()[0], &terrain);
    terrain.SetEnabled(false);
    EXPECT_TRUE(Terrain::ActiveTerrains().empty());
    terrain.SetEnabled(true);
    EXPECT_EQ(Terrain::ActiveTerrains().size(), 1u);
    EXPECT_TRUE(terrain.DrawsItself());
}

TEST_F(TerrainTests, HeightChangesReachTheColliderAndBadDataIsRefused) {
    Terrain& terrain = MakeTerrain(17, {16, 10, 16}, {0, 0, 0}, [](float, float) { return 2.0f; });
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({8, 50, 8}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
    auto data = terrain.Data();
    LogCapture log;
    EXPECT_FALSE(data->SetHeights(17, std::vector<float>(10, 0.5f)));
    // Four values do fit a resolution of 2, so the NaN is the one reason to refuse them.
    EXPECT_FALSE(data->SetHeights(2, {0, 0, NAN, 0}));
    EXPECT_FALSE(data->SetAlphamap(2, {1, 0, 0}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    ASSERT_TRUE(data->SetHeights(17, std::vector<float>(17 * 17, 0.5f)));
    // The edit is given one frame to reach the collider; 0.5 of the 10 m range then puts the
    // surface at 5 m.
    Step(1);
    ASSERT_TRUE(world.Raycast({8, 50, 8}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);
}

TEST_F(TerrainTests, SceneFilesCarryTerrains) {
    // Must come before the load, because the JSON names its components by type string.
    RegisterTerrainComponents(runtime.Components());
    // nlohmann turns a braced list into an object if all its elements are pairs that start with a
    // string, and into an array otherwise. The extra brace level around the hill therefore makes
    // an array holding one object.
    const nlohmann::json doc = {
        {"objects",
         {{{"name", "hill"},
           {"position", {0, 1, 0}},
           {"components",
            {{{"type", "Terrain"}, {"size", {10, 4, 10}}, {"resolution", 2}, {"heights", {0, 0, 1, 1}}, {"drawsItself", false}},
             {{"type", "TerrainCollider"}}}}}}}};
    Scene* loaded = runtime.Scenes().LoadSceneFromJson("level", doc);
    ASSERT_NE(loaded, nullptr);
    Terrain* terrain = loaded->RootObjects()[0]->GetComponent<Terrain>();
    ASSERT_NE(terrain, nullptr);
    EXPECT_FALSE(terrain->DrawsItself());
    // The first row of heights (z = 0) is 0 and the second (z = 10) is 1, so z = 5 gives half of 4
    // m, without the object's own y.
    EXPECT_NEAR(terrain->SampleHeight({5, 0, 5}), 2.0f, 1e-4f);
    RaycastHit hit;
    // At z = 7.5 the surface is 3 m above the base, and the object's y of 1 brings the hit to 4.
    ASSERT_TRUE(world.Raycast({5, 50, 7.5f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 4.0f, 1e-3f);
}

} // namespace
