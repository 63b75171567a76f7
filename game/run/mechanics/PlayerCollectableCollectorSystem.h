/*
 * Combines the active/inactive logic of PlayerSubsystem with a physics-step tick. The mechanic
 * stays inactive until SetConfig has supplied an offset and a radius; from then on it runs
 * whenever the base class allows it, and other mechanics, such as the magnet, follow it through
 * OnCollected.
 */
#pragma once
// Takes every pickup within a small sphere around the rider, every physics step of a run.
#include "engine/di/Deps.h"
#include "engine/di/EntryPoints.h"
#include "game/run/mechanics/PlayerMechanicsConfigs.h"
#include "game/run/mechanics/PlayerSubsystem.h"

#include <optional>

namespace Frostmere {
class IPlayerEntity;
}
namespace Frostmere::Runtime::Features::Collectables {
class ICollectable;
class ICollectablesService;
} // namespace Frostmere::Runtime::Features::Collectables

namespace Frostmere::Runtime::Features::Player::Mechanics {

class PlayerCollectableCollectorSystem final : public PlayerSubsystem, public Engine::IFixedTickable {
public:
    using Inject = Engine::Deps<Core::Services::IGameStateTracker&, Collectables::ICollectablesService&, IPlayerEntity&>;
    PlayerCollectableCollectorSystem(Core::Services::IGameStateTracker& tracker, Collectables::ICollectablesService& collectables,
                                     IPlayerEntity& player);

    // After each pickup's own collection.
    CallbackList<Collectables::ICollectable&> OnCollected;

    // Copies the configuration and re-evaluates the active state at once, so a mechanic switched
    // on earlier can start here.
    void SetConfig(const PlayerCollectableCollectorConfig& config);
    const std::optional<PlayerCollectableCollectorConfig>& Config() const { return _config; }
    void FixedTick() override;

protected:
    void UpdateActiveState() override;

private:
    Collectables::ICollectablesService* _collectablesService;
    IPlayerEntity* _playerProvider;
    // Empty until the first SetConfig and not cleared afterwards.
    std::optional<PlayerCollectableCollectorConfig> _config;
};

} // namespace Frostmere::Runtime::Features::Player::Mechanics
