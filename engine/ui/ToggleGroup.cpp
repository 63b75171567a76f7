/*
 * Holds weak references to the registered toggles and switches the others off when one goes on.
 * The toggles drive it: they register themselves, report going on, and ask AnyOtherOn before going
 * off.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/ui/Toggle.h"

#include <algorithm>

namespace Engine {

void ToggleGroup::Register(Toggle& toggle) {
    if (std::find(_toggles.begin(), _toggles.end(), Ref<Toggle>(&toggle)) == _toggles.end()) _toggles.emplace_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) {
    // Entries whose toggle no longer exists are swept out as well.
    std::erase_if(_toggles, [&](const Ref<Toggle>& t) { return t.Get() == &toggle || !t; });
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
    for (auto& ref : _toggles) {
        Toggle* t = ref.Get();
        if (!t || t == &on || !t->_isOn) continue;
        // Written directly, past Set and its switch-off check; the caller has already stored its
        // own on state.
        t->_isOn = false;
        t->ShowGraphic();
        if (notify) t->OnValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyOtherOn(const Toggle& toggle) const {
    return std::any_of(_toggles.begin(), _toggles.end(),
                       [&](const Ref<Toggle>& t) { return t.Get() && t.Get() != &toggle && t->IsOn(); });
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
    for (auto& t : _toggles)
        if (t.Get() && t->IsOn()) return t.Get();
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
    bool old = _allowSwitchOff;
    // Without this, Set would refuse to turn off the last toggle.
    _allowSwitchOff = true;
    for (auto& t : _toggles)
        if (t.Get()) t->SetIsOn(false);
    _allowSwitchOff = old;
}

} // namespace Engine
