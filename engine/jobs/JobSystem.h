#pragma once
// Work for the worker threads: single jobs and parallel-for jobs over an index range, each
// optionally chained after another job. A job's results are read only after its handle
// reports completion (or Complete() has returned); the main thread never shares anything
// else with a job while it runs.
#include "engine/core/ISystem.h"

#include <functional>
#include <memory>

namespace Engine {

namespace Jobs {
struct State;
}

class JobHandle {
public:
    JobHandle() = default;
    // An empty handle counts as completed.
    bool IsCompleted() const;
    // Waits until the job (and the jobs it was chained after) has run. An exception thrown by
    // the job is rethrown here, once.
    void Complete();
    bool IsValid() const { return static_cast<bool>(_state); }

private:
    friend class JobSystem;
    explicit JobHandle(std::shared_ptr<Jobs::State> state) : _state(std::move(state)) {}
    std::shared_ptr<Jobs::State> _state;
};

class JobSystem final : public ISystem {
public:
    // threads: worker threads to use at most; 0 picks one per core.
    explicit JobSystem(int threads = 0);
    // Waits for every job still in flight.
    ~JobSystem() override;
    JobSystem(const JobSystem&) = delete;
    JobSystem& operator=(const JobSystem&) = delete;

    // Runs job on a worker once dependsOn has completed (at once when it is empty).
    JobHandle Schedule(std::function<void()> job, const JobHandle& dependsOn = {});
    // Runs body(i) for every i in [0, count), batchSize indices to a task, after dependsOn.
    JobHandle ScheduleParallelFor(int count, int batchSize, std::function<void(int)> body, const JobHandle& dependsOn = {});

private:
    struct Impl;
    void Launch(const std::shared_ptr<Jobs::State>& state);
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine
