/*
 * Announces the pickup's ID and level, then plays its collected effect, in the order in which
 * CollectableBase::Collect calls the two overloads.
 */
#include "game/run/collectables/BoosterCollectable.h"

#include "game/run/collectables/CollectableEvents.h"
#include "game/shell/events/EventBus.h"

namespace Frostmere::Runtime::Features::Collectables {

void BoosterCollectable::OnCollect(bool) { EventBus<BoosterCollectableEvent>::Raise(BoosterCollectableEvent(ID(), _level)); }

void BoosterCollectable::OnCollect(IPlayerEntity&) { _visuals.PlayCollectedAtPosition(Position()); }

} // namespace Frostmere::Runtime::Features::Collectables
