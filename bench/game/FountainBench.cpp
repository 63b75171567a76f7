// One fountain frame with 5,000 pieces in the air and on the ground: rays, simulation, matrices
// and the rest check, through the job system and on one thread.
#include "game/economy/fountain/ItemFountainSimulation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace Frostmere::Runtime::Features::ItemFountain;
using Engine::Vector3;

namespace {

// Times the fountain's physics on one prepared moment of a 5,000-piece burst: the full step
// through jobs, the full step on the calling thread, the ray batch alone and the simulator alone.
// FountainScene builds the terrain and pieces, runs half a second of simulation and keeps a
// snapshot. Measure puts that snapshot back, untimed, before every pass, so each pass does the
// same work.
constexpr int Pieces = 5000;

struct FountainScene {
    Engine::Runtime runtime;
    Engine::PhysicsWorld& world = Engine::InstallPhysics(runtime);
    Engine::JobSystem jobs;
    ItemFountainMemoryContext memory{Pieces};
    // Takes references to the members above, so it has to be declared after memory, jobs and
    // world.
    ItemFountainPhysicsController physics{memory, jobs, world};
    ItemFountainConfig config;

    FountainScene() {
        Engine::Scene& scene = runtime.Scenes().CreateScene("bench");
        // The hill's terrain, as under the end-of-run coins: 129 samples over 60 m, gently rolling.
        auto data = std::make_shared<Engine::TerrainData>();
        data->SetSize({60, 10, 60});
        constexpr int resolution = 129;
        // 129 × 129 makes 16,641 samples, stored row by row with z as the outer index.
        std::vector<float> heights(static_cast<std::size_t>(resolution) * resolution);
        for (int z = 0; z < resolution; ++z)
            for (int x = 0; x < resolution; ++x)
                heights[static_cast<std::size_t>(z) * resolution + x] = 0.05f + 0.02f * std::sin(x * 0.2f) * std::cos(z * 0.15f);
        data->SetHeights(resolution, std::move(heights));
        Engine::GameObject& ground = scene.CreateObject("ground");
        // Half of the 60 m size, so the tile is centred on the origin, where the pieces start
        // within 3 m on x and z.
        ground.GetTransform().SetPosition({-30, -0.5f, -30});
        ground.AddComponent<Engine::Terrain>().SetTerrainData(data);
        ground.AddComponent<Engine::TerrainCollider>();
        config.GroundLayerMask = Engine::Layers::Everything;
        // The fixed seed gives the same burst on every run, which keeps results comparable.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> u(-1, 1);
        for (int i = 0; i < Pieces; ++i) {
            auto& t = memory.Transforms[static_cast<std::size_t>(i)];
            // With u from -1 to 1, the start height runs from 1 to 5 and the upward speed on the
            // next line from 3 to 13.
            t.Position = {u(random) * 3, 1 + (u(random) + 1) * 2, u(random) * 3};
            t.Velocity = {u(random) * 4, 8 + u(random) * 5, u(random) * 4};
            // The small upward offset keeps normalize from dividing by zero if all three draws
            // come out as 0.
            t.SpinAxis = glm::normalize(Vector3(u(random), u(random), u(random)) + Vector3(0, 0.01f, 0));
            t.SpinSpeed = 720;
            memory.Settles[static_cast<std::size_t>(i)] = {};
        }
        memory.ActiveItemCount = Pieces;
        // Half a second in: a mix of rising, falling and settled pieces.
        for (int f = 0; f < 30; ++f) physics.SchedulePhysics(1.0f / 60, config).Complete();
        // Taken only after the last Complete, so no job is still writing to these arrays.
        transforms = memory.Transforms;
        settles = memory.Settles;
        grid = memory.GridStacks;
    }
    // Every measured frame starts from the same moment, so none of them is an all-resting one.
    void Rewind() {
        // Transforms, settle data and grid stacks describe one moment together, so they are
        // restored as a set; putting back only some would mix two states.
        memory.Transforms = transforms;
        memory.Settles = settles;
        memory.GridStacks = grid;
    }
    std::vector<FountainTransformData> transforms;
    std::vector<FountainSettleData> settles;
    // The 1 is only a starting value; the constructor replaces the whole grid with the snapshot.
    GridStacks grid{1};
};

// Builds a fresh scene for each call, so benchmarks share no state, and leaves only the frame
// callback inside the timed part.
template <typename Frame>
void Measure(benchmark::State& state, Frame frame) {
    FountainScene scene;
    int resting = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Rewind();
        state.ResumeTiming();
        frame(scene);
    }
    // Counts the pieces at rest after the last pass. As every pass starts from the snapshot, this
    // is the result of a single step, not of 2000 in a row.
    for (int i = 0; i < Pieces; ++i) resting += scene.memory.Settles[static_cast<std::size_t>(i)].IsResting ? 1 : 0;
    state.counters["resting"] = resting;
    benchmark::DoNotOptimize(scene.memory.Matrices.data());
}

void BM_FountainFrameJobs(benchmark::State& state) {
    Measure(state, [](FountainScene& s) { s.physics.SchedulePhysics(1.0f / 60, s.config).Complete(); });
}
// A fixed count gives all the fountain benchmarks the same 2000 passes.
BENCHMARK(BM_FountainFrameJobs)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_FountainFrameSingleThread(benchmark::State& state) {
    Measure(state, [](FountainScene& s) { s.physics.RunPhysicsInline(1.0f / 60, s.config); });
}
BENCHMARK(BM_FountainFrameSingleThread)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The ground probes alone, the part that Bullet answers.
void BM_FountainRaysJobs(benchmark::State& state) {
    Measure(state, [](FountainScene& s) {
        // Rewind does not touch the commands, so every pass casts the same rays, those left by the
        // last warm-up step.
        s.world.ScheduleRaycastBatch(s.jobs, s.memory.RaycastCommands, s.memory.RaycastHits, 32).Complete();
    });
}
BENCHMARK(BM_FountainRaysJobs)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The single-threaded simulator step alone (the part of the chain that cannot be split).
void BM_FountainSimulatorOnly(benchmark::State& state) {
    Measure(state, [](FountainScene& s) {
        // The job is filled by hand from the scene's memory, without the ray stage: it reads the
        // hits left by the warm-up, the same ones on every pass.
        SimulatorJob job;
        job.Transforms = s.memory.Transforms;
        job.Settles = s.memory.Settles;
        job.Hits = s.memory.RaycastHits;
        // Passed by pointer, so the step works on the scene's own grid; this is why Rewind has to
        // restore it.
        job.GridStacks = &s.memory.GridStacks;
        job.ActiveCount = s.memory.ActiveItemCount;
        job.DeltaTime = 1.0f / 60;
        job.Gravity = s.config.Gravity;
        job.BounceRestitution = s.config.Bounce;
        job.SettleSpeed = s.config.SettleSpeed;
        job.CellSize = s.config.ItemDiameter;
        job.StepHeight = s.config.ItemThickness;
        job.Execute();
    });
}
BENCHMARK(BM_FountainSimulatorOnly)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

BENCHMARK_MAIN();
