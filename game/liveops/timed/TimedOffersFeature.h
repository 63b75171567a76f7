#pragma once
// The timed store offers' part of the game scene: the chain offer, the piggy bank and Black
// Friday, their products, their popups and their buttons on the main menu's right panel.
#include "game/shell/composition/GameFeature.h"

#include <memory>

namespace Frostmere::Runtime::Features::TimedOffers {

struct TimedOffersKeepings;

class TimedOffersFeature final : public GameFeature {
public:
    TimedOffersFeature();
    ~TimedOffersFeature() override;
    // Its installers also fill the piggy bank's slot and Black Friday's.
    FeatureInstaller Slot() const override { return FeatureInstaller::ChainOffer; }
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

private:
    std::unique_ptr<TimedOffersKeepings> _keepings;
};

} // namespace Frostmere::Runtime::Features::TimedOffers
