#pragma once
// "Starting a flow again cancels the running one": a slot holds the cancellation of one flow.
//
//   _hintSlot.Start([this](CancellationToken token) { return ShowHint(token); }, ownerToken);
//
// Start cancels the flow started before, links the new token to the given one (usually the
// owner's), and lets the new flow run. Destroying the slot cancels its flow.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"

#include <optional>
#include <utility>

namespace Engine {

class FlowSlot {
public:
    FlowSlot() = default;
    FlowSlot(const FlowSlot&) = delete;
    FlowSlot& operator=(const FlowSlot&) = delete;
    ~FlowSlot() { Cancel(); }

    // Cancels the running flow and hands out the token for the next one.
    CancellationToken Restart(CancellationToken parent = {}) {
        Cancel();
        _source = CancellationSource::CreateLinked({std::move(parent)});
        return _source->Token();
    }

    template <typename MakeFlow>
    void Start(MakeFlow&& makeFlow, CancellationToken parent = {}) {
        std::forward<MakeFlow>(makeFlow)(Restart(std::move(parent))).Forget();
    }

    void Cancel() {
        if (_source) _source->Cancel();
        _source.reset();
    }
    bool HasFlow() const { return _source.has_value(); }

private:
    std::optional<CancellationSource> _source;
};

} // namespace Engine
