#include "engine/ui/Button.h"

namespace Engine {

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    OnClick.Invoke();
}

} // namespace Engine
