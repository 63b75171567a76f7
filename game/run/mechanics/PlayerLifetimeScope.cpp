/*
 * Registers the two mechanics so that the scope both drives them through their entry points and
 * hands them out by concrete type, as the magnet's constructor and the facades request them.
 */
#include "game/run/mechanics/PlayerLifetimeScope.h"

#include "engine/core/Time.h"
#include "engine/di/ContainerBuilder.h"
#include "game/run/collectables/ICollectablesService.h"
#include "game/shell/vfx/IPlayerEntity.h"
#include "game/run/mechanics/PlayerCollectableCollectorSystem.h"
#include "game/run/mechanics/PlayerMagnetSystem.h"

namespace Frostmere::Runtime::Features::Player {

void InstallPlayerMechanics(Engine::ContainerBuilder& builder) {
    using namespace Mechanics;
    // The magnet subscribes to this collector's OnCollected, so it must receive the very instance
    // that is ticked; the single lifetime gives it that.
    builder.Register<PlayerCollectableCollectorSystem>(Engine::Lifetime::Single)
        .As<Engine::IInitializable, Engine::IDisposable, Engine::IFixedTickable>()
        .AsSelf();
    builder.Register<PlayerMagnetSystem>(Engine::Lifetime::Single)
        .As<Engine::IInitializable, Engine::IDisposable, Engine::IFixedTickable>()
        .AsSelf();
}

} // namespace Frostmere::Runtime::Features::Player
