#include "game/economy/ui/UpgradeCards.h"

namespace Frostmere::UI {

void AddUpgradeCards(GameSceneBuilder&, UpgradesManager&) {}

} // namespace Frostmere::UI
