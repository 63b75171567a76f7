#pragma once
// The conversion offers in the game: the consumable double booster with its popup and store
// blocks, the permanent double booster's block, the limited offer and the repurchase offer with
// their popups and menu buttons.
#include "game/shell/composition/GameFeature.h"

#include <memory>

namespace Frostmere::Store {

struct ConversionOffersKeepings;

class ConversionOffersFeature final : public GameFeature {
public:
    ConversionOffersFeature();
    ~ConversionOffersFeature() override;
    FeatureInstaller Slot() const override { return FeatureInstaller::ConsumableBooster; }
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

private:
    std::unique_ptr<ConversionOffersKeepings> _keepings;
};

} // namespace Frostmere::Store
