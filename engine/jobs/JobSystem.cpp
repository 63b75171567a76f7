#include "engine/jobs/JobSystem.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Engine {

namespace Jobs {
struct State {
    std::function<void()> work;
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::function<void()>> continuations;  // guarded by mutex until done
    std::shared_ptr<State> dependency;                 // kept so Complete() can rethrow in order
    std::exception_ptr error;

    // Runs then on completion; at once when already complete.
    void Then(std::function<void()> then) {
        {
            std::lock_guard lock(mutex);
            if (!done.load(std::memory_order_acquire)) {
                continuations.push_back(std::move(then));
                return;
            }
        }
        then();
    }

    void Finish() {
        std::vector<std::function<void()>> next;
        {
            std::lock_guard lock(mutex);
            done.store(true, std::memory_order_release);
            next.swap(continuations);
        }
        finished.notify_all();
        for (auto& n : next) n();
    }
};
} // namespace Jobs

struct JobSystem::Impl {
    explicit Impl(int threads) : arena(threads) {}
    tbb::task_arena arena;
    // Jobs handed to the arena and not yet finished; the destructor waits for none.
    std::mutex mutex;
    std::condition_variable idle;
    int inFlight = 0;
};

bool JobHandle::IsCompleted() const { return !_state || _state->done.load(std::memory_order_acquire); }

void JobHandle::Complete() {
    if (!_state) return;
    if (!_state->done.load(std::memory_order_acquire)) {
        std::unique_lock lock(_state->mutex);
        _state->finished.wait(lock, [this] { return _state->done.load(std::memory_order_acquire); });
    }
    // The dependency's failure comes first: this job saw its unfinished result.
    for (Jobs::State* s = _state.get(); s; s = s->dependency.get()) {
        if (s->error) {
            auto error = std::exchange(s->error, nullptr);
            std::rethrow_exception(error);
        }
    }
}

JobSystem::JobSystem(int threads) {
    const int cores = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    _impl = std::make_unique<Impl>(threads > 0 ? std::max(threads, 2) : cores);
}

JobSystem::~JobSystem() {
    std::unique_lock lock(_impl->mutex);
    _impl->idle.wait(lock, [this] { return _impl->inFlight == 0; });
}

void JobSystem::Launch(const std::shared_ptr<Jobs::State>& state) {
    {
        std::lock_guard lock(_impl->mutex);
        ++_impl->inFlight;
    }
    // Enqueued, not spawned from inside execute(): a task spawned into the pool of a thread that
    // then leaves the arena could sit there unseen by sleeping workers, and its waiter with it.
    Impl* impl = _impl.get();
    impl->arena.enqueue([impl, state] {
        try {
            state->work();
        } catch (...) {
            state->error = std::current_exception();
        }
        state->work = nullptr;
        state->Finish();
        std::lock_guard lock(impl->mutex);
        if (--impl->inFlight == 0) impl->idle.notify_all();
    });
}

JobHandle JobSystem::Schedule(std::function<void()> job, const JobHandle& dependsOn) {
    auto state = std::make_shared<Jobs::State>();
    state->work = std::move(job);
    state->dependency = dependsOn._state;
    if (dependsOn._state) dependsOn._state->Then([this, state] { Launch(state); });
    else Launch(state);
    return JobHandle(state);
}

JobHandle JobSystem::ScheduleParallelFor(int count, int batchSize, std::function<void(int)> body, const JobHandle& dependsOn) {
    const int grain = std::max(batchSize, 1);
    return Schedule(
        [count, grain, body = std::move(body)] {
            if (count <= 0) return;
            tbb::parallel_for(
                tbb::blocked_range<int>(0, count, static_cast<std::size_t>(grain)),
                [&body](const tbb::blocked_range<int>& r) {
                    for (int i = r.begin(); i != r.end(); ++i) body(i);
                },
                tbb::simple_partitioner());
        },
        dependsOn);
}

} // namespace Engine
