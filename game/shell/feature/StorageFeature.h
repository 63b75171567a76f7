#pragma once
// Storage's part of the game scene: the banner shown while progress cannot be saved, and the
// clean points (the end of start-up and of every run) at which the database is backed up.
#include "game/shell/composition/GameFeature.h"

namespace Frostmere {

class StorageFeature final : public GameFeature {
public:
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;
};

} // namespace Frostmere
