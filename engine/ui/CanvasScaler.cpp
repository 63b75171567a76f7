/*
 * Works out how many screen pixels one canvas unit covers, returning 1 whenever a size or constant
 * it would divide by or scale with is not positive.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float CanvasScaler::ScaleFactorFor(Vector2 screen) const {
    if (_scaleMode == ScaleMode::ConstantPixelSize) return _constantScale > 0 ? _constantScale : 1.0f;
    if (screen.x <= 0 || screen.y <= 0 || _reference.x <= 0 || _reference.y <= 0) return 1.0f;
    float sx = screen.x / _reference.x, sy = screen.y / _reference.y;
    switch (_matchMode) {
    case ScreenMatchMode::Expand: return std::min(sx, sy);
    case ScreenMatchMode::Shrink: return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Logs make halving and doubling cancel: sx 2 and sy 0.5 at match 0.5 give 2^0 = 1.
    float logWidth = std::log2(sx), logHeight = std::log2(sy);
    return std::pow(2.0f, Math::Lerp(logWidth, logHeight, _match));
}

} // namespace Engine
