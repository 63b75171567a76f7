#pragma once
// Cancellation for flows. A token is read by the flow; a source cancels it. Tokens are polled,
// never called back, so cancelling from anywhere (an OnDestroy, another flow) is always safe:
// waiting flows see it at the scheduler's next pass and unwind with OperationCancelledException.
//
// A token can also be tied to an owner object (a GameObject or Component): it reads as cancelled
// once destruction of the owner, of a parent of it or of its scene has been asked for. The
// scheduler looks again late in the frame, so a flow unwinds before its owner is freed.
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace Engine {

namespace Detail {
struct CancellationState {
    bool cancelled = false;
    Ref<Object> owner;
    bool hasOwner = false;
    std::vector<std::shared_ptr<CancellationState>> parents;
    bool IsCancelled();
};
} // namespace Detail

class CancellationToken {
public:
    // The empty token is never cancelled.
    CancellationToken() = default;
    static CancellationToken None() { return {}; }
    // Cancelled once the owner is gone or being destroyed.
    static CancellationToken ForOwner(Ref<Object> owner);

    bool IsCancellationRequested() const { return _state && _state->IsCancelled(); }
    bool CanBeCancelled() const { return _state != nullptr; }
    void ThrowIfCancellationRequested() const;

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<Detail::CancellationState> state) : _state(std::move(state)) {}
    std::shared_ptr<Detail::CancellationState> _state;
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
    std::shared_ptr<Detail::CancellationState> _state;
};

} // namespace Engine
