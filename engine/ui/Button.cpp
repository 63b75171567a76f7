/*
 * Sends primary clicks, submits and direct calls through Press, which ignores them while the
 * button is inactive or not interactable.
 */
#include "engine/ui/Button.h"

#include "engine/ui/PointerEventData.h"

namespace Engine {

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button == PointerButton::Primary) Press();
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    OnClick.Invoke();
}

} // namespace Engine
