#pragma once
// The data registry in the game: the remote configuration and the data sets it waits for, brought
// up by the start-up's data step, and the economy values the currencies read from it.
#include "game/shell/composition/GameFeature.h"

namespace Frostmere::Runtime::Database {

class ConfigFeature final : public GameFeature {
public:
    void Prepare(Engine::Runtime& runtime, LaunchContext& context) override;
    void AddStartupSteps(Engine::GameObject& startup, LaunchContext& context) override;
};

} // namespace Frostmere::Runtime::Database
