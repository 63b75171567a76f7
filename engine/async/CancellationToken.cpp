#include "engine/async/CancellationToken.h"

#include "engine/async/OperationCancelledException.h"

namespace Engine {

bool Detail::CancellationState::IsCancelled() {
    if (cancelled) return true;
    if (hasOwner) {
        Object* o = owner.Get();
        if (!o || o->IsDestroyRequested()) cancelled = true;
    }
    for (std::size_t i = 0; !cancelled && i < parents.size(); ++i)
        if (parents[i]->IsCancelled()) cancelled = true;
    // Once cancelled, the parents no longer matter; let them go.
    if (cancelled) parents.clear();
    return cancelled;
}

CancellationToken CancellationToken::ForOwner(Ref<Object> owner) { return CancellationSource::ForOwner(owner).Token(); }

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCancelledException();
}

CancellationSource::CancellationSource() : _state(std::make_shared<Detail::CancellationState>()) {}

CancellationSource CancellationSource::CreateLinked(std::initializer_list<CancellationToken> tokens) {
    CancellationSource source;
    for (const auto& token : tokens)
        if (token._state) source._state->parents.push_back(token._state);
    return source;
}

CancellationSource CancellationSource::ForOwner(Ref<Object> owner) {
    CancellationSource source;
    source._state->owner = owner;
    source._state->hasOwner = true;
    return source;
}

} // namespace Engine
