#include "engine/ui/SafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

// Anchors become the area's fractions of the screen, with no extra size or offset. An empty area
// means the whole screen; a screen without size changes nothing, which avoids dividing by zero.
void SafeArea::Apply(Vector2 screenSize, const Rect& safeArea) {
    auto* rect = RectTransform::Of(GetGameObject());
    if (!rect || screenSize.x <= 0 || screenSize.y <= 0) return;
    Rect area = safeArea.width > 0 && safeArea.height > 0 ? safeArea : Rect{0, 0, screenSize.x, screenSize.y};
    rect->SetAnchors(area.Min() / screenSize, area.Max() / screenSize);
    rect->SetSizeDelta({0, 0});
    rect->SetAnchoredPosition({0, 0});
}

} // namespace Engine
