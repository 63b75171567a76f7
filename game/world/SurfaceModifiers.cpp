/*
 * Holds the arithmetic that changes a ground's ice factor and the contact handler that ignores
 * points still separated.
 */
#include "game/world/SurfaceModifiers.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <vector>

namespace Frostmere {

float IceFactorModifier::Apply(float ice) const {
    float v = _value;
    // With _value 0.5 and ice 0.8, Set gives 0.5, Add gives 1.3 clamped to 1, and Multiply gives
    // 0.4.
    if (_mode == ModifierMode::Add) v = _value + ice;
    else if (_mode == ModifierMode::Multiply) v = _value * ice;
    return std::clamp(v, 0.0f, 1.0f);
}

void GhostCollisionCatcher::DropGhostContacts(Engine::ContactModification& contact) {
    if (contact.modifiable && contact.separation > 0) contact.ignore = true;
}

void GhostCollisionCatcher::OnEnable() {
    auto* world = GetRuntime().GetSystem<Engine::PhysicsWorld>();
    if (!world) return;
    // The guard prevents a second registration while one is still connected.
    if (!_subscription.Connected()) _subscription = world->AddContactModifier(&DropGhostContacts);
    std::vector<Engine::Collider*> colliders;
    GetGameObject().GetComponentsInChildren(colliders, true);
    // Marking happens on enable, so colliders added below afterwards are not covered by it.
    for (auto* collider : colliders) collider->SetModifiableContacts(true);
}

void GhostCollisionCatcher::OnDisable() { _subscription.Release(); }

} // namespace Frostmere
