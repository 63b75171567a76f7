/*
 * Holds plain pointers to the registered pickups and one result buffer that all queries share. It
 * owns no pickup, so each must be unregistered before it is destroyed.
 */
#pragma once
// The game's registry of live pickups, with the allocation-free radius query.
#include "game/run/collectables/ICollectablesService.h"

namespace Frostmere::Runtime::Features::Collectables {

class CollectablesService final : public ICollectablesService {
public:
    CollectablesService() { _queryResultCache.reserve(100); }

    const std::unordered_set<ICollectable*>& Collectables() const override { return _collectables; }
    void Register(ICollectable& collectable) override { _collectables.insert(&collectable); }
    void Unregister(ICollectable& collectable) override { _collectables.erase(&collectable); }
    const std::vector<ICollectable*>& GetInRadius(const Engine::Vector3& center, float radius,
                                                  const std::vector<ICollectable*>* ignoreList = nullptr) override;

private:
    // As a set it ignores a second Register of the same pickup. Its order is unspecified, so query
    // results are not sorted by distance.
    std::unordered_set<ICollectable*> _collectables;
    std::vector<ICollectable*> _queryResultCache;
};

} // namespace Frostmere::Runtime::Features::Collectables
