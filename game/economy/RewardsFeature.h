#pragma once
// The reward road's part of the game scene: the fallbacks, the stored queue, the applicators in
// their dispatch order, the granting service and the granter controller; the sprite library,
// the reward screen, the flights and the other reward pieces of the interface.
#include "engine/di/IInstaller.h"
#include "game/economy/rewards/ui/SpriteLibrary.h"
#include "game/shell/composition/GameFeature.h"

namespace Frostmere::Runtime::Features::Rewards {

class RewardsInstaller final : public Engine::IInstaller {
public:
    RewardsInstaller() = default;
    explicit RewardsInstaller(Game::Scripts::Runtime::Core::UI::SpritesLibrary::SpriteLibraryStore sprites)
        : _sprites(std::move(sprites)) {}
    void Install(Engine::ContainerBuilder& builder) override;

private:
    Game::Scripts::Runtime::Core::UI::SpritesLibrary::SpriteLibraryStore _sprites;
};

class RewardsFeature final : public GameFeature {
public:
    FeatureInstaller Slot() const override { return FeatureInstaller::Rewards; }
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;
};

} // namespace Frostmere::Runtime::Features::Rewards
