#pragma once
// The seasonal and returning-player gifts' part of the game scene: the winter gift calendar and
// the welcome-back gift, their popups and the calendar's button on the main menu.
#include "game/shell/composition/GameFeature.h"

#include <memory>

namespace Frostmere::Runtime::Features::Gifts {

struct GiftsKeepings;

class GiftsFeature final : public GameFeature {
public:
    GiftsFeature();
    ~GiftsFeature() override;
    // Its installers fill the calendar's slot and the welcome-back gift's.
    FeatureInstaller Slot() const override { return FeatureInstaller::WinterGiftTrail; }
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

private:
    std::unique_ptr<GiftsKeepings> _keepings;
};

} // namespace Frostmere::Runtime::Features::Gifts
