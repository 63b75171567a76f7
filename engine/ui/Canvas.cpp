/*
 * Tells whether a canvas makes its own draw list, searching from the parent so it cannot find
 * itself.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"

namespace Engine {

bool Canvas::IsRootCanvas() const {
    GameObject* parent = GetGameObject().Parent();
    return !parent || _overrideSorting || !parent->GetComponentInParent<Canvas>();
}

} // namespace Engine
