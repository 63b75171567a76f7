/*
 * Gathers the pickups around the rider on each active physics step, lets each one run its own
 * collection and then announces it through OnCollected. Activity is decided in the base class,
 * with one extra condition: a configuration must have been set, so the tick can read it without
 * testing for it.
 */
#include "game/run/mechanics/PlayerCollectableCollectorSystem.h"

#include "game/run/collectables/ICollectable.h"
#include "game/run/collectables/ICollectablesService.h"
#include "game/shell/vfx/IPlayerEntity.h"

namespace Frostmere::Runtime::Features::Player::Mechanics {

PlayerCollectableCollectorSystem::PlayerCollectableCollectorSystem(Core::Services::IGameStateTracker& tracker,
                                                                   Collectables::ICollectablesService& collectables,
                                                                   IPlayerEntity& player)
    : PlayerSubsystem(tracker), _collectablesService(&collectables), _playerProvider(&player) {}

void PlayerCollectableCollectorSystem::SetConfig(const PlayerCollectableCollectorConfig& config) {
    _config = config;
    UpdateActiveState();
}

void PlayerCollectableCollectorSystem::UpdateActiveState() {
    if (!_config) {
        ForceInactive();
        return;
    }
    PlayerSubsystem::UpdateActiveState();
}

void PlayerCollectableCollectorSystem::FixedTick() {
    if (!IsActive()) return;
    const Engine::Vector3 center = _playerProvider->Position() + _config->Offset();
    // The query's list is overwritten by the next query (a collection may start one): copy it.
    const auto found = _collectablesService->GetInRadius(center, _config->Radius());
    // Activity is tested only before the loop, so the pickups already found are still collected
    // when one of them ends the run.
    for (Collectables::ICollectable* pickup : found) {
        pickup->Collect(*_playerProvider, false);
        OnCollected(*pickup);
    }
}

} // namespace Frostmere::Runtime::Features::Player::Mechanics
