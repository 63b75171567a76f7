#pragma once
// A selectable that fires OnClick when a press and its release land on it.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> OnClick;
    void OnPointerClick(PointerEventData& data) override;
    // As a click would, for code and keyboard shortcuts.
    void Press();
};

} // namespace Engine
