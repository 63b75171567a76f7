#pragma once
// Until the level scenes carry the run's pickup types, each pickup a level registers with its
// placeholder ("Collectable": id, kind, amount) gets the real pickup of its kind on the same
// object. A collection of the real pickup collects the placeholder, so the level's own record
// remembers it.
#include "game/levels/Collectables.h"

#include "engine/core/Connection.h"

#include <unordered_map>
#include <vector>

namespace Frostmere {

class Currencies;

namespace Runtime::Features::Collectables {
class CollectableBase;
class ICollectablesService;
} // namespace Runtime::Features::Collectables

class LevelPickupsBridge final : public ICollectablesService {
public:
    LevelPickupsBridge(Runtime::Features::Collectables::ICollectablesService& collectables, Currencies* currencies)
        : _collectables(&collectables), _currencies(currencies) {}

    void Register(Collectable& placeholder) override;
    void Unregister(Collectable& placeholder) override;
    std::size_t Count() const { return _pickups.size(); }

private:
    Runtime::Features::Collectables::ICollectablesService* _collectables;
    Currencies* _currencies;
    std::unordered_map<Collectable*, Runtime::Features::Collectables::CollectableBase*> _pickups;
    std::vector<Engine::Connection> _collected;
};

} // namespace Frostmere
