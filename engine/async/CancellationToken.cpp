/*
 * Keeps the counted state shared by tokens and sources, and works out at each poll whether it is
 * cancelled. A state is cancelled by its own flag, a leaving owner or a cancelled parent state,
 * and it stays cancelled from then on. References take their count when constructed or assigned
 * and give it back in Release, which deletes the state with the last one.
 */
#include "engine/async/CancellationToken.h"

#include "engine/async/OperationCancelledException.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <atomic>

namespace Engine {

namespace {
std::atomic<std::size_t> g_liveStates{0};

// Gone, or on its way out: destroyed itself, under a destroyed parent, or in an unloading scene.
// Seeing it early lets the flow unwind while the owner still exists.
bool OwnerLeaving(Object* o) {
    // Asked only for states that were given an owner, so null means the owner is gone.
    if (!o || o->IsDestroyRequested()) return true;
    GameObject* g = dynamic_cast<GameObject*>(o);
    if (!g)
        if (auto* c = dynamic_cast<Component*>(o)) g = &c->GetGameObject();
    if (!g) return false;
    if (!g->GetScene().IsLoaded()) return true;
    for (; g; g = g->Parent())
        if (g->IsDestroyRequested()) return true;
    return false;
}
} // namespace

std::size_t Detail::LiveCancellationStates() { return g_liveStates.load(); }

Detail::CancellationStateRef::CancellationStateRef(const CancellationStateRef& other) noexcept : _state(other._state) {
    if (_state) _state->count.fetch_add(1, std::memory_order_relaxed);
}

Detail::CancellationStateRef::CancellationStateRef(CancellationStateRef&& other) noexcept : _state(other._state) {
    // A byte copy has no count to hand over: this one takes its own.
    if (other.HoldsCount()) other._state = nullptr;
    else if (_state) _state->count.fetch_add(1, std::memory_order_relaxed);
}

Detail::CancellationStateRef& Detail::CancellationStateRef::operator=(const CancellationStateRef& other) noexcept {
    // Counted before Release, so assigning the last reference to itself does not delete the state
    // in between.
    if (other._state) other._state->count.fetch_add(1, std::memory_order_relaxed);
    Release();
    _home = this;
    _state = other._state;
    return *this;
}

Detail::CancellationStateRef& Detail::CancellationStateRef::operator=(CancellationStateRef&& other) noexcept {
    if (&other == this) return *this;
    // The move constructor either takes over the count or adds one, so taken owns a count of any
    // state it holds; clearing it below stops its destructor from giving that count back.
    CancellationStateRef taken(std::move(other));
    Release();
    _home = this;
    _state = taken._state;
    taken._state = nullptr;
    return *this;
}

void Detail::CancellationStateRef::Release() noexcept {
    CancellationState* state = _state;
    _state = nullptr;
    if (!state || !HoldsCount()) return;
    // fetch_sub returns the value before the subtraction, so 1 means this was the last count.
    // acq_rel makes the earlier writes of the other holders visible before the delete.
    if (state->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete state;
        --g_liveStates;
    }
}

namespace {
Detail::CancellationStateRef NewState() {
    ++g_liveStates;
    // The count starts at 1 and the adopting constructor adds none, so this reference owns that
    // first count.
    return Detail::CancellationStateRef(new Detail::CancellationState());
}
} // namespace

bool Detail::CancellationState::IsCancelled() {
    if (cancelled) return true;
    if (hasOwner && OwnerLeaving(owner.Get())) cancelled = true;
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

CancellationSource::CancellationSource() : _state(NewState()) {}

CancellationSource CancellationSource::CreateLinked(std::initializer_list<CancellationToken> tokens) {
    CancellationSource source;
    // Empty tokens have no state and can never cancel, so they are left out.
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
