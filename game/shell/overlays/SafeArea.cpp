/*
 * Turns the safe area in pixels into anchors as fractions of the canvas and applies them to the
 * target rectangle. Start does the first fit, later enables repeat it, and disabling releases the
 * rectangle.
 */
#include "game/shell/overlays/SafeArea.h"

namespace Frostmere::Utility {

void SafeArea::OnEnable() {
    // The first fit happens before the first frame; later enables fit again at once.
    if (_started) Refresh();
    _started = true;
}

void SafeArea::OnDisable() {
    if (target) target->SetDriven(false);
}

void SafeArea::Refresh() {
    if (!target) return;
    if (updateType == static_cast<std::int32_t>(UpdateType::None)) {
        target->SetDriven(false);
        return;
    }
    target->SetDriven(true);
    ISafeAreaTarget::Layout layout;
    target->ApplyLayout(layout);
    const Engine::Vector4 area = target->ScreenSafeArea();
    const Engine::Vector2 canvas = target->CanvasPixelSize();
    if (canvas.x <= 0 || canvas.y <= 0) return;
    const Engine::Vector2 anchorMin{area.x / canvas.x, area.y / canvas.y};
    // On a 1000 by 2000 canvas the area {0, 100, 1000, 1800} gives the minimum (0, 0.05) and the
    // maximum (1, 0.95). A corner whose flag is not set keeps the full-screen 0 or 1.
    const Engine::Vector2 anchorMax{(area.x + area.z) / canvas.x, (area.y + area.w) / canvas.y};
    if (updateType & static_cast<std::int32_t>(UpdateType::Bottom)) layout.anchorMin = anchorMin;
    if (updateType & static_cast<std::int32_t>(UpdateType::Top)) layout.anchorMax = anchorMax;
    target->ApplyLayout(layout);
    // The first measured fit has no stored area, so it counts as a change.
    if (!_lastSafeArea || *_lastSafeArea != area) {
        _lastSafeArea = area;
        OnSafeAreaChanged(layout.anchorMin, layout.anchorMax);
    }
}

} // namespace Frostmere::Utility
