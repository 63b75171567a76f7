#pragma once
// Local notifications in the game: the device's notification service for the process, and the
// manager with its three sources in the game scene.
#include "game/shell/composition/GameFeature.h"

namespace Frostmere::Notifications {

class NotificationsFeature final : public GameFeature {
public:
    void Prepare(Engine::Runtime& runtime, LaunchContext& context) override;
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;
};

} // namespace Frostmere::Notifications
