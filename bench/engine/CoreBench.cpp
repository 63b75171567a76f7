// One frame of a scene with many ticking objects: the cost of the main loop itself.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <benchmark/benchmark.h>

namespace {

struct Spin : Engine::Component {
    float angle = 0;
    void Update() override { angle += GetTime().DeltaTime(); }
};

// The objects are created before the timed loop, so only the frame that ticks them is measured.
void BM_FrameWithTickingObjects(benchmark::State& state) {
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.Scenes().CreateScene("Bench");
    for (int i = 0; i < state.range(0); ++i) scene.CreateObject().AddComponent<Spin>();
    runtime.Frame(1.0 / 60.0); // starts
    for (auto _ : state) runtime.Frame(1.0 / 60.0);
    // Objects times frames: with 10000 objects, 50 iterations count as 500000 items, which makes
    // the rate one of ticks and not of frames.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithTickingObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CreateAndDestroyObjects(benchmark::State& state) {
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.Scenes().CreateScene("Bench");
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) Engine::Destroy(scene.CreateObject());
        // The frame belongs to the timed work, so whatever Destroy leaves for the frame to finish
        // is measured too.
        runtime.Frame(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CreateAndDestroyObjects)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
