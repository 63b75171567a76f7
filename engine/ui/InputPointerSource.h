#pragma once
// The UI's pointers read from the input module's devices: the mouse as pointer -1 (with its button)
// and the primary touch as pointer 0. Device positions are pixels from the top-left; the UI's
// are from the bottom-left, so y is flipped with the UI's screen height. While a finger is
// down the mouse is not reported, so the mouse events SDL makes up from touches do not press
// the same control twice. Presses and releases are taken from the devices' queue first, so a
// click shorter than a frame still presses and releases the control under it.
#include "engine/ui/IPointerSource.h"

namespace Engine {

class InputDeviceState;
class UiSystem;

class InputPointerSource final : public IPointerSource {
public:
    InputPointerSource(InputDeviceState& devices, const UiSystem& ui) : _devices(&devices), _ui(&ui) {}
    void ReadPointers(std::vector<PointerSample>& out) override;
    // Arrows, Tab and Shift+Tab, Enter and Space; the gamepad's d-pad and south button.
    void ReadNavigation(std::vector<NavigationInput>& out) override;

private:
    InputDeviceState* _devices;
    const UiSystem* _ui;
    bool _touchWasDown = false;
};

} // namespace Engine
