#pragma once
// A trigger that reports only the colliders of the layers it cares about.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "game/shell/storage/CallbackList.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ZorOrodUra::Extensions {

// Whether `layer` is in `mask`: the masked bit read as a signed number must be positive, so
// layer 31 never counts.
bool Includes(std::uint32_t mask, int layer);

} // namespace ZorOrodUra::Extensions

namespace ZorOrodUra {

class InteractionTrigger final : public Engine::Component {
public:
    const char* TypeName() const override { return "InteractionTrigger"; }

    std::uint32_t interactionMask = 0;
    Engine::Ref<Engine::Collider> trigger;
    Frostmere::CallbackList<Engine::Collider&> OnTriggerEnterE;
    Frostmere::CallbackList<Engine::Collider&> OnTriggerExitE;

    void InvokeOnEnter(Engine::Collider& other) { OnTriggerEnterE(other); }
    void InvokeOnExit(Engine::Collider& other) { OnTriggerExitE(other); }
    void SetInteractable(bool on);
    void Show() { SetInteractable(true); }
    void Hide() { SetInteractable(false); }

    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;
};

} // namespace ZorOrodUra
