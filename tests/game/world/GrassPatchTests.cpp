/*
 * Checks how grass patches are generated for a chunk and how chunks are streamed around a camera.
 * The streaming object splits a terrain into slots, copies the terrain data on its first update,
 * schedules builds on worker threads and collects them in later updates within a time budget. The
 * tests replace its clock, wait for the workers by hand and read the slots, so the results do not
 * depend on the machine's speed. The generating job and the culling checks are also run alone with
 * hand-made input.
 */
#include "game/world/grass/GrassPatchJobs.h"
#include "game/world/grass/GrassPatchStreaming.h"

#include "engine/jobs/JobSystem.h"
#include "engine/render/Camera.h"
#include "engine/terrain/TerrainData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace Frostmere {
namespace {

// A gentle hill with the suppressed layer (1) painted in a band along x = 40..60 m.
std::shared_ptr<Engine::TerrainData> MakeTerrain(float sizeXZ = 100, float bandWeight = 1.0f) {
    auto data = std::make_shared<Engine::TerrainData>();
    const int r = 65;
    std::vector<float> heights(static_cast<std::size_t>(r) * r);
    for (int z = 0; z < r; ++z)
        for (int x = 0; x < r; ++x)
            heights[static_cast<std::size_t>(z) * r + x] = 0.5f + 0.1f * std::sin(x * 0.2f) * std::cos(z * 0.15f);
    // Heights are fractions of the 10 m vertical size, so 0.5 plus or minus 0.1 gives ground
    // between 4 and 6 m.
    data->SetSize({sizeXZ, 10, sizeXZ});
    data->SetHeights(r, heights);
    const int a = 32;
    std::vector<float> alpha(static_cast<std::size_t>(a) * a * 4, 0.0f);
    for (int z = 0; z < a; ++z)
        for (int x = 0; x < a; ++x) {
            // Runs from 0 to 1 over 31 steps, so columns 13 to 18 fall in the band: 13 / 31 is
            // 0.419 and 18 / 31 is 0.581. The band scales with the terrain and lies at 40 to 60 m
            // only for the default size.
            const float fx = static_cast<float>(x) / (a - 1);
            const float w = fx > 0.4f && fx < 0.6f ? bandWeight : 0.0f;
            float* t = &alpha[(static_cast<std::size_t>(z) * a + x) * 4];
            // The two weights add up to 1 at each point; the other two layers stay at 0.
            t[0] = 1 - w;
            t[1] = w;
        }
    data->SetAlphamap(a, alpha);
    return data;
}

using PatchKey = std::tuple<float, float, float, float, float, float, float>;
// Workers append patches in whatever order they finish, so two builds of one chunk can be compared
// only after sorting. The key holds every value checked for equality, not just the position.
std::vector<PatchKey> Sorted(const GrassPatchList& list) {
    std::vector<PatchKey> keys;
    for (int i = 0; i < list.Length(); ++i) {
        const auto& p = list.Data()[i];
        keys.emplace_back(p.Position.x, p.Position.y, p.Position.z, p.Height, p.Width, p.Random, p.Layer2Blend);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

class GrassStreamingFixture : public ::testing::Test {
protected:
    // Each reading of the clock moves it on by _tick seconds, so a chunk "costs" that much.
    GrassPatchStreaming MakeStreaming() {
        // The clock reads _tick through the fixture each time, so a test may change the cost after
        // creating the object. With _tick at 0 no time passes and no budget is used up.
        return GrassPatchStreaming(_jobs, [this] { return _now += _tick; });
    }
    // Lets the workers finish what is in flight, as if the frame took long enough.
    static void WaitForBuilds(const GrassPatchStreaming& s) {
        // Completing a handle only ends the work on the threads. The slot still counts as building
        // until an update or CollectFinishedChunks picks it up.
        for (const auto& slot : s.Slots()) const_cast<ChunkSlot&>(slot).handle.Complete();
    }
    // Runs frames until every build in flight has been collected.
    void Settle(GrassPatchStreaming& s, Engine::Vector2 centre, int frames = 400) {
        // At least two rounds are run because the first update may only prepare the sampling data,
        // and a building count of 0 would then look like the end. The frame limit keeps a build
        // that never finishes from hanging the test.
        for (int i = 0; i < frames && (s.BuildingCount() > 0 || i < 2); ++i) {
            WaitForBuilds(s);
            s.Update(centre, 1e9);
            // A failed ASSERT leaves only this helper, not the test that called it, so the checks
            // after the call still run.
            ASSERT_LE(s.BuildingCount(), std::max(1, s.Settings()._maxConcurrentBuilds));
        }
    }

    Engine::JobSystem _jobs{4};
    double _now = 0, _tick = 0;
};

// Builds one chunk of a streaming grid by hand, as the renderer would.
std::vector<PatchKey> BuildChunk(Engine::JobSystem& jobs, const GrassPatchStreaming& grid, const ChunkSlot& slot,
                                 Engine::Vector2* yRange = nullptr) {
    const auto& s = grid.Settings();
    // One place for each candidate, as a candidate yields at most one patch.
    GrassPatchList list(slot.candidateCount);
    GrassPatchBuildJob job;
    job.Heights = grid.Sampling()._heights;
    job.Layer2Weights = grid.Sampling()._layer2Weights;
    job.HeightmapResolution = grid.Sampling()._heightmapResolution;
    job.AlphamapSize[0] = grid.Sampling()._alphamapSize[0];
    job.AlphamapSize[1] = grid.Sampling()._alphamapSize[1];
    job.HeightToSlopeScale = grid.Sampling()._heightToSlopeScale;
    // Fixed to MakeTerrain's default size, so this helper fits only grids built on that terrain.
    job.TerrainSize = {100, 10, 100};
    job.ChunkLocalMin = slot.localMin;
    job.ChunkLocalSize = slot.localSize;
    job.CountZ = slot.countZ;
    job.Seed = slot.seed;
    job.Spacing = grid.Spacing();
    job.MaxSlopeSq = grid.MaxSlopeSq();
    // Keeps the range above zero when the fade starts and ends at the same weight, since the
    // weight is measured against it.
    job.Layer2FadeRange = std::max(s._layer2FadeEnd - s._layer2FadeStart, 0.001f);
    job.Layer1WidthHeight = {s._patchWidth, s._patchHeight};
    job.Layer2WidthHeight = {s._layer2PatchWidth, s._layer2PatchHeight};
    job.SizeVariation = s._sizeVariation;
    job.Patches = &list;
    Engine::Vector2 range;
    // Each worker uses a copy of the job, but all copies point to the same list.
    auto build = jobs.ScheduleParallelFor(slot.candidateCount, 128, [job](int i) { job.Execute(i); });
    GrassPatchBoundsJob bounds{&list, &range};
    // The bounds job takes the build as its dependency, because it reads the finished list.
    // Complete must come before the return: both jobs hold pointers to locals of this function.
    jobs.Schedule([bounds] { bounds.Execute(); }, build).Complete();
    if (yRange) *yRange = range;
    return Sorted(list);
}

// The patches of a chunk must depend on its seed and place alone, not on build order or thread
// count. Otherwise grass would change each time a chunk was released and built again.
TEST_F(GrassStreamingFixture, AChunkAlwaysYieldsTheSamePatchesAndNeighboursDiffer) {
    auto terrain = MakeTerrain();
    GrassPatchSettings settings;
    settings._sizeVariation = 0.4f;
    auto grid = MakeStreaming();
    grid.InitializeGrid(settings, terrain, {0, 0, 0}, 0);
    ASSERT_EQ(grid.Slots().size(), 16u);  // 4 × 4 chunks, the last row and column 4 m wide
    EXPECT_FLOAT_EQ(grid.Slots()[15].localSize.x, 4);
    grid.UpdateStreaming(Engine::Vector2(0));  // prepares the sampling data first
    ASSERT_TRUE(grid.Sampling()._samplingDataReady);

    const auto& a = grid.Slots()[0];
    const auto& b = grid.Slots()[1];
    const auto first = BuildChunk(_jobs, grid, a);
    // Rebuilt after other chunks, on however many threads: the same set.
    BuildChunk(_jobs, grid, b);
    EXPECT_EQ(BuildChunk(_jobs, grid, a), first);
    ASSERT_GT(first.size(), 1000u);

    // The neighbour is not the same pattern moved over: compare positions within each chunk.
    auto local = [](const std::vector<PatchKey>& keys, const ChunkSlot& s) {
        // Subtracting the chunk's corner leaves the pattern itself; two chunks compared by world
        // position would differ in any case.
        std::vector<std::pair<float, float>> out;
        for (const auto& k : keys) out.emplace_back(std::get<0>(k) - s.worldMinXZ.x, std::get<2>(k) - s.worldMinXZ.y);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_NE(local(first, a), local(BuildChunk(_jobs, grid, b), b));
    EXPECT_NE(a.seed, b.seed);
    // The first chunk starts at (0, 0). Setting the lowest bit makes the seed odd, so it can never
    // be 0 whatever the hash returns.
    EXPECT_EQ(a.seed, GrassRandom::HashFloats(0, 0) | 1u);
}

TEST(GrassPatchJobs, CandidatesFollowTheSlopeAndLayerRules) {
    // A flat 2×2 heightmap tilted on x by the given rise, one layer weight everywhere.
    struct Case {
        float rise;          // metres over the terrain's 10 m width
        float layerWeight;   // suppressed layer, 0..1
        bool emitted;
        float height;        // before the size factor (no variation here)
    } cases[] = {
        {0, 0, true, 0.5f},           {10.0f * 1.0f, 0, true, 0.5f},     // slope 1 (45°): normal y 0.707 keeps grass
        {10.0f * 1.05f, 0, false, 0},      // a little steeper than acos(0.7)
        {0, 0.15f, true, 0.25f},           // halfway through the fade halves the height
        {0, 0.3f, false, 0},               // fully faded to the layer-2 height of 0
        {0, 1.0f, false, 0},
    };
    for (const auto& c : cases) {
        // Height rises along x only. Values are fractions of the 100 m vertical size, so a rise of
        // 10 m is stored as 0.1.
        auto heights = std::make_shared<const std::vector<float>>(std::vector<float>{0, c.rise / 100, 0, c.rise / 100});
        // Rounds to the stored byte: 0.15 becomes 38, or 0.149, which is why the height is
        // compared with a tolerance. 0.3 becomes 77, or 0.302, just past the end of the fade.
        const auto byte = static_cast<std::uint8_t>(static_cast<int>(c.layerWeight * 255 + 0.5f));
        GrassPatchList list(1);
        GrassPatchBuildJob job;
        job.Heights = heights;
        job.HeightmapResolution = 2;
        // Turns a difference in stored height into a slope: 0.1 * 10 is 1 for the 10 m rise.
        job.HeightToSlopeScale = {100.0f * 1 / 10, 100.0f * 1 / 10};  // size y 100, one step over 10 m
        job.Layer2Weights = std::make_shared<const std::vector<std::uint8_t>>(1, byte);
        job.TerrainSize = {10, 100, 10};
        job.ChunkLocalSize = {10, 10};
        job.Spacing = 5;
        job.CountZ = 2;
        // A normal with y = 0.7 has a squared slope of 1 / 0.49 - 1, about 1.04. A slope of 1
        // passes; 1.05 squared is 1.1025 and fails.
        job.MaxSlopeSq = 1 / (0.7f * 0.7f) - 1;
        job.Layer2FadeRange = 0.3f;
        job.Patches = &list;
        // With two cells along z, index 3 is column 3 / 2 = 1 and row 3 % 2 = 1.
        job.Execute(3);
        ASSERT_EQ(list.Length() == 1, c.emitted) << c.rise << " " << c.layerWeight;
        if (!c.emitted) continue;
        const auto& p = list.Data()[0];
        EXPECT_NEAR(p.Height, c.height, 0.01f);
        // Candidate 3 is cell (1, 1): within the far half, pulled back inside the chunk.
        EXPECT_GE(p.Position.x, 5);
        EXPECT_LE(p.Position.x, 9.99f);
        EXPECT_GE(p.Random, 0);
        EXPECT_LT(p.Random, 1);
    }
}

TEST(GrassPatchJobs, EdgesClampAndAnEmptyChunkHasAnEmptyRange) {
    GrassPatchBuildJob job;
    job.Heights = std::make_shared<const std::vector<float>>(std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f});
    job.HeightmapResolution = 2;
    job.Layer2Weights = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0, 255, 0, 255});
    job.AlphamapSize[0] = job.AlphamapSize[1] = 2;
    float h = 0, slope = 0;
    job.SampleHeightmap(1, 1, h, slope);
    EXPECT_FLOAT_EQ(h, 0.4f);
    // Clamped to column 1 of row 0, the second value in the list.
    job.SampleHeightmap(5, -3, h, slope);  // clamped into the grid
    EXPECT_FLOAT_EQ(h, 0.2f);
    EXPECT_FLOAT_EQ(job.SampleLayer2Weight(1, 0.5f), 1);
    // Halfway between weights 0 and 1, so the weight is interpolated and not taken from the
    // nearest point.
    EXPECT_FLOAT_EQ(job.SampleLayer2Weight(0.5f, 0), 0.5f);

    GrassPatchList empty(4);
    Engine::Vector2 range;
    // An empty list leaves the minimum at the largest float and the maximum at its negative. Code
    // that uses the range must check for an empty chunk first.
    GrassPatchBoundsJob{&empty, &range}.Execute();
    EXPECT_EQ(range.x, std::numeric_limits<float>::max());
    EXPECT_EQ(range.y, -std::numeric_limits<float>::max());

    // Without a valid layer every blend is 0.
    auto terrain = MakeTerrain();
    GrassSamplingData data;
    // The terrain has four layers, so index 7 is not valid. A single weight is stored instead, and
    // sampling needs no special case.
    data.Prepare(*terrain, 7);
    EXPECT_EQ(data._alphamapSize[0], 1);
    EXPECT_EQ(data._layer2Weights->size(), 1u);
}

// The 10 m between the build and release radii keep a chunk at the border from being built and
// dropped in turn as the camera moves a little. Chunks in that gap may be in either state, so the
// test checks only those within 80 m and those beyond 90 m.
TEST_F(GrassStreamingFixture, StreamsWithinTheRadiiAlongACameraPathWithAtMostFourInFlight) {
    auto terrain = MakeTerrain(1200);
    GrassPatchSettings settings;
    settings._density = 0.05f;  // cheap chunks: this is about which ones, not their content
    settings._maxDrawDistance = 60;
    settings._streamMargin = 20;  // build within 80 m, release beyond 90 m
    auto s = MakeStreaming();
    s.InitializeGrid(settings, terrain, {-600, 0, -600}, 0);
    ASSERT_FLOAT_EQ(s.BuildRadius(), 80);
    ASSERT_FLOAT_EQ(s.ReleaseRadius(), 90);

    int maxInFlight = 0;
    for (int step = 0; step <= 40; ++step) {
        const Engine::Vector2 camera(-500 + 25.0f * step, 10.0f * std::sin(step * 0.3f));
        // These frames do not wait for the workers, so builds may still be running while the
        // camera moves on. Even then no built chunk may lie beyond the release radius.
        for (int frame = 0; frame < 6; ++frame) {
            s.Update(camera, 10);
            maxInFlight = std::max(maxInFlight, s.BuildingCount());
            for (const auto& slot : s.Slots()) {
                const float d = std::sqrt(GrassPatchStreaming::SqrDistanceToRect(camera, slot.worldMinXZ, slot.worldMaxXZ));
                if (slot.built) {
                    ASSERT_LE(d, 90.001f) << "step " << step;
                }
            }
        }
        // Only after settling must each chunk within 80 m exist; before that, the limit on
        // concurrent builds may hold some back.
        Settle(s, camera);
        for (const auto& slot : s.Slots()) {
            const float d = std::sqrt(GrassPatchStreaming::SqrDistanceToRect(camera, slot.worldMinXZ, slot.worldMaxXZ));
            if (d <= 80) {
                ASSERT_TRUE(slot.built) << "step " << step << " missing a chunk at " << d << " m";
            }
            if (d > 90) {
                ASSERT_FALSE(slot.built);
            }
            ASSERT_FALSE(slot.building);
        }
    }
    EXPECT_EQ(maxInFlight, 4);

    // Far from the terrain nothing stays built and the terrain copies are let go.
    Settle(s, {5000, 5000});
    EXPECT_EQ(s.BuiltCount(), 0);
    EXPECT_FALSE(s.Sampling()._samplingDataReady);
}

// The budget is checked after a chunk has been collected, so one gets through even at 0 ms. With 4
// ms and 3 ms a chunk, the first leaves time and the second takes the sum to 6, so two are
// collected. The last row shows that a limit of 0 still allows one build.
TEST_F(GrassStreamingFixture, TheBudgetCollectsAtLeastOneChunkAFrameAndStopsWhenSpent) {
    auto terrain = MakeTerrain(400);
    GrassPatchSettings settings;
    settings._density = 0.05f;
    settings._maxConcurrentBuilds = 0;  // counts as one
    struct Case {
        float budgetMs, tickMs;
        int limit, perFrame;
    } cases[] = {{4, 3, 4, 2}, {4, 5, 4, 1}, {0, 0.2f, 4, 1}, {100, 1, 4, 4}, {4, 1, 0, 1}};
    for (const auto& c : cases) {
        settings._buildBudgetMs = c.budgetMs;
        settings._maxConcurrentBuilds = c.limit;
        _tick = c.tickMs / 1000;
        auto s = MakeStreaming();
        s.InitializeGrid(settings, terrain, {0, 0, 0}, 0);
        s.UpdateStreaming(Engine::Vector2(200));  // sampling data
        s.UpdateStreaming(Engine::Vector2(200));  // schedules up to the limit
        ASSERT_EQ(s.BuildingCount(), std::max(c.limit, 1));
        // All builds are finished before collecting, so the budget alone decides how many are
        // taken, not the speed of the workers.
        WaitForBuilds(s);
        s.CollectFinishedChunks();
        EXPECT_EQ(s.BuiltCount(), c.perFrame) << c.budgetMs << " ms budget, " << c.tickMs << " ms a chunk";
        s.CollectFinishedChunks();
        EXPECT_EQ(s.BuiltCount(), std::min(std::max(c.limit, 1), 2 * c.perFrame));
    }
}

// An empty chunk must still count as built. If emptiness were taken for not built, each update
// would schedule the same chunks again. The 64 m terrain gives 2 by 2 chunks, hence the count of
// 4.
TEST_F(GrassStreamingFixture, AChunkWithNoPatchesStaysBuiltAndIsNeverDrawn) {
    auto terrain = MakeTerrain(64, 1.0f);
    GrassPatchSettings settings;
    settings._density = 1;
    settings._patchHeight = 0.01f;  // below the minimum everywhere
    auto s = MakeStreaming();
    s.InitializeGrid(settings, terrain, {0, 0, 0}, 0);
    Settle(s, {32, 32});
    EXPECT_EQ(s.BuiltCount(), 4);
    EXPECT_EQ(s.LiveChunkCount(), 0);
    std::vector<GrassDraw> draws;
    s.SelectDraws(GrassFrameView{}, draws);
    EXPECT_TRUE(draws.empty());
    // Staying in range does not rebuild it.
    s.Update(Engine::Vector2(32), 1);
    EXPECT_EQ(s.BuildingCount(), 0);
}

// The second failing row has 120000 chunks along each side; the third has a single chunk whose
// content is too large at that density. A chunk size of 0 must still give a usable grid.
TEST_F(GrassStreamingFixture, AGridTooBigForMemoryLeavesTheTerrainBare) {
    const struct {
        float size, chunk, density;
        bool slots;
    } cases[] = {
        {100, 32, 10, true}, {100, 0, 10, true}, {60000, 0.5f, 1, false}, {60000, 60000, 64, false}, {2000, 1000, 1, true}};
    for (const auto& c : cases) {
        GrassPatchSettings settings;
        settings._chunkSize = c.chunk;
        settings._density = c.density;
        auto s = MakeStreaming();
        s.InitializeGrid(settings, MakeTerrain(c.size), {0, 0, 0}, 0);
        EXPECT_EQ(s.HasSlots(), c.slots) << c.size << " m in " << c.chunk << " m chunks";
    }
}

TEST(GrassCulling, ChunkBoxesAgainstDistanceAndTheView) {
    // A camera at 2 m looking along +z with a 60° view.
    Engine::Camera camera;
    camera.fieldOfView = 60;
    camera.nearClipPlane = 0.3f;
    camera.farClipPlane = 900;
    GrassFrameView view;
    view.hasCamera = true;
    view.cameraPosition = {0, 2, 0};
    view.frustum = Engine::Frustum(camera.ProjectionMatrix(16.0f / 9) *
                                   Engine::CameraViewMatrix({0, 2, 0}, Engine::Quaternion(1, 0, 0, 0)));
    // Distances are compared squared. The limit of 100 m is far inside the far plane at 900, so
    // the chunk beyond it is dropped by distance and not by the frustum.
    const float sqrMax = 100 * 100;
    // The distance runs to the nearest point of the box: the one starting at z = 99 counts
    // although its centre is at 114.5. The boxes behind, to the side and high above are all nearer
    // than 100 m, so only the frustum can reject them.
    struct Case {
        const char* what;
        Engine::Vector3 min, max;
        bool visible;
    } cases[] = {
        {"ahead", {-16, 0, 10}, {16, 1, 42}, true},
        {"around the camera", {-16, 0, -16}, {16, 1, 16}, true},
        {"behind", {-16, 0, -60}, {16, 1, -30}, false},
        {"far to the side", {80, 0, 0}, {99, 1, 10}, false},
        {"nearest corner just inside 100 m", {-5, 0, 99}, {5, 1, 130}, true},
        {"beyond 100 m ahead", {-5, 0, 101}, {5, 1, 130}, false},
        {"high above, within reach", {-5, 60, 40}, {5, 61, 50}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GrassPatchStreaming::IsChunkVisible(Engine::Bounds::FromMinMax(c.min, c.max), view, sqrMax), c.visible)
            << c.what;
    // Without a camera nothing is culled.
    EXPECT_TRUE(
        GrassPatchStreaming::IsChunkVisible(Engine::Bounds::FromMinMax({0, 0, -500}, {1, 1, -499}), GrassFrameView{}, sqrMax));

    // The interactive copy goes to chunks that reach into the area's square.
    const auto box = Engine::Bounds::FromCenterExtents({0, 0, 0}, {16, 2, 16});
    // The box reaches 16 m and the area 24 m, so they meet up to 40 m apart on x and on z, with
    // touching included. Height is ignored, as the y of 100 shows.
    EXPECT_TRUE(GrassPatchStreaming::IntersectsInteractionArea(box, {40, 100, 0}, 24));
    EXPECT_FALSE(GrassPatchStreaming::IntersectsInteractionArea(box, {40.1f, 0, 0}, 24));
    EXPECT_TRUE(GrassPatchStreaming::IntersectsInteractionArea(box, {-30, 0, 30}, 24));
    EXPECT_FALSE(GrassPatchStreaming::IntersectsInteractionArea(box, {0, 0, -41}, 24));
}

} // namespace
} // namespace Frostmere
