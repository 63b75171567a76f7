// Resolution cost: a single looked up through a child scope, and a transient with dependencies.
#include "engine/di/ContainerBuilder.h"

#include <benchmark/benchmark.h>

using namespace Engine;

namespace {

class IClock {
public:
    virtual ~IClock() = default;
    virtual int Now() const = 0;
};
class Clock : public IClock {
public:
    int Now() const override { return 1; }
};
class Counter {};
// Inject names the constructor's parameters in their order, which tells the container what to
// resolve for them.
class Consumer {
public:
    using Inject = Deps<IClock&, Counter&>;
    Consumer(IClock& c, Counter& n) : clock(&c), counter(&n) {}
    IClock* clock;
    Counter* counter;
};

// The clock is registered only in the parent, so each lookup starts in the child, finds nothing
// there and goes on to the parent.
void ResolveSingleFromChild(benchmark::State& state) {
    ContainerBuilder root;
    root.Register<Clock>(Lifetime::Single).As<IClock>();
    for (int i = 0; i < 50; ++i) root.Register<Counter>(Lifetime::Single); // many registrations under one key
    auto parent = root.Build();
    ContainerBuilder level;
    level.Register<Counter>(Lifetime::Single);
    // The child gets a plain pointer to the parent, so the parent has to live longer. Declared
    // first, it is destroyed last.
    auto child = level.Build(parent.get());
    for (auto _ : state) benchmark::DoNotOptimize(&child->Resolve<IClock>());
}
BENCHMARK(ResolveSingleFromChild);

void ResolveTransientWithDependencies(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration builds a fresh container with the timer stopped, so registration and
        // building stay out of the result.
        state.PauseTiming();
        ContainerBuilder builder;
        builder.Register<Clock>(Lifetime::Single).As<IClock>();
        builder.Register<Counter>(Lifetime::Single);
        builder.Register<Consumer>(Lifetime::Transient);
        auto container = builder.Build();
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(&container->Resolve<Consumer>());
        state.PauseTiming();
        // Tearing down the container is kept out of the timing as well.
        container.reset();
        state.ResumeTiming();
    }
    // Each iteration resolves 100 consumers, so the rate is per resolve.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(ResolveTransientWithDependencies);

} // namespace

BENCHMARK_MAIN();
