/*
 * Turns the taking of a magnet pickup into a spell in which nearby coins fly to the rider. The
 * collector's callback sets the manual flag, the base class decides when that makes the mechanic
 * active, and each active physics step first moves the running pulls and then starts new ones. A
 * coin is marked collected while it flies, which keeps it out of further queries, and is unmarked
 * just before its real collection. Leaving the active state through the base class completes the
 * outstanding pulls and clears the flag.
 */
#include "game/run/mechanics/PlayerMagnetSystem.h"

#include "engine/core/Time.h"
#include "game/run/collectables/ICollectable.h"
#include "game/run/collectables/ICollectablesService.h"
#include "game/run/mechanics/PlayerCollectableCollectorSystem.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/vfx/IPlayerEntity.h"

#include <algorithm>

namespace Frostmere::Runtime::Features::Player::Mechanics {

PlayerMagnetSystem::PlayerMagnetSystem(Core::Services::IGameStateTracker& tracker,
                                       Collectables::ICollectablesService& collectables,
                                       PlayerCollectableCollectorSystem& collector, IPlayerEntity& player, Engine::Time& time)
    : PlayerSubsystem(tracker), _collectablesService(&collectables), _collectableCollectorSystem(&collector),
      _playerProvider(&player), _time(&time) {}

void PlayerMagnetSystem::SetConfig(const PlayerMagnetConfig& config) {
    _config = config;
    UpdateActiveState();
}

void PlayerMagnetSystem::OnInitialize() {
    _collectedConnection = _collectableCollectorSystem->OnCollected.Add([this](Collectables::ICollectable& c) { OnCollect(c); });
}

void PlayerMagnetSystem::OnDispose() {
    _pulls.clear();
    _pulling = false;
    _collectedConnection.Release();
}

void PlayerMagnetSystem::UpdateActiveState() {
    if (!_config || !_config->IsFeatureEnabled()) {
        ForceInactive();
        return;
    }
    PlayerSubsystem::UpdateActiveState();
}

void PlayerMagnetSystem::OnCollect(Collectables::ICollectable& pickup) {
    if (pickup.Kind() != Collectables::PickupKind::Magnet) return;
    _isManualEnabled = true;
    UpdateActiveState();
}

void PlayerMagnetSystem::OnEnabled() {
    _pulling = true;
    EventBus<PlayerMagnetStateChangedEvent>::Raise(PlayerMagnetStateChangedEvent(true));
}

void PlayerMagnetSystem::OnDisabled() {
    // The run has ended with coins in mid-air: they were the rider's already, so they are
    // credited now rather than left reserved and lost.
    FinishPulls();
    _pulling = false;
    // Clears what the pickup switched on, so the next run needs a new magnet pickup or another
    // SetActive(true).
    _isManualEnabled = false;
    // The base class has already cleared the active state by now, so this nested call cannot enter
    // OnDisabled again; it only reports the inactive state once more.
    UpdateActiveState();
    EventBus<PlayerMagnetStateChangedEvent>::Raise(PlayerMagnetStateChangedEvent(false));
}

bool PlayerMagnetSystem::StillRegistered(Collectables::ICollectable* pickup) const {
    // Looks the pointer up in the service's own collection. Callers ask this before touching a
    // stored pickup, since its level can go while a pull is under way.
    return _collectablesService->Collectables().contains(pickup);
}

void PlayerMagnetSystem::FinishPulls() {
    std::vector<Pull> pulls;
    pulls.swap(_pulls);
    for (Pull& pull : pulls) {
        if (!StillRegistered(pull.pickup)) continue; // its level has gone
        pull.pickup->SetPosition(_playerProvider->Position() + _config->AttractionOffset());
        pull.pickup->SetCollected(false);
        pull.pickup->Collect(*_playerProvider, true);
    }
}

void PlayerMagnetSystem::Attract(Collectables::ICollectable& pickup) {
    if (!_pulling) return;
    pickup.SetCollected(true); // no query returns it any more
    Pull pull{&pickup, pickup.Position(), 0.0f};
    // The pull's first step runs at once, as the collection of its own step.
    if (!Advance(pull, _time->FixedDeltaTime())) _pulls.push_back(pull);
}

bool PlayerMagnetSystem::Advance(Pull& pull, float dt) {
    const Engine::Vector3 target = _playerProvider->Position() + _config->AttractionOffset();
    if (pull.elapsed < PullDuration) {
        pull.elapsed += dt;
        const float k = pull.elapsed / PullDuration;
        // The fourth power makes a coin creep at first and rush at the end: at 0.15 s, k is 0.5
        // and t is 0.0625. The target is read anew each step, so the coin follows a moving rider.
        const float t = std::clamp(k * k * k * k, 0.0f, 1.0f);
        pull.pickup->SetPosition(pull.start + (target - pull.start) * t);
        // Even the step that reaches the full duration returns false; the coin sits on the target
        // then and is collected one step later.
        return false;
    }
    pull.pickup->SetPosition(target);
    pull.pickup->SetCollected(false);
    pull.pickup->Collect(*_playerProvider, true);
    return true;
}

void PlayerMagnetSystem::FixedTick() {
    if (!IsActive()) return;
    const float dt = _time->FixedDeltaTime();
    for (std::size_t i = 0; i < _pulls.size();) {
        if (!StillRegistered(_pulls[i].pickup) || Advance(_pulls[i], dt)) _pulls.erase(_pulls.begin() + static_cast<long>(i));
        else ++i;
    }
    if (!IsActive()) return; // a collection may have ended the run
    const auto& found = _collectablesService->GetInRadius(_playerProvider->Position(), _config->Radius());
    // Attracting changes what the next query returns, so the coins are gathered first.
    _attractBuffer.clear();
    for (Collectables::ICollectable* pickup : found) {
        const std::string_view currency = pickup->PaidCurrencyId();
        // Only listed currencies are pulled; other pickups keep their place until the rider
        // reaches them.
        if (!currency.empty() && _currencyWhiteList.contains(currency)) _attractBuffer.push_back(pickup);
    }
    for (auto* coin : _attractBuffer) Attract(*coin);
}

} // namespace Frostmere::Runtime::Features::Player::Mechanics
