#pragma once
// The skins shop's part of the game scene: its window on the screens layer, its preview stage,
// and the menu's SKINS button and badge.
#include "game/shell/composition/GameFeature.h"

namespace Frostmere::UI::Shop {

class SkinsShopFeature final : public GameFeature {
public:
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;
};

} // namespace Frostmere::UI::Shop
