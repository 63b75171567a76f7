#include "engine/async/CancellationToken.h"

#include "engine/async/OperationCancelledException.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace Engine {

namespace {
// Gone, or on its way out: destroyed itself, under a destroyed parent, or in an unloading scene.
// Seeing it early lets the flow unwind while the owner still exists.
bool OwnerLeaving(Object* o) {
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
