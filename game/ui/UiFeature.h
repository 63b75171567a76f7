#pragma once
// The interface's part of the game scene: the canvas with every screen, the managers and the
// level-end services, registered with the game scene's root scope.
#include "game/shell/composition/GameFeature.h"

namespace Frostmere::UI {

class UiFeature final : public GameFeature {
public:
    FeatureInstaller Slot() const override { return FeatureInstaller::GameOver; }
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;
};

} // namespace Frostmere::UI
