// Raising an event with ten listeners: the cost every gameplay event pays.
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace Frostmere;

namespace {

struct Listener {
    float total = 0.0f;
    int count = 0;
    void OnSpeed(const SpeedChangedEvent& e) { total += e.speed; }
    void OnAny() { ++count; }
};

void RaiseWithTenBindings(benchmark::State& state) {
    std::array<Listener, 10> listeners;
    for (auto& l : listeners) EventBus<SpeedChangedEvent>::Register(&l, &Listener::OnSpeed);
    float speed = 0.0f;
    for (auto _ : state) {
        EventBus<SpeedChangedEvent>::Raise(SpeedChangedEvent(speed, 0.5f));
        speed += 1.0f;
    }
    benchmark::DoNotOptimize(listeners[0].total);
    for (auto& l : listeners) EventBus<SpeedChangedEvent>::Deregister(&l, &Listener::OnSpeed);
}
BENCHMARK(RaiseWithTenBindings);

// Five with the record and five without, as restart listeners are.
void RaiseWithMixedBindings(benchmark::State& state) {
    std::array<Listener, 5> listeners;
    for (auto& l : listeners) {
        EventBus<SpeedChangedEvent>::Register(&l, &Listener::OnSpeed);
        EventBus<SpeedChangedEvent>::Register(&l, &Listener::OnAny);
    }
    for (auto _ : state) EventBus<SpeedChangedEvent>::Raise(SpeedChangedEvent(1.0f, 0.0f));
    benchmark::DoNotOptimize(listeners[0].count);
    for (auto& l : listeners) {
        EventBus<SpeedChangedEvent>::Deregister(&l, &Listener::OnSpeed);
        EventBus<SpeedChangedEvent>::Deregister(&l, &Listener::OnAny);
    }
}
BENCHMARK(RaiseWithMixedBindings);

} // namespace

BENCHMARK_MAIN();
