#pragma once
// Chests in the game scene: the opening service and the regular chest's small world, the coin
// and gem fountains, the chest screens, the menu's timed chest button and the free chest.
#include "engine/di/IInstaller.h"
#include "game/shell/composition/GameFeature.h"

namespace Frostmere::Runtime::Features::Chests {

class FreeChestInstaller final : public Engine::IInstaller {
public:
    void Install(Engine::ContainerBuilder& builder) override;
};

class ChestsFeature final : public GameFeature {
public:
    FeatureInstaller Slot() const override { return FeatureInstaller::FreeChest; }
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;
};

} // namespace Frostmere::Runtime::Features::Chests
