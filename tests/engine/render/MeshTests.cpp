/*
 * Builds meshes and a splat texture in memory and checks them by geometry instead of stored
 * results, so nothing is drawn. Primitives, composed models and terrain go through the same
 * triangle test: the cross product of two edges gives the face normal, whose sign shows which way
 * the winding faces. Counts and bounds then pin down sizes, index widths and how parts are merged.
 * The last test follows the live count of materials, which is shared by the whole process and so
 * is compared with its value at the start.
 */
#include "engine/render/ModelComposer.h"
#include "engine/render/Primitives.h"
#include "engine/render/TerrainRenderer.h"

#include <gtest/gtest.h>

#include <functional>

namespace Engine {
namespace {

struct PrimitiveCase {
    const char* name;
    std::function<MeshPtr()> make;
    // A point within the solid. A face is outward when its normal points away from here, which
    // holds for convex shapes such as these.
    Vector3 inside;
    Vector3 halfSize;
};

// Every primitive: valid indices, unit normals, faces wound outward, the expected size.
TEST(Primitives, AreClosedOutwardAndSized) {
    const PrimitiveCase cases[] = {
        {"box", [] { return Primitives::Box({2, 4, 6}); }, {0, 0, 0}, {1, 2, 3}},
        {"sphere", [] { return Primitives::Sphere(1.5f, 16, 8); }, {0, 0, 0}, {1.5f, 1.5f, 1.5f}},
        {"capsule", [] { return Primitives::Capsule(0.5f, 3, 12, 4); }, {0, 0, 0}, {0.5f, 1.5f, 0.5f}},
        {"cylinder", [] { return Primitives::Cylinder(1, 2, 12); }, {0, 0, 0}, {1, 1, 1}},
        {"cone", [] { return Primitives::Cone(1, 2, 12); }, {0, -0.5f, 0}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshPtr m = c.make();
        ASSERT_GT(m->TriangleCount(), 0u);
        ASSERT_EQ(m->normals.size(), m->positions.size());
        for (const auto i : m->indices) ASSERT_LT(i, m->VertexCount());
        // The tolerance leaves room for rounding in normals computed with sines and square roots.
        for (const auto& n : m->normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
        for (std::size_t t = 0; t < m->indices.size(); t += 3) {
            const Vector3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]],
                          d = m->positions[m->indices[t + 2]];
            // Counter-clockwise corners seen from outside give an outward normal. Swapping two
            // corners flips its sign and fails the check below. A triangle with no area gives zero
            // and fails as well.
            const Vector3 n = glm::cross(b - a, d - a);
            EXPECT_GT(glm::dot(n, (a + b + d) / 3.0f - c.inside), 0.0f) << "triangle " << t / 3;
            // Vertex normals agree with the face they belong to.
            EXPECT_GT(glm::dot(m->normals[m->indices[t]], n), -1e-6f);
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(m->GetBounds().max[axis], c.halfSize[axis], 1e-3f);
            EXPECT_NEAR(m->GetBounds().min[axis], -c.halfSize[axis], 1e-3f);
        }
    }
    const MeshPtr plane = Primitives::Plane(4, 2, 3);
    // Three segments a side make 3 × 3 squares of two triangles each, 18 in all.
    EXPECT_EQ(plane->TriangleCount(), 18u);
    for (const auto& n : plane->normals) EXPECT_EQ(n, Vector3(0, 1, 0));
}

TEST(Mesh, PicksIndexWidthByVertexCount) {
    Mesh small;
    // With 65535 vertices the highest index is 65534. One vertex more would need index 65535, the
    // largest 16-bit value, and there the wide format is already expected.
    small.positions.resize(65535);
    EXPECT_EQ(small.GetIndexFormat(), IndexFormat::UInt16);
    small.SetIndexFormat(IndexFormat::UInt32);
    EXPECT_EQ(small.GetIndexFormat(), IndexFormat::UInt32);
    Mesh large;
    large.positions.resize(65536);
    EXPECT_EQ(large.GetIndexFormat(), IndexFormat::UInt32);
}

TEST(ModelComposer, MergesPartsWithPosesColoursAndParents) {
    ModelComposer model;
    const int body = model.Add("Body", Primitives::Box(), {0, 1, 0}, {1, 0, 0, 1}, Vector3(2));
    model.Add("Head", Primitives::Box(), {0, 1, 0}, {0, 0, 1, 1}, Vector3(0.5f), Quaternion(1, 0, 0, 0), body);
    // A mirrored part must still face outward.
    model.Add("Mirror", Primitives::Box(), {5, 0, 0}, {0, 1, 0, 1}, Vector3(-1, 1, 1));
    const MeshPtr mesh = model.BuildMesh();
    // Three boxes of 24 vertices: each face has its own four corners, so that normals stay flat.
    ASSERT_EQ(mesh->VertexCount(), 72u);
    // The head hangs from the scaled body: 1 + 2 × 1 up, half a metre wide in the body's scale.
    EXPECT_NEAR(mesh->GetBounds().max.y, 3.5f, 1e-4f);
    EXPECT_EQ(mesh->colors[0], Color(1, 0, 0, 1));
    EXPECT_EQ(mesh->colors[24], Color(0, 0, 1, 1));
    // A box has 36 indices, so the third part, the mirrored one, starts at index 72. A negative
    // scale reverses the winding unless the indices are turned round too.
    for (std::size_t t = 2 * 36; t < mesh->indices.size(); t += 3) {
        const Vector3 a = mesh->positions[mesh->indices[t]], b = mesh->positions[mesh->indices[t + 1]],
                      c = mesh->positions[mesh->indices[t + 2]];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - Vector3(5, 0, 0)), 0.0f);
    }
    // Three parts were added, so 9 names no parent.
    EXPECT_THROW(model.Add("Orphan", Primitives::Box(), {}, {}, Vector3(1), Quaternion(1, 0, 0, 0), 9), std::invalid_argument);
}

TEST(TerrainMesh, FollowsHeightsAndSurvivesShortData) {
    TerrainMeshData data;
    data.resolution = 3;
    data.size = {20, 10, 40};
    data.heights = {0, 0, 0, 0, 1, 0, 0, 0, 0.5f};
    const MeshPtr mesh = BuildTerrainMesh(data);
    ASSERT_EQ(mesh->VertexCount(), 9u);
    EXPECT_EQ(mesh->TriangleCount(), 8u);
    // Index 4 is the middle of the 3 × 3 grid: half of 20 across, height 1 × 10, half of 40 deep.
    // Index 8 is the far corner, with height 0.5 × 10 = 5.
    EXPECT_EQ(mesh->positions[4], Vector3(10, 10, 20));
    EXPECT_EQ(mesh->positions[8], Vector3(20, 5, 40));
    // Faces point up.
    for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
        const Vector3 a = mesh->positions[mesh->indices[t]], b = mesh->positions[mesh->indices[t + 1]],
                      c = mesh->positions[mesh->indices[t + 2]];
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
    }
    // Four heights cannot fill a 3 × 3 grid, and the result is an empty mesh, not a null pointer.
    data.heights.resize(4);
    EXPECT_EQ(BuildTerrainMesh(data)->VertexCount(), 0u);
    // A short alphamap falls back to the first layer.
    data.alphamapResolution = 4;
    const TexturePtr splat = BuildSplatTexture(data);
    EXPECT_EQ(splat->GetPixel(0, 0), Color(1, 0, 0, 0));
}

} // namespace
} // namespace Engine

TEST(Material, LiveCountFollowsEveryMaterialMadeCopiedAndDropped) {
    const int before = Engine::Material::LiveCount();
    {
        auto a = std::make_shared<Engine::Material>(Engine::ShaderKind::Unlit);
        auto b = a->Copy();
        Engine::Material c = *a;
        Engine::Material d = std::move(c);
        // The moved-from c still counts, because it lives until the scope ends.
        EXPECT_EQ(Engine::Material::LiveCount(), before + 4);
        d = *b; // assignment makes no new material
        EXPECT_EQ(Engine::Material::LiveCount(), before + 4);
    }
    EXPECT_EQ(Engine::Material::LiveCount(), before);
}
