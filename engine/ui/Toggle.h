#pragma once
// An on/off switch: a click flips it, its graphic (a check mark) shows when on, and a group
// keeps at most one of its toggles on.
#include "engine/ui/Selectable.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    UiEvent<bool> OnValueChanged;

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    void SetGraphic(Graphic* g);
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const { return _group.Get(); }

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit() override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool _isOn = false;
    Ref<Graphic> _graphic;
    Ref<ToggleGroup> _group;
};

} // namespace Engine
