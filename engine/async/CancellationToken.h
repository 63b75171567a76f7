#pragma once
// Cancellation for flows. A token is read by the flow; a source cancels it. Tokens are polled,
// never called back, so cancelling from anywhere (an OnDestroy, another flow) is always safe:
// waiting flows see it at the scheduler's next pass and unwind with OperationCancelledException.
//
// A token can also be tied to an owner object (a GameObject or Component): it reads as cancelled
// once destruction of the owner, of a parent of it or of its scene has been asked for. The
// scheduler looks again late in the frame, so a flow unwinds before its owner is freed.
//
// Tokens and sources share their state by a count that only a copy made by a constructor holds.
// GCC 12 copies an aggregate or a closure made in a co_await's operand byte for byte and then
// destroys both (`co_await Until([token] { ... })`); the byte copy holds no count, so its
// destruction releases nothing.
#include "engine/core/Ref.h"

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace Engine {

namespace Detail {
struct CancellationState;

// A counted reference to a state. It holds a count only while it sits where its constructor
// put it: a byte copy elsewhere reads the same state but neither holds nor releases a count.
class CancellationStateRef {
public:
    CancellationStateRef() = default;
    explicit CancellationStateRef(CancellationState* adopted) : _state(adopted) {}
    CancellationStateRef(const CancellationStateRef& other) noexcept;
    CancellationStateRef(CancellationStateRef&& other) noexcept;
    CancellationStateRef& operator=(const CancellationStateRef& other) noexcept;
    CancellationStateRef& operator=(CancellationStateRef&& other) noexcept;
    ~CancellationStateRef() { Release(); }

    CancellationState* Get() const { return _state; }
    CancellationState* operator->() const { return _state; }
    explicit operator bool() const { return _state != nullptr; }

private:
    bool HoldsCount() const { return _home == this; }
    void Release() noexcept;

    CancellationState* _state = nullptr;
    const CancellationStateRef* _home = this;
};

struct CancellationState {
    std::atomic<int> count{1};
    bool cancelled = false;
    Ref<Object> owner;
    bool hasOwner = false;
    std::vector<CancellationStateRef> parents;
    bool IsCancelled();
};

// States alive right now; tests use it to prove none is freed while still referenced.
std::size_t LiveCancellationStates();
} // namespace Detail

class CancellationToken {
public:
    // The empty token is never cancelled.
    CancellationToken() = default;
    static CancellationToken None() { return {}; }
    // Cancelled once the owner is gone or being destroyed.
    static CancellationToken ForOwner(Ref<Object> owner);

    bool IsCancellationRequested() const { return _state && _state->IsCancelled(); }
    bool CanBeCancelled() const { return static_cast<bool>(_state); }
    void ThrowIfCancellationRequested() const;

private:
    friend class CancellationSource;
    explicit CancellationToken(Detail::CancellationStateRef state) : _state(std::move(state)) {}
    Detail::CancellationStateRef _state;
};

class CancellationSource {
public:
    CancellationSource();
    // Cancelled by Cancel() and also whenever one of the linked tokens is.
    static CancellationSource CreateLinked(std::initializer_list<CancellationToken> tokens);
    // Cancelled by Cancel() and when the owner is destroyed.
    static CancellationSource ForOwner(Ref<Object> owner);

    CancellationToken Token() const { return CancellationToken(_state); }
    void Cancel() { _state->cancelled = true; }
    bool IsCancellationRequested() const { return _state->IsCancelled(); }

private:
    Detail::CancellationStateRef _state;
};

} // namespace Engine
