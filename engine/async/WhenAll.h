#pragma once
// Waiting for several flows at once. The flows are already running; these only wait.
//
// WhenAll ends when every task has ended. If any failed it rethrows the first failure (in the
// order given); otherwise, if any was cancelled, it ends as cancelled.
// WhenAny ends with the index of the first task to end (and its value); if that one failed or
// was cancelled, so does WhenAny. The others run on: cancel them through a linked token.
#include "engine/async/TaskCompletionSource.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace Engine {

namespace Detail {
struct FirstError {
    std::exception_ptr failure;
    std::exception_ptr cancellation;
    void Note(std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const OperationCancelledException&) {
            if (!cancellation) cancellation = e;
        } catch (...) {
            if (!failure) failure = e;
        }
    }
    void Rethrow() const {
        if (failure) std::rethrow_exception(failure);
        if (cancellation) std::rethrow_exception(cancellation);
    }
};

template <typename T, typename R>
Task<void> WatchForAny(TaskCompletionSource<R> source, std::size_t index, Task<T> task) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            source.TrySetResult(index);
        } else {
            T value = co_await task;
            source.TrySetResult(R{index, std::move(value)});
        }
    } catch (const OperationCancelledException&) {
        source.TrySetCancelled();
    } catch (...) {
        // A loser's failure has nobody left to see it: log it like any unawaited flow.
        if (!source.TrySetException(std::current_exception())) ReportUnobservedFailure(std::current_exception());
    }
}
} // namespace Detail

inline Task<void> WhenAll(std::vector<Task<void>> tasks) {
    Detail::FirstError errors;
    for (auto& t : tasks) {
        try {
            co_await t;
        } catch (...) {
            errors.Note(std::current_exception());
        }
    }
    errors.Rethrow();
}

template <typename T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    Detail::FirstError errors;
    std::vector<T> results;
    results.reserve(tasks.size());
    for (auto& t : tasks) {
        try {
            results.push_back(co_await t);
        } catch (...) {
            errors.Note(std::current_exception());
        }
    }
    errors.Rethrow();
    co_return results;
}

template <typename... Tasks>
    requires(std::is_same_v<Tasks, Task<void>> && ...)
Task<void> WhenAll(Task<void> first, Tasks... rest) {
    std::vector<Task<void>> tasks;
    tasks.push_back(std::move(first));
    (tasks.push_back(std::move(rest)), ...);
    return WhenAll(std::move(tasks));
}

inline Task<std::size_t> WhenAny(std::vector<Task<void>> tasks) {
    if (tasks.empty()) throw std::invalid_argument("WhenAny: pass at least one task");
    TaskCompletionSource<std::size_t> source;
    for (std::size_t i = 0; i < tasks.size(); ++i) Detail::WatchForAny(source, i, std::move(tasks[i])).Forget();
    return source.GetTask();
}

template <typename T>
Task<std::pair<std::size_t, T>> WhenAny(std::vector<Task<T>> tasks) {
    if (tasks.empty()) throw std::invalid_argument("WhenAny: pass at least one task");
    TaskCompletionSource<std::pair<std::size_t, T>> source;
    for (std::size_t i = 0; i < tasks.size(); ++i) Detail::WatchForAny(source, i, std::move(tasks[i])).Forget();
    return source.GetTask();
}

template <typename... Tasks>
    requires(std::is_same_v<Tasks, Task<void>> && ...)
Task<std::size_t> WhenAny(Task<void> first, Tasks... rest) {
    std::vector<Task<void>> tasks;
    tasks.push_back(std::move(first));
    (tasks.push_back(std::move(rest)), ...);
    return WhenAny(std::move(tasks));
}

} // namespace Engine
