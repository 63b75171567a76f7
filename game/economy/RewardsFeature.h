#pragma once
// The reward road's part of the game scene: the fallbacks, the stored queue, the applicators in
// their dispatch order, the granting service and the granter controller.
#include "engine/di/IInstaller.h"
#include "game/shell/composition/GameFeature.h"

namespace Frostmere::Runtime::Features::Rewards {

class RewardsInstaller final : public Engine::IInstaller {
public:
    void Install(Engine::ContainerBuilder& builder) override;
};

class RewardsFeature final : public GameFeature {
public:
    FeatureInstaller Slot() const override { return FeatureInstaller::Rewards; }
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;
};

} // namespace Frostmere::Runtime::Features::Rewards
