// A whole headless run on each of the first three levels, played by the autoplay driver at the
// executable's headless frame rate. The counter is simulated game seconds per wall second.
#include "tests/game/run/RunWorld.h"

#include "game/run/GameManager.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"

#include <benchmark/benchmark.h>

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

// Every heap allocation of the process is counted, so a frame that allocates shows. With
// BRINDLEHOP_ALLOC_STACKS set, each one inside a counted ride frame prints its call stack.
namespace {
std::atomic<std::size_t> g_allocations{0};
bool g_printStacks = false;
thread_local bool g_inHook = false;

void PrintStack() {
    if (g_inHook) return;
    g_inHook = true;
    void* frames[40];
    const int n = backtrace(frames, 40);
    static const char line[] = "-- allocation in a ride frame:\n";
    (void)!write(2, line, sizeof line - 1);
    backtrace_symbols_fd(frames, n, 2);
    g_inHook = false;
}
} // namespace
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_printStacks) PrintStack();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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

// Heap allocations while a run is under way: 1,000 frames of play (across runs when one ends,
// restarts and the frames that end a ride left out), after the first ride has settled in. The
// frame in which the player stops ends the ride (its results are written, the state leaves
// play), so it is left out with them.
void BM_RideAllocations(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double perFrame = 0;
    std::size_t worstFrame = 0;
    for (auto _ : state) {
        RunTesting::RunWorld world(1, false);
        world.host->LoadNow(level);
        world.Frames(2);
        world.AddDriver(1000, 1);
        auto playing = [&] { return world.run.gameManager->GetGameState() == Frostmere::GameState::Play; };
        world.FramesUntil(playing, 60 * 60);
        world.Frames(30);
        // The frame in which a ride ends (its results are stored) belongs to the restart too.
        int rideEnds = 0;
        auto onEnd = Frostmere::EventBus<Frostmere::RunEndedEvent>::Register(&rideEnds, [&rideEnds] { ++rideEnds; });
        std::size_t total = 0;
        int frames = 0;
        for (int guard = 0; frames < 1000 && guard < 60 * 600; ++guard) {
            if (!playing()) {
                world.Frames(1);
                continue;
            }
            const std::size_t before = g_allocations.load(std::memory_order_relaxed);
            const int endsBefore = rideEnds;
            const bool printStacks = std::getenv("BRINDLEHOP_ALLOC_STACKS") != nullptr;
            g_printStacks = printStacks;
            world.Frames(1);
            g_printStacks = false;
            const std::size_t count = g_allocations.load(std::memory_order_relaxed) - before;
            if (!playing() || rideEnds != endsBefore) {
                if (count && printStacks) std::fputs("-- (the frame above ends a ride: not counted)\n", stderr);
                continue;
            }
            total += count;
            worstFrame = std::max(worstFrame, count);
            ++frames;
        }
        perFrame = frames ? static_cast<double>(total) / frames : 0;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(perFrame);
    state.counters["worst_frame_allocs"] = benchmark::Counter(static_cast<double>(worstFrame));
}

} // namespace

BENCHMARK(BM_HeadlessRun)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RideAllocations)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
