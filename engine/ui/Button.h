#pragma once
// A selectable that fires OnClick when a press and its release land on it.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    UiEvent<> OnClick;
    // Only the primary button clicks.
    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit() override { Press(); }
    // As a click would, for code and keyboard shortcuts.
    void Press();
};

} // namespace Engine
