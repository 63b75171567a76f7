/*
 * Keeps a toggle's state, its graphic and its group in step. Clicks, submits and the public
 * setters all go through Set, which may refuse to switch off, and otherwise stores the state,
 * updates the graphic, tells the group and raises the event.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace Engine {

void Toggle::SetGraphic(Graphic* g) {
    _graphic = g;
    ShowGraphic();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (auto* old = _group.Get()) old->Unregister(*this);
    _group = group;
    if (group) {
        group->Register(*this);
        // A toggle that joins while on wins over the group's current one.
        if (_isOn) group->NotifyToggleOn(*this, true);
    }
}

void Toggle::Set(bool on, bool notify) {
    if (on == _isOn) return;
    ToggleGroup* group = _group.Get();
    // The last toggle on in a group that must keep one stays on.
    if (!on && group && !group->AllowSwitchOff() && !group->AnyOtherOn(*this)) return;
    _isOn = on;
    ShowGraphic();
    // The siblings' events come before this toggle's own, and their listeners already see this one
    // on.
    if (on && group) group->NotifyToggleOn(*this, notify);
    if (notify) OnValueChanged.Invoke(_isOn);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = _graphic.Get()) g->SetEnabled(_isOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    Set(!_isOn, true);
}

void Toggle::OnSubmit() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    Set(!_isOn, true);
}

void Toggle::OnDestroy() {
    if (auto* group = _group.Get()) group->Unregister(*this);
}

} // namespace Engine
