#pragma once
// One-off fan-out for start-up and load work that runs before the job system is of use: body(i)
// for every i below count, on up to eight threads with the calling one among them. The first
// exception a body throws is rethrown here once every thread has stopped.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

template <class Body> void ParallelFor(std::size_t count, const Body& body) {
    std::atomic<std::size_t> next{0};
    std::mutex failed;
    std::exception_ptr error;
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                body(i);
            } catch (...) {
                std::lock_guard lock(failed);
                if (!error) error = std::current_exception();
            }
        }
    };
    const std::size_t threads = std::min<std::size_t>(count, std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<std::thread> helpers;
    if (threads > 1) helpers.reserve(threads - 1);
    for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
    work();
    for (auto& t : helpers) t.join();
    if (error) std::rethrow_exception(error);
}

} // namespace Engine
