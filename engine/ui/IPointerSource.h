#pragma once
// Where the event system reads pointers each frame: the mouse and every touch that is down.
// Positions are screen pixels with the origin at the bottom-left (flip SDL's y).
#include "engine/core/Math.h"

#include <vector>

namespace Engine {

enum class PointerButton { Primary, Secondary, Middle };

struct PointerSample {
    int id = -1;             // -1 the mouse, 0.. touches
    Vector2 position{0, 0};
    bool pressed = false;
    Vector2 scrollDelta{0, 0};
    PointerButton button = PointerButton::Primary; // the mouse button held; touches are primary
};

class IPointerSource {
public:
    virtual ~IPointerSource() = default;
    // Pointers present this frame; a touch that lifted is reported once more, not pressed.
    virtual void ReadPointers(std::vector<PointerSample>& out) = 0;
    // True in the frame a submit control (Enter, Space, a gamepad's south button) goes down.
    virtual bool ReadSubmit() { return false; }
};

} // namespace Engine
