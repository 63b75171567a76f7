#pragma once
// Keeps at most one of its toggles on; with AllowSwitchOff off, exactly one once any is on.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Engine {

class Toggle;

class ToggleGroup : public Component {
public:
    bool AllowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool v) { _allowSwitchOff = v; }
    bool AnyTogglesOn() const;
    Toggle* ActiveToggle() const;
    void SetAllTogglesOff();

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    void NotifyToggleOn(Toggle& toggle, bool notify);
    bool AnyOtherOn(const Toggle& toggle) const;

    bool _allowSwitchOff = false;
    std::vector<Ref<Toggle>> _toggles;
};

} // namespace Engine
