/*
 * Checks the grass builders and the distance-based detail components through counts and boundary
 * values, without rendering a picture. Mesh and placement builders run on small inputs, such as
 * the 2 by 2 terrains from Terrain(), and their output is counted. Components are put on objects
 * of a Testing::WorldRuntime, and the grass ones are then disabled to see that surface, material
 * or children return to what they were. The detail tests call PreRender, Step or Face by hand, so
 * camera and time step are known. Where enabling already needs a field or an injected manager, the
 * object stays inactive until that is set.
 */
#include "game/world/WorldTestSupport.h"
#include "game/world/grass/DistanceBasedDetail.h"
#include "game/world/grass/GrassRenderers.h"
#include "game/world/grass/GrassRendering.h"

#include "engine/jobs/JobSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/terrain/TerrainData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Frostmere {
namespace {

// A flat terrain (or one tilted along x by rise metres) with layer 1 painted at one weight.
std::shared_ptr<Engine::TerrainData> Terrain(float size, float layerWeight, float rise = 0) {
    auto data = std::make_shared<Engine::TerrainData>();
    data->SetSize({size, 400, size});
    // Heights are fractions of the 400 m vertical size, so rise / 400 comes back as rise metres.
    // Samples run along x first, which makes the second of each pair the raised edge: a rise of
    // 40.8 over 40 m is a slope of 1.02.
    data->SetHeights(2, {0, rise / 400, 0, rise / 400});
    std::vector<float> alpha;
    // Four samples with four layer weights each, 16 floats in all. Layer 0 takes what layer 1
    // leaves, so the weights sum to 1: 0.6 gives {0.4, 0.6, 0, 0}.
    for (int i = 0; i < 4; ++i) alpha.insert(alpha.end(), {1 - layerWeight, layerWeight, 0, 0});
    data->SetAlphamap(2, alpha);
    return data;
}

TEST(GrassBlades, TheBladeMeshTapersToATipAndNeverDividesByZero) {
    // The counts follow 2n + 1 vertices and 6(n - 1) + 3 indices: 3 segments give 7 and 15, 6 give
    // 13 and 33. Fewer than 2 segments, zero and negatives included, must give the same mesh as 2,
    // with 5 and 9.
    const struct {
        int segments, vertices, indices;
    } cases[] = {{3, 7, 15}, {2, 5, 9}, {1, 5, 9}, {0, 5, 9}, {-4, 5, 9}, {6, 13, 33}};
    for (const auto& c : cases) {
        auto mesh = GrassBladeRenderer::BuildBladeMesh(c.segments);
        ASSERT_EQ(static_cast<int>(mesh->VertexCount()), c.vertices) << c.segments;
        ASSERT_EQ(static_cast<int>(mesh->indices.size()), c.indices) << c.segments;
        // A taper computed with a zero divisor would show up here as an infinite or NaN position,
        // which the counts alone would not reveal.
        for (const auto& p : mesh->positions) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.segments;
        for (auto i : mesh->indices) ASSERT_LT(i, mesh->VertexCount());
        // The tip is the last vertex and sits at height 1, so the mesh has unit height whatever
        // the segment count.
        EXPECT_FLOAT_EQ(mesh->positions.back().y, 1);
    }
}

TEST(GrassBlades, PlacementFollowsSlopeAndThePaintedLayer) {
    GrassBladeRenderer blades;  // default settings
    // Half-metre spacing on 40 m gives 80 blades a side, 6400 in all. Paint changes the size of
    // the blades but not their number; only slope removes them. A rise of 40.8 gives a normal y of
    // 1 / sqrt(1 + 1.02²), about 0.7001, just over the limit, while 60 gives about 0.555 and an
    // empty buffer.
    const struct {
        float weight, rise;
        std::size_t count;
        float baseHeight, width;
    } cases[] = {
        {0, 0, 80 * 80, 0.3f, 0.05f},      // 40 m square, 0.5 m spacing
        {0.2f, 0, 80 * 80, 0.3f, 0.05f},   // at the fade start: full size
        {0.6f, 0, 80 * 80, 0.15f, 0.04f},  // at the fade end: layer-2 size
        {1.0f, 0, 80 * 80, 0.15f, 0.04f},
        {0, 40.8f, 80 * 80, 0.3f, 0.05f},  // slope 1.02: normal y 0.7, just kept
        {0, 60, 0, 0, 0},                  // steeper than acos(0.7): bare
    };
    for (const auto& c : cases) {
        // Seeded afresh for each case, so that the cases do not depend on how many numbers earlier
        // ones drew.
        Engine::Random random(5);
        const auto data = Terrain(40, c.weight, c.rise);
        const auto out = blades.BuildGrassBuffer(*data, {0, 0, 0}, random);
        ASSERT_EQ(out.size(), c.count) << c.weight << " " << c.rise;
        for (const auto& b : out) {
            ASSERT_NEAR(b.width, c.width, 1e-4f);
            // Height varies by up to a fifth either way around the base: 0.3 may come out between
            // 0.24 and 0.36. Width has no such spread and must match the table.
            ASSERT_GE(b.height, c.baseHeight * 0.8f - 1e-4f);
            ASSERT_LE(b.height, c.baseHeight * 1.2f + 1e-4f);
            ASSERT_GE(b.facing, 0);
            // Facing is an angle in radians over one full turn; the bound is 2π rounded up
            // slightly.
            ASSERT_LE(b.facing, 6.2832f);
            // Strictly below 40: the far edge belongs to no blade, as 80 steps of 0.5 m starting
            // at the near edge would otherwise need an 81st.
            ASSERT_LT(b.position.x, 40);
        }
    }
}

TEST(GrassShells, GridSizesAndIndexWidth) {
    // A grid of r by r vertices has (r - 1)² cells with 6 indices each: 96 gives 9216 vertices and
    // 95 × 95 × 6 = 54150 indices. The format depends on the vertex count, not the index count:
    // 255 has far more than 65535 indices and still uses 16 bits, while 256, with 65536 vertices,
    // must use 32.
    const struct {
        int resolution;
        std::size_t vertices, indices;
        Engine::IndexFormat format;
    } cases[] = {{96, 9216, 54150, Engine::IndexFormat::UInt16},
                 {255, 65025, 254u * 254u * 6u, Engine::IndexFormat::UInt16},
                 {256, 65536, 255u * 255u * 6u, Engine::IndexFormat::UInt32}};
    const auto data = Terrain(50, 0);
    for (const auto& c : cases) {
        auto mesh = GrassShellsRenderer::BuildGridMesh(*data, {0, 0, 0}, c.resolution);
        EXPECT_EQ(mesh->VertexCount(), c.vertices);
        EXPECT_EQ(mesh->indices.size(), c.indices);
        EXPECT_EQ(mesh->GetIndexFormat(), c.format) << c.resolution;
    }
}

class GrassObjects : public ::testing::Test {
protected:
    // Makes an object with both terrain data and a visible surface, the surface switched on or off
    // as asked. The surface gets its own tiny mesh data, separate from the half-painted data on
    // the Terrain component.
    Engine::GameObject& TerrainObject(bool surfaceOn) {
        auto& object = _world.scene.CreateObject("Terrain");
        object.AddComponent<Engine::Terrain>().SetTerrainData(Terrain(20, 0.5f));
        Engine::TerrainMeshData mesh;
        mesh.resolution = 2;
        mesh.heights = {0, 0, 0, 0};
        mesh.alphamapResolution = 1;
        mesh.alphamap = {1, 0, 0, 0};
        auto& surface = object.AddComponent<Engine::TerrainRenderer>();
        surface.SetData(mesh);
        surface.SetEnabled(surfaceOn);
        return object;
    }
    Testing::WorldRuntime _world;
};

TEST_F(GrassObjects, ShellsHideTheTerrainSurfaceAndGiveBackWhatItWas) {
    // Both starting states matter: giving back must mean restoring the remembered state, and a
    // renderer that simply switched the surface on would pass with true and fail with false.
    for (bool before : {true, false}) {
        auto& object = TerrainObject(before);
        auto& shells = object.AddComponent<GrassShellsRenderer>();
        shells._grassMaterial = GrassRendering::MakeMaterial({0, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 1});
        shells.BuildAll();
        _world.Frames(1);
        auto* surface = object.GetComponent<Engine::TerrainRenderer>();
        EXPECT_FALSE(surface->Enabled());
        ASSERT_TRUE(shells.GridMesh());
        EXPECT_EQ(shells.GridMesh()->VertexCount(), 96u * 96u);
        shells.SetEnabled(false);
        EXPECT_EQ(surface->Enabled(), before);
        // The old terrain is destroyed and a frame run before the next pass builds another under
        // the same name.
        Engine::Destroy(object);
        _world.Frames(1);
    }
}

// Whatever draws with the blade material finds a buffer under its name from the moment the
// renderer is enabled, even in a run that builds no blades.
TEST_F(GrassObjects, TheBladeMaterialCarriesAPlaceholderBladeOnceEnabled) {
    auto& object = TerrainObject(true);
    // Inactive while the material is assigned, so the enable that follows already has a material
    // to put the buffer on.
    object.SetActive(false);
    auto& blades = object.AddComponent<GrassBladeRenderer>();
    blades._grassMaterial = GrassRendering::MakeMaterial({0, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 1});
    EXPECT_FALSE(blades._grassMaterial->GetBuffer(GrassBladeRenderer::GrassDataBufferName));
    object.SetActive(true);
    auto placeholder = blades._grassMaterial->GetBuffer(GrassBladeRenderer::GrassDataBufferName);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->Count(), 1u);
    // One all-zero record of 9 floats: a blade with no size, which keeps the binding valid without
    // describing a real blade.
    EXPECT_EQ(placeholder->FloatsPerRecord(), 9);
    for (float v : placeholder->Records()) EXPECT_EQ(v, 0.0f);
    blades.SetEnabled(false);
    blades.SetEnabled(true);
    EXPECT_EQ(blades._grassMaterial->GetBuffer(GrassBladeRenderer::GrassDataBufferName), placeholder) << "one placeholder, kept";
}

TEST_F(GrassObjects, FurRebuildsItsShellsAndClearsLeftovers) {
    auto& object = _world.scene.CreateObject("Fur");
    object.AddComponent<Engine::MeshRenderer>(GrassBladeRenderer::BuildBladeMesh(2), std::make_shared<Engine::Material>());
    // A leftover shell from an earlier build, with a number beyond the new count of 4, so
    // overwriting Shell_0 to Shell_3 would not remove it. Antenna is an ordinary child and must
    // survive.
    object.CreateChild("Shell_99");
    object.CreateChild("Antenna");
    auto& fur = object.AddComponent<GrassFurRenderer>();
    fur._shellCount = 4;
    fur._grassMaterial = GrassRendering::MakeMaterial({0, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 1});
    fur.Rebuild();
    // The children are listed only after a frame, so removals that wait for the end of a frame are
    // done by then.
    _world.Frames(1);
    ASSERT_EQ(fur.Shells().size(), 4u);
    std::vector<std::string> names;
    for (const auto& c : object.Children()) names.push_back(c->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Antenna", "Shell_0", "Shell_1", "Shell_2", "Shell_3"}));
    auto* third = fur.Shells()[2]->GetComponent<Engine::MeshRenderer>();
    // Index counts from 0, so the third shell carries 2 of 4. The index must differ from shell to
    // shell, which means a shell cannot share one set of material values with its neighbours.
    EXPECT_FLOAT_EQ(third->SharedMaterial()->Values().GetFloat("_ShellIndex"), 2);
    EXPECT_FLOAT_EQ(third->SharedMaterial()->Values().GetFloat("_ShellCount"), 4);
    fur.SetEnabled(false);
    _world.Frames(1);
    // Only Antenna is left: disabling takes away the shells it made and nothing else.
    EXPECT_EQ(object.Children().size(), 1u);
}

TEST_F(GrassObjects, TheSplatBinderGivesTheTerrainItsOwnMaterialBack) {
    auto& object = TerrainObject(true);
    auto* surface = object.GetComponent<Engine::TerrainRenderer>();
    const Engine::MaterialPtr original = surface->GetMaterial();
    auto& binder = object.AddComponent<GrassTerrainSplatmapBinder>();
    binder._sourceMaterial = std::make_shared<Engine::Material>(Engine::ShaderKind::Unlit);
    binder._sourceMaterial->SetColor({0.2f, 0.4f, 0.1f, 1});
    binder.Rebind();
    ASSERT_TRUE(binder.Instance());
    EXPECT_EQ(surface->GetMaterial(), binder.Instance());
    // The bound instance mixes two sources: the layer control texture comes from the terrain's
    // former material, the colour from the source material.
    EXPECT_EQ(binder.Instance()->Values().GetTexture("_LayerControl"), original->Values().GetTexture("_LayerControl"));
    EXPECT_EQ(binder.Instance()->GetColor().g, 0.4f);
    binder.Rebind();  // a second bind keeps the original to go back to
    binder.SetEnabled(false);
    EXPECT_EQ(surface->GetMaterial(), original);
    EXPECT_FALSE(binder.Instance());
}

// ---- distance-based detail -------------------------------------------------------------------

TEST(DistanceBasedDetail, TheLevelIsChosenByDistanceWithoutHysteresis) {
    DistanceBasedLOD lod;
    // Each number is the distance where a level starts. The chosen level is the last one whose
    // start has been reached: 49.99 is still level 0, 50 is level 1. Below the first start, and
    // with an empty list, the answer is 0.
    lod._lods = {{nullptr, 10}, {nullptr, 50}, {nullptr, 140}};
    const struct {
        float distance;
        int level;
    } cases[] = {{0, 0}, {9.99f, 0}, {10, 0}, {49.99f, 0}, {50, 1}, {139.9f, 1}, {140, 2}, {1e6f, 2}};
    for (const auto& c : cases) EXPECT_EQ(lod.GetLODIndex(c.distance), c.level) << c.distance;
    DistanceBasedLOD empty;
    EXPECT_EQ(empty.GetLODIndex(30), 0);
}

TEST(DistanceBasedDetail, BillboardsFaceTheCameraWithin100MetresAndScaleNeverShrinks) {
    Testing::WorldRuntime world;
    auto& camera = world.scene.CreateObject("Camera");
    camera.GetTransform().SetPosition({0, 0, 0});
    auto& card = world.scene.CreateObject("Card");
    for (float z : {50.0f, 100.0f}) {
        card.GetTransform().SetPosition({0, 0, z});
        // Turned a quarter away first, so that a call that did nothing would give a dot product
        // near 0 and fail.
        card.GetTransform().SetRotation(Engine::Math::EulerDegrees({0, 90, 0}));
        // Without the flag the card's forward axis points away from the camera; with it, towards
        // the camera. The limit includes 100 itself, while 100.5 returns false and leaves the
        // rotation untouched.
        EXPECT_TRUE(Billboard::Face(card.GetTransform(), camera.GetTransform(), false));
        EXPECT_NEAR(glm::dot(card.GetTransform().Forward(), Engine::Vector3(0, 0, 1)), 1, 1e-4f);
        EXPECT_TRUE(Billboard::Face(card.GetTransform(), camera.GetTransform(), true));
        EXPECT_NEAR(glm::dot(card.GetTransform().Forward(), Engine::Vector3(0, 0, -1)), 1, 1e-4f);
    }
    card.GetTransform().SetPosition({0, 0, 100.5f});
    const auto kept = card.GetTransform().Rotation();
    EXPECT_FALSE(Billboard::Face(card.GetTransform(), camera.GetTransform(), false));
    EXPECT_EQ(card.GetTransform().Rotation(), kept);

    EXPECT_FLOAT_EQ(DistanceBasedScale::ScaleAt(0, 2, 1), 2);
    EXPECT_FLOAT_EQ(DistanceBasedScale::ScaleAt(0.5f, 2, 1), 2);
    // The result fits scale × max(1, distance × factor): 30 × 0.1 = 3 makes 2 into 6, while 0.5 ×
    // 1 falls below 1 and leaves 2 as it is.
    EXPECT_FLOAT_EQ(DistanceBasedScale::ScaleAt(30, 2, 0.1f), 6);
}

TEST(DistanceBasedDetail, EachCameraSwitchesLevelsForItselfBeforeItDraws) {
    Testing::WorldRuntime world;
    world.runtime.AddSystem<Engine::JobSystem>(2);
    auto& manager = world.scene.CreateObject("DistanceBasedLODManager").AddComponent<DistanceBasedLODManager>();
    std::vector<DistanceBasedLOD*> lods;
    for (int i = 0; i < 150; ++i) {  // more than one batch of 64
        auto& object = world.scene.CreateObject("Prop");
        object.SetActive(false);  // as a level scene wakes: injected first, then enabled
        object.GetTransform().SetPosition({0, 0, 10.0f * static_cast<float>(i)});
        auto& near = object.CreateChild("Near");
        auto& far = object.CreateChild("Far");
        auto& lod = object.AddComponent<DistanceBasedLOD>();
        lod._fallbackExtents = {1, 1, 1};
        lod._lods = {{&near, 0}, {&far, 100}};
        lod.Construct(manager);
        object.SetActive(true);
        lods.push_back(&lod);
    }
    world.Frames(1);
    ASSERT_EQ(manager.Count(), 150u);

    Engine::Camera* cameras[2];
    for (int k = 0; k < 2; ++k) {
        auto& c = world.scene.CreateObject("Camera");
        cameras[k] = &c.AddComponent<Engine::Camera>();
        // Distance is measured from the centre of the near plane to the nearest point of the box.
        // From z = -0.5 with a near plane at 0.5 that centre is z = 0, so prop 10 at 100 m, with
        // extent 1, is 99 m away.
        cameras[k]->nearClipPlane = 0.5f;
        c.GetTransform().SetPosition({0, 0, k == 0 ? -0.5f : 1000.0f});
    }
    auto active = [&](int i, const char* child) {
        return lods[static_cast<std::size_t>(i)]->GetGameObject().FindChild(child)->ActiveSelf();
    };
    manager.PreRender(*cameras[0]);  // the near plane's centre sits on prop 0's box
    EXPECT_EQ(lods[0]->CurrentLOD(), 0);
    EXPECT_TRUE(active(0, "Near") && !active(0, "Far"));
    EXPECT_EQ(lods[10]->CurrentLOD(), 0);   // 99 m to its box
    EXPECT_EQ(lods[11]->CurrentLOD(), 1);   // 109 m
    EXPECT_TRUE(!active(149, "Near") && active(149, "Far"));
    manager.PreRender(*cameras[1]);  // the second camera, far down the line, picks for itself
    // The same props give the opposite answer from z = 1000: prop 0 is now far, and prop 100, at
    // 1000 m, holds the near plane's centre in its box.
    EXPECT_EQ(lods[0]->CurrentLOD(), 1);
    EXPECT_EQ(lods[100]->CurrentLOD(), 0);
    // Disabled objects leave the manager.
    lods[5]->SetEnabled(false);
    EXPECT_EQ(manager.Count(), 149u);
}

// A camera that draws none of the layers a detail object's levels are on (the area camera's
// trail marks) must not switch them: the next camera would only switch them back.
TEST(DistanceBasedDetail, ACameraSwitchesOnlyTheLevelsItDraws) {
    Testing::WorldRuntime world;
    auto& manager = world.scene.CreateObject("DistanceBasedLODManager").AddComponent<DistanceBasedLODManager>();
    auto& object = world.scene.CreateObject("Prop");
    object.SetActive(false);
    auto& near = object.CreateChild("Near");
    auto& far = object.CreateChild("Far");
    far.CreateChild("Card").SetLayer(5);  // a level's parts count, however deep
    auto& lod = object.AddComponent<DistanceBasedLOD>();
    lod._fallbackExtents = {1, 1, 1};
    lod._lods = {{&near, 0}, {&far, 100}};
    lod.Construct(manager);
    object.SetActive(true);

    auto camera = [&](float z, std::uint32_t mask) -> Engine::Camera& {
        auto& c = world.scene.CreateObject("Camera").AddComponent<Engine::Camera>();
        c.cullingMask = mask;
        c.GetTransform().SetPosition({0, 0, z});
        return c;
    };
    // Bit 30 matches neither level, so this camera must be ignored both before any level has been
    // picked (-1) and after one has.
    Engine::Camera& other = camera(1000, 1u << 30);
    manager.PreRender(other);
    EXPECT_EQ(lod.CurrentLOD(), -1) << "nothing it draws: the levels stay as they are";
    manager.PreRender(camera(0, ~0u));
    EXPECT_EQ(lod.CurrentLOD(), 0);
    manager.PreRender(other);
    EXPECT_EQ(lod.CurrentLOD(), 0);
    EXPECT_TRUE(near.ActiveSelf() && !far.ActiveSelf());
    // The far level is switched off at this point, yet its card's layer still counts; otherwise a
    // camera drawing only layer 5 could never bring it in.
    manager.PreRender(camera(1000, 1u << 5));
    EXPECT_EQ(lod.CurrentLOD(), 1) << "a camera that draws the far level's card switches it";
    EXPECT_TRUE(!near.ActiveSelf() && far.ActiveSelf());
}

TEST(DistanceBasedDetail, ABoneChainLeansWithSpeedAndStaysAtRestWhenTheRangeIsEmpty) {
    Testing::WorldRuntime world;
    auto& root = world.scene.CreateObject("Chain");
    auto* parent = &root;
    auto& chain = root.AddComponent<SpeedBoneChain>();
    for (int i = 0; i < 3; ++i) {
        parent = &parent->CreateChild("Bone" + std::to_string(i));
        parent->GetTransform().SetLocalPosition({0, 1, 0});
        chain._bones.emplace_back(parent);
    }
    chain._minSideWobbleAngle = chain._maxSideWobbleAngle = 0;
    // Called by hand once the bones are listed, before any speed or step.
    chain.Awake();
    // Lean grows linearly between speeds 5 and 20 and is clamped outside: (12.5 - 5) / 15 = 0.5.
    // The last entry leaves the target at 1 for the steps below.
    const struct {
        float speed, lean;
    } mapping[] = {{0, 0}, {5, 0}, {12.5f, 0.5f}, {20, 1}, {90, 1}};
    for (const auto& m : mapping) {
        chain.SetSpeed(m.speed);
        EXPECT_FLOAT_EQ(chain.TargetLean(), m.lean) << m.speed;
    }
    // Full speed: the lean follows, the root fastest.
    for (int f = 0; f < 10; ++f) chain.Step(0.02f, 0.02f * static_cast<float>(f));
    EXPECT_GT(chain.Lean(0), chain.Lean(2));
    EXPECT_GT(chain.Lean(2), 0);

    // An empty speed range keeps lean 0: each bone bent by the minimum angle, no wobble.
    chain._minSpeed = chain._maxSpeed = 10;
    chain._minAnglePerBone = 7;
    chain.SetSpeed(50);
    EXPECT_EQ(chain.TargetLean(), 0);
    // Eight seconds of steps, long enough for the lean left over from full speed to die away
    // before the angle is measured.
    for (int f = 0; f < 400; ++f) chain.Step(0.02f, 0.02f * static_cast<float>(f));
    const Engine::Vector3 euler = Engine::Math::ToEulerDegrees(chain._bones[0]->GetTransform().LocalRotation());
    EXPECT_NEAR(euler.x, -7, 0.05f);
    chain.ResetPose();
    EXPECT_NEAR(glm::length(Engine::Math::ToEulerDegrees(chain._bones[1]->GetTransform().LocalRotation())), 0, 1e-3f);
}

} // namespace
} // namespace Frostmere
