/*
 * Stateless rules for the shop: the cell order, the badge and the scroll maths. For a scroll,
 * NormalizedScrollTarget gives the end, ScrollStart adjusts the beginning and ScrollPosition moves
 * between them.
 */
#include "game/economy/shop/ShopLogic.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::UI::Shop {

std::vector<Customization::ItemData*> OrderForShop(const std::vector<Customization::ItemData*>& items) {
    std::vector<Customization::ItemData*> ordered = items;
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const Customization::ItemData* item) { return !item->IsLockedExclusive(); });
    return ordered;
}

bool ShopHasNotification(const std::vector<Customization::ItemData*>& skins, const std::vector<Customization::ItemData*>& sleds,
                         int maxCurrency, int balance) {
    if (maxCurrency >= balance) return false;
    // The minimum of 1 keeps free items from raising the badge. With a best of 100 and a balance
    // of 150, an item at 120 can count but one at 80 cannot.
    const int floor = std::max(maxCurrency, 1);
    auto wanted = [floor](const Customization::ItemData* item) {
        return !item->IsExclusive() && item->Price() >= floor && !item->IsPurchased() && item->HaveEnoughtCurrency();
    };
    return std::any_of(skins.begin(), skins.end(), wanted) || std::any_of(sleds.begin(), sleds.end(), wanted);
}

bool Approximately(float a, float b, float threshold) { return std::abs(std::abs(a) - std::abs(b)) < threshold; }

float NormalizedScrollTarget(const ScrollGeometry& g, bool flooredDivisor) {
    const float scrollable = g.contentHeight - g.viewportHeight;
    if (scrollable <= 0) return 0;
    const float divisor = flooredDivisor ? std::max(scrollable, 1.0f) : scrollable;
    // With content 1000, viewport 400, targetY -150, height 100 and pivot 0.5, the top edge is at
    // -100, so p = 100 / 600 and the result is about 0.83.
    const float p = -(g.targetY + g.targetHeight * (1 - g.targetPivotY)) / divisor;
    if (p < 0) return 1;
    return 1 - std::min(p, 1.0f);
}

float ScrollStart(float current, float target) {
    if (Approximately(target, current, 0.1f) && Approximately(target, 1, 0.1f)) return 0.9f;
    return current;
}

float ScrollPosition(float start, float target, float elapsed, float duration) {
    // A duration of zero or less jumps straight to the target.
    const float t = duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    const float eased = std::clamp(std::sin(t * 3.14159265f / 2), 0.0f, 1.0f);
    return start + eased * (target - start);
}

} // namespace Frostmere::UI::Shop
