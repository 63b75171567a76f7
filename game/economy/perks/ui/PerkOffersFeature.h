#pragma once
// Perk offers in the game scene: the auto-triple shop entry (for the store to place), its popup
// on the popups layer and the popup's session rule.
#include "game/shell/composition/GameFeature.h"

#include <vector>

namespace Frostmere::Runtime::Features::Perks::Base::UI {

class IPerkOfferBlock;

// The perk entries built for the store screen; each is placed by whoever hosts store blocks.
class IPerkOfferBlocks {
public:
    virtual ~IPerkOfferBlocks() = default;
    virtual std::vector<IPerkOfferBlock*> Blocks() = 0;
};

class PerkOffersFeature final : public GameFeature {
public:
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;
};

} // namespace Frostmere::Runtime::Features::Perks::Base::UI
