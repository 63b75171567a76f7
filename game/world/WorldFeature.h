#pragma once
// The world's part of the game scene: the camera rig, the camera manager and the fog
// controller, registered with the root scope, and the finish effects of each loaded level.
#include "game/shell/composition/GameFeature.h"

namespace Frostmere {

class WorldFeature final : public GameFeature {
public:
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;
};

} // namespace Frostmere
