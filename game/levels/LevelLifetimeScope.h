#pragma once
// The level scene's scope: a child of the game scene's scope that holds the level controller
// and the pickup persistence of this level.
#include "engine/core/Ref.h"
#include "engine/di/LifetimeScope.h"
#include "game/levels/LevelController.h"

namespace Frostmere::Runtime::Features::Levels {

class LevelLifetimeScope final : public Engine::LifetimeScope {
public:
    Engine::Ref<LevelController> _levelController;

    const char* TypeName() const override { return "LevelLifetimeScope"; }

protected:
    void Configure(Engine::ContainerBuilder& builder) override;
    // The game scene's scope lives in another scene.
    Engine::LifetimeScope* FindParent() const override;
};

} // namespace Frostmere::Runtime::Features::Levels
