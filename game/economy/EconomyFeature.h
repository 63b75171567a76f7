#pragma once
// The economy's part of the game: what it keeps for the whole process (the upgrades, the
// catalogues, the tier table), its installer, its core service row (perks), the skin and sled
// start-up steps and the menu's upgrade cards.
#include "engine/di/IInstaller.h"
#include "game/shell/composition/GameFeature.h"

#include <memory>

namespace Frostmere::Runtime::Features::Economy {

struct EconomyKeepings;

// Registers, in this order: the collect target registry, the multiplier state and service, then
// the upgrades, the catalogues, the tickets switch and the run's faces of them.
class EconomyInstaller final : public Engine::IInstaller {
public:
    explicit EconomyInstaller(EconomyKeepings& keepings) : _keepings(keepings) {}
    void Install(Engine::ContainerBuilder& builder) override;

private:
    EconomyKeepings& _keepings;
};

class EconomyFeature final : public GameFeature {
public:
    EconomyFeature();
    ~EconomyFeature() override;
    FeatureInstaller Slot() const override { return FeatureInstaller::Economy; }
    void Prepare(Engine::Runtime& runtime, LaunchContext& context) override;
    void AddStartupSteps(Engine::GameObject& startup, LaunchContext& context) override;
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

private:
    EconomyKeepings& Keepings(LaunchContext& context);
    std::unique_ptr<EconomyKeepings> _keepings;
};

} // namespace Frostmere::Runtime::Features::Economy
