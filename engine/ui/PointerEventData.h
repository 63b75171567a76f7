#pragma once
// One pointer's state as handlers see it. Positions are canvas-world pixels (y up).
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/ui/IPointerSource.h"

namespace Engine {

struct PointerEventData {
    int pointerId = 0;          // -1 the mouse, 0.. touches
    PointerButton button = PointerButton::Primary; // the button of the current press
    Vector2 position{0, 0};
    Vector2 delta{0, 0};
    Vector2 pressPosition{0, 0};
    Vector2 scrollDelta{0, 0};
    Ref<GameObject> hovered;    // the object under the pointer (the hit graphic's)
    Ref<GameObject> press;      // the object that took the press
    Ref<GameObject> drag;       // the object that takes the drag
    bool pressed = false;
    bool dragging = false;
    bool eligibleForClick = false;
    double pressTime = 0;
    int clickCount = 0;
    bool used = false;          // a handler set it to stop the event going further up
};

} // namespace Engine
