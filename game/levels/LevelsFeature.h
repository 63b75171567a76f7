#pragma once
// The levels' part of the game: the asset loader and the catalog step at start-up, the level
// component types, the levels installer, the levels manager's row of the core services and the
// game scene's level components.
#include "game/shell/composition/GameFeature.h"

namespace Frostmere::Runtime::Features::Levels {

class LevelsFeature final : public GameFeature {
public:
    FeatureInstaller Slot() const override { return FeatureInstaller::Levels; }
    void AddStartupSteps(Engine::GameObject& startup, LaunchContext& context) override;
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;
};

} // namespace Frostmere::Runtime::Features::Levels
