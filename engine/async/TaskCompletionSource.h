#pragma once
// A task completed from outside a coroutine: an HTTP reply, an asset load, a dialog's answer.
// Complete it on the main thread; the awaiting flows resume inside SetResult (or SetException,
// SetCancelled) before it returns. When the last copy of the source goes without completing,
// its tasks end as cancelled, so no flow waits forever on a dropped request.
#include "engine/async/Task.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace Engine {

namespace Detail {
struct Unit {};

template <typename T>
struct CompletionState {
    using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;

    bool Complete() {
        if (done) return false;
        done = true;
        // A resumed flow may start new waits on other states, never on this finished one.
        std::vector<std::coroutine_handle<>> ready = std::move(waiters);
        waiters.clear();
        for (auto h : ready) h.resume();
        return true;
    }

    // Awaiters have constructors: GCC 12 destroys the members of an aggregate temporary in a
    // co_await expression twice.
    struct Awaiter {
        explicit Awaiter(std::shared_ptr<CompletionState> s) : state(std::move(s)) {}
        std::shared_ptr<CompletionState> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume() {
            if (state->error) std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>) return *state->value;
        }
    };
};

template <typename T>
struct CompletionOwner {
    std::shared_ptr<CompletionState<T>> state = std::make_shared<CompletionState<T>>();
    CompletionOwner() = default;
    CompletionOwner(const CompletionOwner&) = delete;
    CompletionOwner& operator=(const CompletionOwner&) = delete;
    ~CompletionOwner() {
        if (!state->done) {
            state->error = std::make_exception_ptr(OperationCancelledException());
            state->Complete();
        }
    }
};

template <typename T>
Task<T> AwaitCompletion(std::shared_ptr<CompletionState<T>> state) {
    typename CompletionState<T>::Awaiter awaiter{std::move(state)};
    if constexpr (std::is_void_v<T>) co_await awaiter;
    else co_return co_await awaiter;
}
} // namespace Detail

template <typename T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : _owner(std::make_shared<Detail::CompletionOwner<T>>()) {}

    // Each call gives a task that ends with the source; each gets a copy of the value.
    Task<T> GetTask() const { return Detail::AwaitCompletion<T>(_owner->state); }

    template <typename U = T>
        requires(!std::is_void_v<U>)
    bool TrySetResult(U value) {
        if (State().done) return false;
        State().value.emplace(std::move(value));
        return State().Complete();
    }
    template <typename U = T>
        requires std::is_void_v<U>
    bool TrySetResult() {
        if (State().done) return false;
        State().value.emplace();
        return State().Complete();
    }
    bool TrySetException(std::exception_ptr error) {
        if (State().done) return false;
        State().error = std::move(error);
        return State().Complete();
    }
    bool TrySetCancelled() { return TrySetException(std::make_exception_ptr(OperationCancelledException())); }
    bool IsCompleted() const { return _owner->state->done; }

private:
    Detail::CompletionState<T>& State() { return *_owner->state; }
    std::shared_ptr<Detail::CompletionOwner<T>> _owner;
};

} // namespace Engine
