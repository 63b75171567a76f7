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

// One press of a key or button that moves the keyboard focus or presses the focused control.
struct NavigationInput {
    enum class Move { Up, Down, Left, Right, Next, Previous, Submit };
    Move move = Move::Submit;
    // Arrows, Space, the d-pad and the south button also steer and launch during a run.
    bool sharedWithPlay = false;
};

class IPointerSource {
public:
    virtual ~IPointerSource() = default;
    // Pointers present this frame; a touch that lifted is reported once more, not pressed.
    virtual void ReadPointers(std::vector<PointerSample>& out) = 0;
    // Focus moves and submits since the last call, oldest first.
    virtual void ReadNavigation(std::vector<NavigationInput>&) {}
};

} // namespace Engine
