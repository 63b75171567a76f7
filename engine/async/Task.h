#pragma once
// A coroutine flow: `Task<T> Flow(...) { co_await scheduler.NextFrame(token); co_return value; }`.
//
// Tasks start at once and run on the main thread until their first wait. The Task object is a
// handle to the result: awaiting it (from one flow at a time) resumes the awaiter when the flow
// ends and rethrows its failure, or OperationCancelledException when it was cancelled. Dropping
// the handle (or calling Forget) does not stop the flow: it runs on, and if it then fails with
// nobody to see it, the failure is logged as an error. Cancellation is never logged.
//
// The coroutine frame lives until the flow has ended and the handle is gone; every wait the
// engine offers ends (at the latest with cancellation when the scheduler shuts down), so frames
// are never stranded.
//
// Write awaiters with a constructor, never as aggregates: GCC 12 destroys the members of an
// aggregate temporary in a co_await expression twice.
#include "engine/async/OperationCancelledException.h"

#include <coroutine>
#include <cstddef>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Engine {

enum class TaskStatus { Running, Succeeded, Faulted, Cancelled };

template <typename T = void>
class Task;

// Coroutine frames alive right now; tests use it to prove nothing leaks.
std::size_t LiveTaskFrames();

namespace Detail {

void CountTaskFrame(int delta);
void ReportUnobservedFailure(const std::exception_ptr& error);

class TaskPromiseBase {
public:
    TaskPromiseBase() { CountTaskFrame(1); }
    ~TaskPromiseBase() { CountTaskFrame(-1); }
    TaskPromiseBase(const TaskPromiseBase&) = delete;
    TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;

    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> handle) noexcept {
            TaskPromiseBase& self = handle.promise();
            std::coroutine_handle<> next = self._continuation ? self._continuation : std::noop_coroutine();
            self._continuation = nullptr;
            self._done = true;
            self.Release(handle);
            return next;
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() noexcept {
        _error = std::current_exception();
        try {
            throw;
        } catch (const OperationCancelledException&) {
            _status = TaskStatus::Cancelled;
        } catch (...) {
            _status = TaskStatus::Faulted;
        }
    }

    TaskStatus Status() const { return _status; }
    bool IsDone() const { return _done; }
    void SetContinuation(std::coroutine_handle<> continuation) {
        if (_continuation) throw std::logic_error("Task: a task can be awaited by one flow at a time; share it through WhenAll");
        _continuation = continuation;
    }
    void MarkObserved() { _observed = true; }
    void Rethrow() {
        _observed = true;
        if (_error) std::rethrow_exception(_error);
    }

    void AddRef() { ++_refs; }
    // The frame goes when both the flow has ended and the handle is gone.
    template <typename P>
    void Release(std::coroutine_handle<P> handle) noexcept {
        if (--_refs > 0) return;
        if (_status == TaskStatus::Faulted && !_observed) ReportUnobservedFailure(_error);
        handle.destroy();
    }

protected:
    void MarkSucceeded() { _status = TaskStatus::Succeeded; }

private:
    std::coroutine_handle<> _continuation;
    std::exception_ptr _error;
    TaskStatus _status = TaskStatus::Running;
    int _refs = 1; // the running flow; the handle adds one
    bool _done = false;
    bool _observed = false;
};

template <typename T>
class TaskPromise final : public TaskPromiseBase {
public:
    Task<T> get_return_object();
    template <typename U>
    void return_value(U&& value) {
        _value.emplace(std::forward<U>(value));
        MarkSucceeded();
    }
    T TakeResult() {
        Rethrow();
        return std::move(*_value);
    }

private:
    std::optional<T> _value;
};

template <>
class TaskPromise<void> final : public TaskPromiseBase {
public:
    Task<void> get_return_object();
    void return_void() { MarkSucceeded(); }
    void TakeResult() { Rethrow(); }
};

} // namespace Detail

template <typename T>
class [[nodiscard]] Task {
public:
    using promise_type = Detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool IsValid() const { return static_cast<bool>(_handle); }
    TaskStatus Status() const { return _handle ? _handle.promise().Status() : TaskStatus::Running; }
    bool IsCompleted() const { return _handle && _handle.promise().IsDone(); }
    bool IsSucceeded() const { return IsCompleted() && Status() == TaskStatus::Succeeded; }
    bool IsFaulted() const { return IsCompleted() && Status() == TaskStatus::Faulted; }
    bool IsCancelled() const { return IsCompleted() && Status() == TaskStatus::Cancelled; }

    // The result of a finished task; rethrows its failure or cancellation.
    T GetResult() {
        if (!IsCompleted()) throw std::logic_error("Task::GetResult: the task has not finished; co_await it");
        return _handle.promise().TakeResult();
    }

    // Lets the flow run on its own; a later failure is logged.
    void Forget() { Reset(); }

    auto operator co_await() noexcept {
        struct Awaiter {
            explicit Awaiter(Handle h) : handle(h) {}
            Handle handle;
            bool await_ready() const noexcept { return !handle || handle.promise().IsDone(); }
            void await_suspend(std::coroutine_handle<> awaiting) { handle.promise().SetContinuation(awaiting); }
            T await_resume() {
                if (!handle) throw std::logic_error("Task: awaiting an empty task");
                return handle.promise().TakeResult();
            }
        };
        return Awaiter(_handle);
    }

private:
    friend class Detail::TaskPromise<T>;
    explicit Task(Handle handle) : _handle(handle) { _handle.promise().AddRef(); }
    void Reset() {
        if (!_handle) return;
        Handle handle = std::exchange(_handle, nullptr);
        handle.promise().Release(handle);
    }

    Handle _handle;
};

namespace Detail {
template <typename T>
Task<T> TaskPromise<T>::get_return_object() {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
} // namespace Detail

} // namespace Engine
