#pragma once
// The rider's own child scope: the pickup collector and the coin magnet of the rider's objects.
#include "engine/di/LifetimeScope.h"

namespace Frostmere::Runtime::Features::Player {

// The collector and the magnet, each single, as themselves and as their entry points; the
// player installer of the game scene registers the same.
void InstallPlayerMechanics(Engine::ContainerBuilder& builder);

class PlayerLifetimeScope final : public Engine::LifetimeScope {
public:
    const char* TypeName() const override { return "PlayerLifetimeScope"; }

protected:
    void Configure(Engine::ContainerBuilder& builder) override { InstallPlayerMechanics(builder); }
};

} // namespace Frostmere::Runtime::Features::Player
