#pragma once
// The tasks' screens in the game's interface. The tasks compose before the interface (their
// installer comes first), so their screens join once the interface is there: this entry comes
// after the interface's features and registers the built views the tasks' components take.
#include "game/shell/composition/GameFeature.h"

namespace Frostmere::Runtime::Features::Quests {

class TasksScreensFeature final : public GameFeature {
public:
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;
};

} // namespace Frostmere::Runtime::Features::Quests
