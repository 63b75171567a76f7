// A whole headless run on each of the first three levels, played by the autoplay driver at the
// executable's headless frame rate. The counter is simulated game seconds per wall second.
#include "tests/game/run/RunWorld.h"

#include "game/run/GameManager.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_HeadlessRun(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        RunTesting::RunWorld world(1, false);
        world.host->LoadNow(level);
        world.Frames(2); // the level's colliders are built, as after a level load
        auto& driver = world.AddDriver(1, 1);
        const double before = world.runtime->GetTime().GameSeconds();
        const auto start = std::chrono::steady_clock::now();
        world.FramesUntil([&] { return driver.Done(); }, 60 * 600);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += world.runtime->GetTime().GameSeconds() - before;
        benchmark::DoNotOptimize(driver.StateHash());
    }
    state.counters["simulated_s"] = benchmark::Counter(simulated / static_cast<double>(state.iterations()));
    state.counters["x_realtime"] = benchmark::Counter(wall > 0 ? simulated / wall : 0);
}

} // namespace

BENCHMARK(BM_HeadlessRun)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
