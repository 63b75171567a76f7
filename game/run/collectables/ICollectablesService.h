#pragma once
// The live pickups of the loaded level and the radius query the collector and the magnet run
// every physics step.
#include "engine/core/Math.h"

#include <unordered_set>
#include <vector>

namespace Frostmere::Runtime::Features::Collectables {

class ICollectable;

class ICollectablesService {
public:
    virtual ~ICollectablesService() = default;
    virtual const std::unordered_set<ICollectable*>& Collectables() const = 0;
    virtual void Register(ICollectable& collectable) = 0;
    virtual void Unregister(ICollectable& collectable) = 0;
    // Uncollected, active pickups touching the sphere. The list is shared and overwritten by the
    // next query: iterate it at once.
    virtual const std::vector<ICollectable*>& GetInRadius(const Engine::Vector3& center, float radius,
                                                          const std::vector<ICollectable*>* ignoreList = nullptr) = 0;
};

} // namespace Frostmere::Runtime::Features::Collectables
