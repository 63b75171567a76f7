/*
 * Runs JobSystem on several workers to check index coverage, dependencies, error delivery and
 * shutdown. A handle from one schedule call serves as the dependency of the next, and Complete()
 * blocks until that job is done.
 */
#include "engine/jobs/JobSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

using Engine::JobHandle;
using Engine::JobSystem;

TEST(JobSystem, ParallelForVisitsEveryIndexOnceForAnyBatchSize) {
    JobSystem jobs(4);
    // Includes zero and a batch larger than the 1000 items.
    for (int batch : {0, 1, 7, 128, 5000}) {
        std::vector<std::atomic<int>> hits(1000);
        JobHandle h = jobs.ScheduleParallelFor(1000, batch, [&](int i) { hits[static_cast<std::size_t>(i)]++; });
        h.Complete();
        ASSERT_TRUE(h.IsCompleted());
        for (auto& v : hits) ASSERT_EQ(v.load(), 1) << "batch " << batch;
    }
    JobHandle none = jobs.ScheduleParallelFor(0, 64, [](int) { FAIL(); });
    none.Complete();
    EXPECT_TRUE(JobHandle().IsCompleted());
}

TEST(JobSystem, ChainedJobRunsOnlyAfterItsDependencyAndSeesItsResult) {
    JobSystem jobs(4);
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> sum{0};
        // A plain int suffices: the dependency orders the write, and Complete() makes it visible
        // here.
        int seen = -1;
        std::atomic<bool> release{false};
        // The first job waits, so the chained one is scheduled while it is still running.
        JobHandle build = jobs.ScheduleParallelFor(256, 16, [&](int i) {
            while (!release.load()) {
            }
            sum += i;
        });
        JobHandle measure = jobs.Schedule([&] { seen = sum.load(); }, build);
        // Cannot be flaky, because the first job spins until release is set.
        EXPECT_FALSE(measure.IsCompleted());
        release = true;
        measure.Complete();
        EXPECT_TRUE(build.IsCompleted());
        // The sum of 0 to 255, which is 32640.
        ASSERT_EQ(seen, 255 * 256 / 2);
    }
}

TEST(JobSystem, FailureIsRethrownOnCompleteOnceAndTheChainStillFinishes) {
    JobSystem jobs(2);
    JobHandle bad = jobs.Schedule([] { throw std::runtime_error("broken job"); });
    bool after = false;
    JobHandle next = jobs.Schedule([&] { after = true; }, bad);
    EXPECT_THROW(next.Complete(), std::runtime_error);
    EXPECT_TRUE(after);
    EXPECT_NO_THROW(next.Complete());
    // The error was already delivered through next, so the failed job's own handle stays quiet.
    EXPECT_NO_THROW(bad.Complete());
}

TEST(JobSystem, DestructionWaitsForJobsInFlight) {
    std::atomic<int> done{0};
    {
        JobSystem jobs(2);
        JobHandle first = jobs.ScheduleParallelFor(64, 8, [&](int) { done++; });
        jobs.Schedule([&] { done++; }, first);
    }
    // 64 iterations plus the chained job, whose handle was discarded.
    EXPECT_EQ(done.load(), 65);
}

} // namespace
