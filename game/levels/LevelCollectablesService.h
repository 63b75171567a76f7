/*
 * Declares the component that ties a scene's pickups to their saved state. It holds one in-memory
 * state, loaded on enable and written back on each collection, under a key chosen by the scope.
 * The services arrive through Inject, which forwards them to Construct; calling Construct directly
 * sets up the component without a container.
 */
#pragma once
// The pickups of a level scene: restores which were collected, remembers new collections per
// level (or per event run for event-scoped levels) and registers them with the game.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "game/levels/Collectables.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Frostmere::Runtime::Features::Levels {

class ITimeLimitedEventLevelsManager;
class LevelController;

// Level keys the saved set by the level's id, Event by the current event run's key.
enum class LevelCollectablesScope : std::int32_t { Level = 0, Event = 1 };

class LevelCollectablesService final : public Engine::Component, public Engine::IInjectable {
public:
    // Set from outside; entries may be empty or outlive their pickup, and both cases are skipped.
    std::vector<Engine::Ref<Collectable>> _collectables;
    LevelCollectablesScope _scope = LevelCollectablesScope::Level;

    void Inject(Engine::Container& container) override;
    void Construct(ICollectablesService* collectablesService, LevelCollectablesPersistenceService& persistence,
                   EventCollectablesPersistenceService& eventPersistence, ITimeLimitedEventLevelsManager* eventLevels,
                   LevelController& level);

    std::vector<Collectable*> Collectables() const;
    bool IsEventScoped() const { return _scope == LevelCollectablesScope::Event; }
    std::string EventRunKey() const;
    const LevelCollectablesState& CurrentState() const { return _currentState; }

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "LevelCollectablesService"; }

private:
    void OnCollected(ICollectable& collectable);
    void Reload();

    LevelCollectablesState _currentState;
    // Borrowed, like the service pointers below; this component deletes none of them.
    LevelController* _level = nullptr;
    ICollectablesService* _collectablesService = nullptr;
    LevelCollectablesPersistenceService* _persistenceService = nullptr;
    EventCollectablesPersistenceService* _eventPersistenceService = nullptr;
    ITimeLimitedEventLevelsManager* _eventLevelsManager = nullptr;
    // True between an OnEnable that ran in full and its OnDisable, which keeps the two paired.
    bool _enabled = false;
    Engine::Connection _cleared;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::Runtime::Features::Levels
