/*
 * Passes trigger events on to the callback lists only when the other collider's layer is in the
 * mask, and switches the trigger's own collider on or off.
 */
#include "game/shell/utility/InteractionTrigger.h"

#include "engine/core/GameObject.h"

namespace ZorOrodUra::Extensions {

bool Includes(std::uint32_t mask, int layer) {
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so those layers
    // are refused first.
    if (layer < 0 || layer > 31) return false;
    return static_cast<std::int32_t>(mask & (1u << layer)) > 0;
}

} // namespace ZorOrodUra::Extensions

namespace ZorOrodUra {

void InteractionTrigger::SetInteractable(bool on) {
    if (auto* collider = trigger.Get()) collider->SetEnabled(on);
}

void InteractionTrigger::OnTriggerEnter(Engine::Collider& other) {
    if (Extensions::Includes(interactionMask, other.GetGameObject().Layer())) OnTriggerEnterE(other);
}

void InteractionTrigger::OnTriggerExit(Engine::Collider& other) {
    if (Extensions::Includes(interactionMask, other.GetGameObject().Layer())) OnTriggerExitE(other);
}

} // namespace ZorOrodUra
