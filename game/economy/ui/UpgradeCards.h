#pragma once
// The main menu's upgrade cards: one per upgrade, with its level, cycle points and the purchase
// of the next level; the attention punches over affordable cards; the slide-in booster card.
namespace Frostmere {
class GameSceneBuilder;
class UpgradesManager;
} // namespace Frostmere

namespace Frostmere::UI {

// Builds the cards under the menu's upgrades holder once the menu exists.
void AddUpgradeCards(GameSceneBuilder& builder, UpgradesManager& upgrades);

} // namespace Frostmere::UI
