// Streamed grass: generating one chunk on the worker threads, and the main thread's share of a
// frame (collecting finished chunks, streaming, culling) while a camera rides down the longest
// grass level.
#include "game/world/grass/GrassPatchJobs.h"
#include "game/world/grass/GrassPatchStreaming.h"

#include "engine/jobs/JobSystem.h"
#include "engine/render/Camera.h"
#include "engine/terrain/TerrainData.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace Frostmere;

// Measures streamed grass on real level data: LoadTiles reads terrain and grass settings from a
// level's scene file, and both benchmarks skip with an error if it finds none. The first builds a
// single chunk over and over, filling the build job by hand from one slot of a grid. The second
// creates one streamer per tile and moves a camera down the level, timing update and draw
// selection while the wait for the workers stays outside the clock.
struct Tile {
    std::shared_ptr<Engine::TerrainData> data;
    Engine::Vector3 position{0};
    GrassPatchSettings settings;
};

// Callers mostly pass the setting's current value as the fallback, so a key missing from the scene
// leaves the default in place.
float F(const nlohmann::json& j, const char* key, float fallback) { return j.contains(key) ? j[key].get<float>() : fallback; }

// The terrain tiles and grass settings of a generated level scene.
std::vector<Tile> LoadTiles(const char* level) {
    std::ifstream in(std::string(BRINDLE_BENCH_SCENES_DIR) + "/" + level + ".scene.json");
    // Exceptions are turned off, so a missing or malformed file gives a discarded value and then
    // an empty list instead of a throw.
    const auto scene = nlohmann::json::parse(in, nullptr, false);
    std::vector<Tile> tiles;
    if (scene.is_discarded()) return tiles;
    for (const auto& object : scene["objects"]) {
        if (!object.contains("components")) continue;
        Tile tile;
        bool grass = false;
        // Components may come in either order, so the loop only collects; whether the object
        // counts as a grass tile is decided after it.
        for (const auto& c : object["components"]) {
            if (c["type"] == "Terrain") {
                tile.data = std::make_shared<Engine::TerrainData>();
                const auto& s = c["size"];
                tile.data->SetSize({s[0].get<float>(), s[1].get<float>(), s[2].get<float>()});
                tile.data->SetHeights(c["resolution"].get<int>(), c["heights"].get<std::vector<float>>());
                tile.data->SetAlphamap(c["alphamapResolution"].get<int>(), c["alphamap"].get<std::vector<float>>());
            } else if (c["type"] == "GrassPatchRenderer") {
                grass = true;
                auto& g = tile.settings;
                g._density = F(c, "density", g._density);
                g._maxDrawDistance = F(c, "maxDrawDistance", g._maxDrawDistance);
                g._streamMargin = F(c, "streamMargin", g._streamMargin);
                g._patchHeight = F(c, "patchHeight", g._patchHeight);
                g._patchWidth = F(c, "patchWidth", g._patchWidth);
                g._sizeVariation = F(c, "sizeVariation", g._sizeVariation);
                // Read as a float and cut to an int. Unlike the other keys, a missing one gives a
                // fixed 1, not the default held in the settings.
                g._suppressedLayerIndex = static_cast<int>(F(c, "suppressedLayerIndex", 1));
                g._layer2FadeStart = F(c, "layer2FadeStart", g._layer2FadeStart);
                g._layer2FadeEnd = F(c, "layer2FadeEnd", g._layer2FadeEnd);
            }
        }
        // Needs both parts: terrain without grass, or grass without terrain, is dropped.
        if (!grass || !tile.data) continue;
        const auto& p = object["position"];
        tile.position = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

// A steady clock, so the time handed to the streamers never jumps back when the system clock is
// set.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// One chunk of the default size and density (10 a square metre: about 10,000 candidates).
void BM_GrassPatchGenerationOneChunk(benchmark::State& state) {
    auto tiles = LoadTiles("level_11");
    if (tiles.empty()) {
        state.SkipWithError("level_11 has no grass tiles (build the level scenes first)");
        return;
    }
    Engine::JobSystem jobs;
    // A copy, so that the density set below does not alter the loaded tile.
    GrassPatchSettings settings = tiles[1].settings;
    settings._density = 10;
    GrassPatchStreaming grid(jobs, &Now);
    // Has to come before Slots, Spacing and MaxSlopeSq are read, since the hand-filled job takes
    // its chunk layout and limits from this grid.
    grid.InitializeGrid(settings, tiles[1].data, tiles[1].position, 0);
    grid.UpdateStreaming(Engine::Vector2(1e6f));  // nothing in range: only here to keep the API honest
    GrassSamplingData sampling;
    // Prepared once before the loop, so the measured time covers building a chunk and not reading
    // the terrain.
    sampling.Prepare(*tiles[1].data, settings._suppressedLayerIndex);
    // Always the same slot, so every pass has the same seed and number of candidates. It is a
    // reference into the grid, which must stay alive.
    const ChunkSlot& slot = grid.Slots()[5];
    GrassPatchBuildJob job;
    job.Heights = sampling._heights;
    job.Layer2Weights = sampling._layer2Weights;
    job.HeightmapResolution = sampling._heightmapResolution;
    job.AlphamapSize[0] = sampling._alphamapSize[0];
    job.AlphamapSize[1] = sampling._alphamapSize[1];
    job.HeightToSlopeScale = sampling._heightToSlopeScale;
    job.TerrainPosition = tiles[1].position;
    job.TerrainSize = tiles[1].data->Size();
    job.ChunkLocalMin = slot.localMin;
    job.ChunkLocalSize = slot.localSize;
    job.CountZ = slot.countZ;
    job.Seed = slot.seed;
    job.Spacing = grid.Spacing();
    job.MaxSlopeSq = grid.MaxSlopeSq();
    job.Layer2FadeStart = settings._layer2FadeStart;
    // The job takes the length of the fade rather than its end: a fade from 0.2 to 0.5 would be
    // passed as 0.2 and 0.3.
    job.Layer2FadeRange = settings._layer2FadeEnd - settings._layer2FadeStart;
    job.Layer1WidthHeight = {settings._patchWidth, settings._patchHeight};
    job.SizeVariation = settings._sizeVariation;
    std::int64_t patches = 0;
    for (auto _ : state) {
        // Sized for every candidate of the slot; Length later tells how many patches it really
        // holds. Creating the list is part of the measured time.
        GrassPatchList list(slot.candidateCount);
        // Must be set before the lambda below copies the job, or the workers would write to the
        // list of an earlier pass.
        job.Patches = &list;
        Engine::Vector2 range;
        auto build = jobs.ScheduleParallelFor(slot.candidateCount, 128, [job](int i) { job.Execute(i); });
        GrassPatchBoundsJob bounds{&list, &range};
        // Bounds run after the build they depend on, so one Complete waits for both. That wait
        // must stay inside the loop body: list and range are locals that the jobs point to.
        jobs.Schedule([bounds] { bounds.Execute(); }, build).Complete();
        patches = list.Length();
        benchmark::DoNotOptimize(range);
    }
    state.counters["candidates"] = slot.candidateCount;
    state.counters["patches"] = static_cast<double>(patches);
}
// Wall time is what counts here, as the work runs on worker threads that the main thread's CPU
// time would leave out.
BENCHMARK(BM_GrassPatchGenerationOneChunk)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The main thread's work per frame for every grass tile of the level: collect, stream, cull.
// The camera rides down the track at 30 m/s, 60 frames a second, from the slingshot to the end.
void BM_GrassStreamingAndCullingPerFrame(benchmark::State& state) {
    auto tiles = LoadTiles("level_11");
    if (tiles.empty()) {
        state.SkipWithError("level_11 has no grass tiles (build the level scenes first)");
        return;
    }
    // Declared before the streamers, so it is destroyed after them.
    Engine::JobSystem jobs;
    std::vector<std::unique_ptr<GrassPatchStreaming>> grass;
    for (auto& t : tiles) {
        grass.push_back(std::make_unique<GrassPatchStreaming>(jobs, &Now));
        grass.back()->InitializeGrid(t.settings, t.data, t.position, 0);
    }
    Engine::Camera camera;
    camera.fieldOfView = 50;
    camera.farClipPlane = 900;
    const float end = tiles.back().position.z + 120;
    float z = -40;
    std::vector<GrassDraw> draws;
    std::size_t drawn = 0, frames = 0;
    for (auto _ : state) {
        // 30 m/s over 60 frames is 0.5 m a frame. Past the end the ride starts again at -40.
        z += 0.5f;
        if (z > end) z = -40;
        // A rider camera: 3 m above the ground, looking a little down the hill.
        float ground = 0;
        for (const auto& t : tiles) {
            const Engine::Vector3 size = t.data->Size();
            // The rider stays at x = 0, and u and v are its place within the tile from 0 to 1: at
            // z = 30, a tile starting at 0 and 60 long gives v = 0.5. On a shared edge the later
            // tile wins, and off all tiles the ground stays 0.
            const float u = (0 - t.position.x) / size.x, v = (z - t.position.z) / size.z;
            if (u >= 0 && u <= 1 && v >= 0 && v <= 1) ground = t.position.y + t.data->GetInterpolatedHeight(u, v);
        }
        const Engine::Vector3 eye(0, ground + 3, z);
        GrassFrameView view;
        view.hasCamera = true;
        view.cameraPosition = eye;
        view.frustum = Engine::Frustum(camera.ProjectionMatrix(16.0f / 9) *
                                       Engine::CameraViewMatrix(eye, Engine::Math::EulerDegrees({12, 0, 0})));
        view.hasInteractionRt = true;
        view.interactionPosition = {0, ground + 50, z + 8, 0};
        view.interactionRadius = 24;
        // Cleared once a frame, not per tile, because all the tiles add to the same list; the
        // vector keeps its capacity.
        draws.clear();
        for (auto& g : grass) {
            // Runs before SelectDraws, so the selection sees the streaming state of this frame.
            g->Update(Engine::Vector2(eye.x, eye.z), 1);
            g->SelectDraws(view, draws);
        }
        drawn += draws.size();
        ++frames;
        // The rest of a 16 ms frame: long enough for the workers to finish what is in flight.
        state.PauseTiming();
        for (auto& g : grass)
            for (const auto& slot : g->Slots()) const_cast<ChunkSlot&>(slot).handle.Complete();
        state.ResumeTiming();
    }
    // Average per frame over all tiles together, with a guard against dividing by zero.
    state.counters["chunks drawn"] = frames ? static_cast<double>(drawn) / static_cast<double>(frames) : 0;
    state.counters["tiles"] = static_cast<double>(tiles.size());
}
// 2400 frames cover 40 simulated seconds, or 1200 m of riding, counting any restarts.
BENCHMARK(BM_GrassStreamingAndCullingPerFrame)->Unit(benchmark::kMicrosecond)->Iterations(2400);

} // namespace

BENCHMARK_MAIN();
