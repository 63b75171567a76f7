#pragma once
// The farm festival's part of the game: the event pass and its controller, the festival gate, the
// event upgrade set, the premium lane's product, the festival's popups and its menu button.
#include "game/shell/composition/GameFeature.h"

#include <memory>

namespace Frostmere::Runtime::Features::LiveOps {

struct FestivalKeepings;

class FestivalFeature final : public GameFeature {
public:
    FestivalFeature();
    ~FestivalFeature() override;
    // Its installers fill the event pass's slot and the festival gate's.
    FeatureInstaller Slot() const override { return FeatureInstaller::EventPass; }
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

private:
    std::unique_ptr<FestivalKeepings> _keepings;
};

} // namespace Frostmere::Runtime::Features::LiveOps
