// One headless frame of the render test scene at 1280×720: the whole frame (llvmpipe does the
// GL work in software, so that figure is for reference only) and the engine's own CPU work
// outside the driver (culling, sorting, matrices, particle and instance data).
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/TestScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Fixture {
    Fixture() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Engine::WindowSettings settings;
        settings.headless = true;
        settings.width = 1280;
        settings.height = 720;
        renderer = &runtime.AddSystem<Engine::Renderer>(runtime, settings);
        auto& scene = runtime.Scenes().CreateScene("Bench");
        runtime.Scenes().SetActiveScene(scene);
        Engine::BuildRenderTestScene(scene);
        for (int i = 0; i < 3; ++i) runtime.Frame(1.0 / 60);  // uploads and shader builds
    }
    Engine::Runtime runtime;
    Engine::Renderer* renderer = nullptr;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// The whole frame: the runtime's tick, particles, the renderer's CPU work and the GL driver.
void BM_RenderFrame(benchmark::State& state) {
    auto& f = Shared();
    if (!f.renderer->HasContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    double prepare = 0;
    for (auto _ : state) {
        f.runtime.Frame(1.0 / 60);
        prepare += f.renderer->Stats().prepareSeconds;
    }
    state.counters["engine_cpu_ms"] = prepare * 1000 / static_cast<double>(state.iterations());
    state.counters["draws"] = f.renderer->Stats().drawCalls;
    state.counters["instances"] = static_cast<double>(f.renderer->Stats().instances);
    state.counters["particles"] = static_cast<double>(f.renderer->Stats().particles);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The engine's own share of a frame, without the driver: what must stay at or under 2 ms.
void BM_PrepareFrame(benchmark::State& state) {
    auto& f = Shared();
    for (auto _ : state) f.renderer->PrepareFrame(0.5f);
}
BENCHMARK(BM_PrepareFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
