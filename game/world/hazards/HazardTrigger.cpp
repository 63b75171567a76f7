/*
 * Starts its targets when a collider on an accepted layer enters, at most once between restarts
 * while _once is set.
 */
#include "game/world/hazards/HazardTrigger.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace Frostmere {

void HazardTrigger::Awake() {
    _connections.push_back(EventBus<RestartEvent>::Register(this, std::function<void()>([this] { _fired = false; })));
}

void HazardTrigger::OnTriggerEnter(Engine::Collider& other) {
    // The default mask, 4, accepts layer 2, as 4 & 4 is nonzero, and turns away layer 3.
    if ((_riderLayers & (1u << other.GetGameObject().Layer())) == 0) return;
    if (_once && _fired) return;
    Fire();
}

void HazardTrigger::Fire() {
    _fired = true;
    for (auto& target : _targets)
        if (auto* hazard = target.Get()) hazard->StartHazard();
}

} // namespace Frostmere
