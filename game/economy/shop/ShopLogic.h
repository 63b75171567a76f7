#pragma once
// The skins shop's rules, apart from its view: the order of the cells, the menu's badge, and
// where a scroll to a cell ends.
#include "game/economy/customization/ItemData.h"

#include <vector>

namespace Frostmere::UI::Shop {

// Unlocked items first, locked exclusives last, catalogue order kept inside each group.
std::vector<Customization::ItemData*> OrderForShop(const std::vector<Customization::ItemData*>& items);

// The badge: the balance grew above the best one seen in the shop (maxCurrency), and an item
// priced at or above that best, not exclusive and not owned, has become affordable.
bool ShopHasNotification(const std::vector<Customization::ItemData*>& skins, const std::vector<Customization::ItemData*>& sleds,
                         int maxCurrency, int balance);

// | |a| − |b| | < threshold.
bool Approximately(float a, float b, float threshold);

struct ScrollGeometry {
    float contentHeight = 0, viewportHeight = 0;
    float targetY = 0;       // the target's position in the content's space
    float targetHeight = 0;
    float targetPivotY = 0.5f;
};
// The vertical normalised position (1 = top) that puts the target's top edge at the top of the
// viewport; with a divisor floor of 1 for the frames of a running scroll.
float NormalizedScrollTarget(const ScrollGeometry& g, bool flooredDivisor = false);
// Where a scroll starts: a scroll to the top from the top shows a short movement from 0.9.
float ScrollStart(float current, float target);
// The position after elapsed of duration seconds (an out-sine ease).
float ScrollPosition(float start, float target, float elapsed, float duration);

} // namespace Frostmere::UI::Shop
