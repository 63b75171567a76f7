/*
 * Answers the radius query with a linear walk over the registered pickups, gathering those whose
 * sphere touches the query sphere.
 */
#include "game/run/collectables/CollectablesService.h"

#include "game/run/collectables/ICollectable.h"

#include <algorithm>

namespace Frostmere::Runtime::Features::Collectables {

const std::vector<ICollectable*>& CollectablesService::GetInRadius(const Engine::Vector3& center, float radius,
                                                                   const std::vector<ICollectable*>* ignoreList) {
    // Clearing keeps the capacity for the next query. It also empties the list returned last time,
    // so that list must not be passed back in as ignoreList.
    _queryResultCache.clear();
    for (ICollectable* pickup : _collectables) {
        if (pickup->IsCollected() || !pickup->IsActive()) continue;
        if (ignoreList && std::find(ignoreList->begin(), ignoreList->end(), pickup) != ignoreList->end()) continue;
        // With radii 0.4 and 1, r is 1.4, and a pickup exactly 1.4 away still counts.
        const float r = pickup->Radius() + radius;
        const Engine::Vector3 d = pickup->Position() - center;
        // Most pickups lie far ahead or behind along the track: reject on z alone first.
        if (d.z * d.z > r * r) continue;
        if (d.x * d.x + d.y * d.y + d.z * d.z <= r * r) _queryResultCache.push_back(pickup);
    }
    return _queryResultCache;
}

} // namespace Frostmere::Runtime::Features::Collectables
