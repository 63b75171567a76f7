/*
 * Checks rays, sweeps and overlaps, either against answers known from the layout or against a
 * second way of getting the same result. SetUp places three spheres of radius 0.5 on the x axis: a
 * solid on layer 3 at x = 5, a trigger on layer 4 at 10 and a solid on layer 0 at 15. They are
 * there in each test, so scenes with other objects stay clear of them or select by layer. Many
 * queries are asked without a step first, so the world has to take in new colliders by itself.
 */
#include "PhysicsFixture.h"

#include "engine/physics/CollisionMesh.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/HeightfieldCollider.h"
#include "engine/physics/MeshCollider.h"

#include <array>
#include <cmath>

using namespace Engine;

namespace {

class QueryTests : public PhysicsFixture {
protected:
    void SetUp() override {
        Sphere("solid3", {5, 0, 0}, 0.5f, 3);
        Sphere("trigger4", {10, 0, 0}, 0.5f, 4, true);
        Sphere("solid0", {15, 0, 0}, 0.5f, 0);
    }
    // A hit without a collider is a miss and reads "none", which lets misses be compared like
    // names.
    static std::string NameOf(const RaycastHit& hit) {
        return hit.collider ? hit.collider->GetGameObject().Name() : std::string("none");
    }
};

// One row of the table below. The first hit is the same for the ray and the sweep, and overlaps is
// the count around x = 10. The global setting should matter only with UseGlobal; some rows set it
// against an explicit choice to show that it is then ignored.
struct QueryCase {
    std::uint32_t mask;
    QueryTriggerInteraction triggers;
    bool globalHitsTriggers;
    const char* firstHit;
    int overlaps;
};

TEST_F(QueryTests, MasksAndTriggerInteraction) {
    using Q = QueryTriggerInteraction;
    // In the fourth row the mask leaves out solid3 and Ignore leaves out trigger4, so solid0 is
    // the first hit and the only overlap. The same mask with Collide stops at trigger4 and finds
    // two.
    const QueryCase cases[] = {
        {Layers::Everything, Q::Collide, true, "solid3", 3},   {Layers::Everything, Q::Ignore, true, "solid3", 2},
        {~Layers::Mask(3), Q::Collide, false, "trigger4", 2},  {~Layers::Mask(3), Q::Ignore, true, "solid0", 1},
        {~Layers::Mask(3), Q::UseGlobal, true, "trigger4", 2}, {~Layers::Mask(3), Q::UseGlobal, false, "solid0", 1},
        {Layers::Mask(4), Q::Ignore, true, "none", 0},         {Layers::Mask(7), Q::Collide, true, "none", 0},
    };
    for (const QueryCase& c : cases) {
        world.SetQueriesHitTriggers(c.globalHitsTriggers);
        SCOPED_TRACE(testing::Message() << "mask " << std::hex << c.mask << " triggers " << int(c.triggers) << " global "
                                        << c.globalHitsTriggers);
        RaycastHit hit;
        const bool rayHit = world.Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, c.mask, c.triggers);
        EXPECT_EQ(rayHit ? NameOf(hit) : "none", c.firstHit);
        // Off the ray's line by 0.6: only a sweep of radius 0.3 reaches the spheres.
        RaycastHit swept;
        const bool sweepHit = world.SphereCast({0, 0.6f, 0}, 0.3f, {1, 0, 0}, swept, 100, c.mask, c.triggers);
        EXPECT_EQ(sweepHit ? NameOf(swept) : "none", c.firstHit);
        // The overlap sphere spans x from 4.8 to 15.2. The outer spheres reach in to 5.5 and 14.5,
        // so all three are within it and only the mask and the trigger choice lower the count.
        std::array<Collider*, 8> found{};
        EXPECT_EQ(world.OverlapSphere({10, 0, 0}, 5.2f, found, c.mask, c.triggers), c.overlaps);
    }
    RaycastHit miss;
    // The same line without a radius passes 0.1 above the spheres.
    EXPECT_FALSE(world.Raycast({0, 0.6f, 0}, {1, 0, 0}, miss, 100, Layers::Everything));
}

TEST_F(QueryTests, RaycastAllSortsAndKeepsTheNearestThatFit) {
    std::array<RaycastHit, 8> hits;
    // The direction has length 2, yet the distances come out in world units: the first sphere's
    // near side is at 5 - 0.5 = 4.5.
    ASSERT_EQ(world.RaycastAll({0, 0, 0}, {2, 0, 0}, hits, 100, Layers::Everything, QueryTriggerInteraction::Collide), 3);
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[1].distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hits[2].distance, 14.5f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, 4.5f, 1e-3f);

    std::array<RaycastHit, 2> two;
    // Seen from x = 20 the three lie at 4.5, 9.5 and 14.5. With room for two, the farthest one,
    // solid3, is dropped.
    ASSERT_EQ(world.RaycastAll({20, 0, 0}, {-1, 0, 0}, two, 100, Layers::Everything, QueryTriggerInteraction::Collide), 2);
    EXPECT_EQ(NameOf(two[0]), "solid0");
    EXPECT_EQ(NameOf(two[1]), "trigger4");
    // The nearest surface is 4.5 away, beyond the length of 3.
    EXPECT_EQ(world.RaycastAll({0, 0, 0}, {1, 0, 0}, two, 3.0f), 0); // too short
}

TEST_F(QueryTests, BatchesAnswerEachRayInItsSlot) {
    const RaycastCommand commands[] = {
        {{5, 10, 0}, {0, -1, 0}, 100, Layers::Everything},
        {{7, 10, 0}, {0, -1, 0}, 100, Layers::Everything},
        {{10, 10, 0}, {0, -1, 0}, 100, Layers::Everything, QueryTriggerInteraction::Ignore},
        {{15, 10, 0}, {0, -1, 0}, 100, Layers::Mask(0)},
    };
    std::array<RaycastHit, 4> hits;
    // The result counts the hits and not the rays. The second ray falls between two spheres and
    // the third meets only a trigger it ignores; their slots are kept, as misses, so the later
    // answers do not move up.
    EXPECT_EQ(world.RaycastBatch(commands, hits), 2);
    EXPECT_EQ(NameOf(hits[0]), "solid3");
    EXPECT_EQ(NameOf(hits[1]), "none");
    EXPECT_EQ(NameOf(hits[2]), "none");
    EXPECT_EQ(NameOf(hits[3]), "solid0");
    EXPECT_NEAR(hits[3].point.y, 0.5f, 1e-3f);
}

TEST_F(QueryTests, WorkerBatchesAgreeWithTheWorldsOwnRays) {
    Box("slab", {0, -1, 0}, {30, 1, 30}, glm::angleAxis(0.3f, Vector3(0, 0, 1)), 2);
    JobSystem jobs(4);
    std::vector<RaycastCommand> commands;
    for (int i = 0; i < 500; ++i) {
        // A grid of 25 by 20 rays, with x from -12 to 12 and z from -10 to 9.
        const float x = static_cast<float>(i % 25) - 12, z = static_cast<float>(i / 25) - 10;
        const std::uint32_t mask = i % 3 == 0 ? Layers::Mask(2) : Layers::Everything;
        const auto triggers = i % 2 ? QueryTriggerInteraction::Ignore : QueryTriggerInteraction::Collide;
        // Each fiftieth ray has no direction and so is a bad query, which the workers must treat
        // as the world does. The others lean by up to 0.06, so not all are parallel.
        commands.push_back({{x, 10, z}, i % 50 == 0 ? Vector3(0, 0, 0) : Vector3(0.01f * (i % 7), -1, 0), 100, mask, triggers});
    }
    std::vector<RaycastHit> expected(commands.size()), hits(commands.size());
    world.RaycastBatch(commands, expected);
    // The jobs write into hits, so it must not be read before Complete returns, and both vectors
    // must live until then.
    world.ScheduleRaycastBatch(jobs, commands, hits, 32).Complete();
    int hitCount = 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        ASSERT_EQ(hits[i].collider, expected[i].collider) << i;
        // Both agree on the miss, and a miss has no point or normal to compare.
        if (!hits[i].collider) continue;
        ++hitCount;
        EXPECT_NEAR(glm::distance(hits[i].point, expected[i].point), 0, 1e-4f) << i;
        EXPECT_NEAR(glm::dot(hits[i].normal, expected[i].normal), 1, 1e-4f) << i;
    }
    // Keeps the test from passing on misses alone.
    EXPECT_GT(hitCount, 300);
}

TEST_F(QueryTests, LayerChangesAreNoticed) {
    Box("ground", {0, -20, 0}, {10, 1, 10});
    GameObject& box = Box("box", {0, -18, 0}, {1, 1, 1});
    Body(box);
    Step(50);
    // The ground's top is at -19.5 and the box is half a unit from centre to underside, so it
    // rests at -19.
    EXPECT_NEAR(box.GetTransform().Position().y, -19.0f, 0.05f);
    // The box already rests on the ground when its layer changes, so the existing contact has to
    // be let go and not just new ones prevented.
    world.SetLayerCollision(0, 9, false);
    box.SetLayer(9);
    // 0.6 s of free fall is about 1.8 units, which takes the box from -19 to below -20.
    Step(30);
    EXPECT_LT(box.GetTransform().Position().y, -20.0f);
}

TEST_F(QueryTests, QueriesBetweenStepsSeeEachMoveAndLayerChange) {
    // Queries in a row with nothing moved between them skip the look at the colliders; a move
    // of the collider, of its parent or a new layer in between must still be seen by the next.
    GameObject& holder = scene.CreateObject("holder");
    GameObject& post = Box("post", {0, 0, 30}, {1, 4, 1});
    post.SetParent(&holder, true);
    Step();
    // The ray starts at z = 25 and may go 10, which reaches the post's face at 29.5. The post is
    // one unit wide, so x = 0 and x = 3 can never both meet it.
    auto hitAt = [&](float x, std::uint32_t mask = Layers::Everything) {
        RaycastHit hit;
        return world.Raycast({x, 0, 25}, {0, 0, 1}, hit, 10, mask) && hit.collider->GetGameObject().Name() == "post";
    };
    EXPECT_TRUE(hitAt(0));
    EXPECT_TRUE(hitAt(0));
    post.GetTransform().SetPosition({3, 0, 30});
    EXPECT_FALSE(hitAt(0));
    EXPECT_TRUE(hitAt(3));
    // The post keeps its local offset of 3, so moving the holder to -3 brings it back to x = 0
    // without touching the post's own transform.
    holder.GetTransform().SetPosition({-3, 0, 0});
    EXPECT_TRUE(hitAt(0));
    EXPECT_FALSE(hitAt(3));
    post.SetLayer(7);
    EXPECT_FALSE(hitAt(0, Layers::Mask(0)));
    EXPECT_TRUE(hitAt(0, Layers::Mask(7)));
}

// A heightfield answers sweeps and overlaps as a mesh of the same triangles does: the queries
// leave out triangles they cannot reach, and none they can.
TEST_F(QueryTests, HeightfieldQueriesAgreeWithAMeshOfItsTriangles) {
    // 17 points make 16 cells on each side; over a size of 32 each cell is 2 units wide.
    constexpr int Resolution = 17;
    const Vector3 size{32, 4, 32};
    auto heights = std::make_shared<std::vector<float>>();
    for (int z = 0; z < Resolution; ++z)
        for (int x = 0; x < Resolution; ++x)
            heights->push_back(0.5f + 0.4f * std::sin(float(x) * 0.9f) * std::cos(float(z) * 0.7f));
    GameObject& field = scene.CreateObject("field");
    field.SetLayer(5);
    field.AddComponent<HeightfieldCollider>().SetHeights(heights, Resolution, size);
    // The same grid as triangles, split along the same diagonals.
    auto mesh = std::make_shared<CollisionMesh>();
    const float cell = size.x / float(Resolution - 1);
    for (int z = 0; z < Resolution; ++z)
        for (int x = 0; x < Resolution; ++x)
            mesh->vertices.push_back({float(x) * cell, (*heights)[std::size_t(z * Resolution + x)] * size.y, float(z) * cell});
    for (std::uint32_t z = 0; z + 1 < Resolution; ++z)
        for (std::uint32_t x = 0; x + 1 < Resolution; ++x) {
            // Each cell becomes two triangles: for i = 0 they are 0, 1, 17 and 1, 18, 17, sharing
            // the diagonal from 1 to 17. Another diagonal would give a different surface wherever
            // the four corners are not in one plane.
            const std::uint32_t i = z * Resolution + x;
            mesh->indices.insert(mesh->indices.end(), {i, i + 1, i + Resolution, i + 1, i + Resolution + 1, i + Resolution});
        }
    GameObject& copy = scene.CreateObject("mesh");
    copy.SetLayer(6);
    copy.AddComponent<MeshCollider>().SetMesh(mesh);
    // The two shapes lie in the same place on different layers, so the mask decides which one is
    // asked.
    const std::uint32_t onField = Layers::Mask(5), onMesh = Layers::Mask(6);
    const auto ground = [&](float x, float z) { return Geometry::HeightfieldHeight(*heights, Resolution, size, x, z); };

    struct Sweep {
        Vector3 from, direction;
        float radius, length;
    };
    const Sweep sweeps[] = {
        {{3.1f, 6, 4.7f}, {0, -1, 0}, 0.1f, 8},     // straight down inside a cell
        {{4, 6, 6}, {0, -1, 0}, 0.3f, 8},           // down onto a grid point
        {{1, 4, 1}, {1, -0.4f, 0.8f}, 0.2f, 30},    // slanting across many cells
        {{30, 3.5f, 2}, {-1, -0.05f, 0.3f}, 0.5f, 30}, // grazing the bumps
        {{16, 6, 16}, {0, 1, 0}, 0.2f, 5},          // away from the ground
    };
    for (const Sweep& s : sweeps) {
        SCOPED_TRACE(testing::Message() << "from " << s.from.x << "," << s.from.y << "," << s.from.z);
        RaycastHit a, b;
        const bool hitField = world.SphereCast(s.from, s.radius, s.direction, a, s.length, onField);
        // Both must agree on hit or miss before the distances mean anything.
        ASSERT_EQ(hitField, world.SphereCast(s.from, s.radius, s.direction, b, s.length, onMesh));
        if (!hitField) continue;
        EXPECT_NEAR(a.distance, b.distance, 1e-3f);
        EXPECT_NEAR(glm::distance(a.point, b.point), 0, 1e-3f);
    }
    // Spheres well into the ground and well above it, each side of the grid's diagonals.
    for (int i = 0; i < 40; ++i) {
        const float x = 1.3f + float(i % 8) * 3.7f, z = 0.9f + float(i / 8) * 6.1f;
        // The radius is 0.35, so the odd spheres, 0.25 above the ground, dip into it. The even
        // ones, at 0.45, stay clear of it, slopes included.
        const float y = ground(x, z) + (i % 2 ? 0.25f : 0.45f);
        SCOPED_TRACE(testing::Message() << "sphere at " << x << "," << y << "," << z);
        std::array<Collider*, 2> both{};
        // Both layers are asked at once, so a sphere in the ground counts two colliders and the
        // others none.
        const int count = world.OverlapSphere({x, y, z}, 0.35f, both, onField | onMesh);
        EXPECT_EQ(count, i % 2 ? 2 : 0);
        std::array<Collider*, 1> one{};
        // With a single slot the count is limited to what was stored: 1 where two colliders
        // overlap.
        EXPECT_EQ(world.OverlapSphere({x, y, z}, 0.35f, one, onField | onMesh), i % 2 ? 1 : 0);
    }
}

// Bad input is answered as a miss or a count of zero. Covered are a NaN origin, a direction
// without length, a negative or NaN radius, and a result span with no room.
TEST_F(QueryTests, BadQueriesFindNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RaycastHit hit;
    std::array<Collider*, 4> found{};
    EXPECT_FALSE(world.Raycast({nan, 0, 0}, {1, 0, 0}, hit));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(world.SphereCast({0, 0, 0}, -1, {1, 0, 0}, hit));
    EXPECT_EQ(world.OverlapSphere({10, 0, 0}, nan, found), 0);
    EXPECT_EQ(world.OverlapSphere({10, 0, 0}, 1, std::span<Collider*>()), 0);
}

TEST_F(QueryTests, BodiesAreHitThroughTheirCompoundChildren) {
    GameObject& sled = Box("sled", {0, 0, 30}, {1, 1, 1}, {1, 0, 0, 0}, 6);
    Rigidbody& body = Body(sled);
    body.SetUseGravity(false);
    GameObject& nose = sled.CreateChild("nose");
    nose.SetLayer(8);
    // Local z = 2 on a sled at 30 puts the nose at 32, between the sled and the ray's start at 40,
    // so it is met first.
    nose.GetTransform().SetLocalPosition({0, 0, 2});
    nose.AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 40}, {0, 0, -1}, hit, 100, Layers::Everything));
    EXPECT_EQ(NameOf(hit), "nose");
    // The nose has no body of its own, so the hit names its collider but the sled's body.
    EXPECT_EQ(hit.rigidbody, &body);
    // The mask is applied to each collider and not to the body as a whole: the nose on layer 8 is
    // passed over and the sled behind it is found.
    ASSERT_TRUE(world.Raycast({0, 0, 40}, {0, 0, -1}, hit, 100, Layers::Mask(6)));
    EXPECT_EQ(NameOf(hit), "sled");
}

} // namespace
