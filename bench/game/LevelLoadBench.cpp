// Loading each shipped level as the game does: read the scene file, build its objects, and run the
// first frame, where the physics world builds its bodies. "made" computes the terrain's
// internal-edge data; "stored" reads it from the cache folder a previous load filled; "shipped"
// reads what the build made beside the scenes, as a new player's first load does.
#include "game/world/HillLevelLoader.h"

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace Frostmere;

enum Edges { Made, Stored, Shipped };
constexpr const char* EdgesNames[] = {" made", " stored", " shipped"};

bool Load(const std::string& level, const std::filesystem::path& cache, Edges edges, std::unique_ptr<Engine::Runtime>& runtime) {
    runtime = std::make_unique<Engine::Runtime>();
    Engine::PhysicsSettings physics;
    physics.edgeCacheFolder = cache;
    if (edges == Shipped) physics.edgeDataFolders.push_back(BRINDLE_BENCH_EDGES_DIR);
    Engine::InstallPhysics(*runtime, physics);
    Engine::Camera* camera = nullptr;
    if (!Testing::LoadLevelAlone(*runtime, BRINDLE_BENCH_SCENES_DIR, level, camera)) return false;
    runtime->Frame(0.02);
    return true;
}

void BM_LevelLoad(benchmark::State& state) {
    const std::string level = state.range(0) == 0 ? "event_winter_night" : "level_" + std::to_string(state.range(0));
    const auto edges = static_cast<Edges>(state.range(1));
    state.SetLabel(level + EdgesNames[edges]);
    std::filesystem::path cache;
    std::unique_ptr<Engine::Runtime> runtime;
    if (edges == Stored) {
        cache = std::filesystem::temp_directory_path() / ("brindlehop-bench-edges-" + level);
        std::filesystem::remove_all(cache);
        Load(level, cache, edges, runtime);
        runtime.reset();
    }
    for (auto _ : state) {
        if (!Load(level, cache, edges, runtime)) {
            state.SkipWithError("level scene missing");
            break;
        }
        state.PauseTiming(); // tearing the runtime down is not part of a load
        runtime.reset();
        state.ResumeTiming();
    }
    if (edges == Stored) std::filesystem::remove_all(cache);
}
BENCHMARK(BM_LevelLoad)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 14, 1), {Made, Stored, Shipped}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
