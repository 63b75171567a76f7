#pragma once
// Keeps its rectangle inside the screen's safe area (notches, rounded corners). Put it on a
// child that spans its canvas; the layout pass sets its anchors from the safe area.
#include "engine/core/Component.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

class SafeArea : public Component {
public:
    void Apply(Vector2 screenSize, const Rect& safeArea);
};

} // namespace Engine
