// Raising an event with ten listeners: the cost every gameplay event pays.
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

using namespace Frostmere;

namespace {

// Measures raising one event type to ten callbacks, first all taking the event, then half of them
// taking no argument. Callbacks are registered before the timed loop, and their connections are
// kept in a vector until the benchmark ends.
struct Listener {
    float total = 0.0f;
    int count = 0;
    void OnSpeed(const SpeedChangedEvent& e) { total += e.speed; }
    void OnAny() { ++count; }
};

void RaiseWithTenBindings(benchmark::State& state) {
    std::array<Listener, 10> listeners;
    std::vector<Engine::Connection> connections;
    // The bus gets the address of each listener, so they sit in a fixed array that never moves
    // them.
    for (auto& l : listeners) connections.push_back(EventBus<SpeedChangedEvent>::Register(&l, &Listener::OnSpeed));
    float speed = 0.0f;
    for (auto _ : state) {
        // The speed changes on every pass, so no two neighbouring events are alike.
        EventBus<SpeedChangedEvent>::Raise(SpeedChangedEvent(speed, 0.5f));
        speed += 1.0f;
    }
    benchmark::DoNotOptimize(listeners[0].total);
}
BENCHMARK(RaiseWithTenBindings);

// Five with the record and five without, as restart listeners are.
void RaiseWithMixedBindings(benchmark::State& state) {
    // Five listeners bound twice each give the same ten bindings as above.
    std::array<Listener, 5> listeners;
    std::vector<Engine::Connection> connections;
    for (auto& l : listeners) {
        connections.push_back(EventBus<SpeedChangedEvent>::Register(&l, &Listener::OnSpeed));
        connections.push_back(EventBus<SpeedChangedEvent>::Register(&l, &Listener::OnAny));
    }
    for (auto _ : state) EventBus<SpeedChangedEvent>::Raise(SpeedChangedEvent(1.0f, 0.0f));
    benchmark::DoNotOptimize(listeners[0].count);
}
BENCHMARK(RaiseWithMixedBindings);

} // namespace

BENCHMARK_MAIN();
