// The data sets: building everything we ship at start-up, and the cell lookups features make
// every frame.
#include "engine/core/Log.h"
#include "engine/remoteconfig/RemoteConfigService.h"
#include "game/config/DatabaseController.h"
#include "game/config/DatabaseManifest.h"

#include <benchmark/benchmark.h>

using namespace Frostmere::Runtime::Database;

namespace {

// Times a full start-up of the shipped data sets, and three typed cell reads against a registry
// that is set up once before the loop. Both follow the same order: load the manifest, hand it to
// the registry with the remote config service, start the service, then tick the registry once.
const std::filesystem::path DataFolder = std::filesystem::path(BRINDLE_BENCH_CONTENT_DIR) / "data";

void BuildShippedDatabase(benchmark::State& state) {
    // Keeps console output out of the timing.
    Engine::Log::SetConsole(false);
    for (auto _ : state) {
        // Both objects live inside the loop, so their destruction is timed too; the registry,
        // declared second, goes first.
        Engine::RemoteConfigService remote(Engine::RemoteConfigSettings{});
        DatabaseController registry(DatabaseManifest::Load(DataFolder), remote);
        remote.Start();
        registry.Tick(0);
        benchmark::DoNotOptimize(DatabaseController::IsInitialized());
    }
}
BENCHMARK(BuildShippedDatabase)->Unit(benchmark::kMillisecond);

void CellLookup(benchmark::State& state) {
    Engine::Log::SetConsole(false);
    Engine::RemoteConfigService remote(Engine::RemoteConfigSettings{});
    DatabaseController registry(DatabaseManifest::Load(DataFolder), remote);
    remote.Start();
    registry.Tick(0);
    for (auto _ : state) {
        // One iteration is three lookups, so divide the reported time by three for a single read.
        benchmark::DoNotOptimize(DatabaseController::GetInt("Upgrades", "42", "sled"));
        benchmark::DoNotOptimize(DatabaseController::GetFloat("Economy", "chestMultiplier", "value"));
        benchmark::DoNotOptimize(DatabaseController::GetBool("PiggyBank", "enabled", "value"));
    }
}
BENCHMARK(CellLookup);

} // namespace

BENCHMARK_MAIN();
