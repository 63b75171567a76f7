#pragma once
// The live offers' part of the game scene: the coin rush and the Christmas offer, their clock,
// their products, their popups and their buttons on the main menu's right panel.
#include "game/shell/composition/GameFeature.h"

#include <memory>

namespace Frostmere::Runtime::Features::LiveOps {

struct LiveOpsKeepings;

class LiveOpsFeature final : public GameFeature {
public:
    LiveOpsFeature();
    ~LiveOpsFeature() override;
    // Its installers fill the coin rush's slot and the Christmas offer's.
    FeatureInstaller Slot() const override { return FeatureInstaller::CoinRush; }
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

private:
    std::unique_ptr<LiveOpsKeepings> _keepings;
};

} // namespace Frostmere::Runtime::Features::LiveOps
