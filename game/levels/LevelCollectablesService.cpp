/*
 * Carries the collected state of a level's pickups between storage and the scene. Enabling loads
 * the saved set, restores each pickup from it and listens to those still uncollected; each
 * collection then adds an id and saves the whole set. The scope decides whether the level's id or
 * the event run key is used for both loading and saving. Injection and enabling may come in either
 * order: OnEnable does nothing until the services are set, and Construct calls it again if it came
 * too early.
 */
#include "game/levels/LevelCollectablesService.h"

#include "engine/di/Container.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/levels/LevelController.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere::Runtime::Features::Levels {

void LevelCollectablesService::Inject(Engine::Container& container) {
    // Optional: without the run's pickup registry a level's pickups are only restored, and without
    // the event levels every level is a normal one.
    Construct(container.TryResolve<ICollectablesService>(), container.Resolve<LevelCollectablesPersistenceService>(),
              container.Resolve<EventCollectablesPersistenceService>(), container.TryResolve<ITimeLimitedEventLevelsManager>(),
              container.Resolve<LevelController>());
}

void LevelCollectablesService::Construct(ICollectablesService* collectablesService,
                                         LevelCollectablesPersistenceService& persistence,
                                         EventCollectablesPersistenceService& eventPersistence,
                                         ITimeLimitedEventLevelsManager* eventLevels, LevelController& level) {
    _collectablesService = collectablesService;
    _persistenceService = &persistence;
    _eventPersistenceService = &eventPersistence;
    _eventLevelsManager = eventLevels;
    _level = &level;
    // Built after this component was enabled: catch up now.
    if (IsActiveAndEnabled() && !_enabled) OnEnable();
}

std::vector<Collectable*> LevelCollectablesService::Collectables() const {
    // References whose pickup no longer exists are dropped, so callers get no null pointers.
    std::vector<Collectable*> out;
    for (const auto& ref : _collectables)
        if (auto* c = ref.Get()) out.push_back(c);
    return out;
}

std::string LevelCollectablesService::EventRunKey() const {
    // The key is returned by value, so the empty fallback without an event manager does not
    // dangle.
    return _eventLevelsManager ? _eventLevelsManager->CurrentEventRunKey() : std::string();
}

void LevelCollectablesService::OnEnable() {
    // The persistence pointer doubles as the sign that Construct has run, and _enabled keeps a
    // second call from subscribing and registering twice.
    if (!_persistenceService || _enabled) return; // not injected yet
    _enabled = true;
    _cleared = LocalStorage::AddOnCleared([this] { Reload(); });
    _currentState = IsEventScoped() ? _eventPersistenceService->LoadState(EventRunKey())
                                    : _persistenceService->LoadState(_level->ID());
    for (const auto& ref : _collectables) {
        Collectable* pickup = ref.Get();
        if (!pickup) continue;
        // The state is restored before the subscription is made, so a signal raised by restoring
        // could not be saved as a new collection. Pickups already collected get no subscription at
        // all.
        const bool collected = _currentState.IsCollected(pickup->ID());
        pickup->RestoreState(collected);
        if (!collected) _subscriptions.push_back(pickup->OnCollected().Add([this](ICollectable& c) { OnCollected(c); }));
        if (_collectablesService) _collectablesService->Register(*pickup);
    }
}

void LevelCollectablesService::OnDisable() {
    // A disable that comes before a completed OnEnable has nothing to undo.
    if (!_enabled) return;
    _enabled = false;
    _cleared.Release();
    _subscriptions.clear(); // pickups of an unloading scene may already be gone: that is fine

    if (_collectablesService)
        for (auto* pickup : Collectables()) _collectablesService->Unregister(*pickup);
}

void LevelCollectablesService::OnCollected(ICollectable& collectable) {
    // The ids form a set, so a repeated signal for one pickup leaves the state as it was.
    _currentState.Add(collectable.ID());
    if (IsEventScoped()) _eventPersistenceService->SaveState(EventRunKey(), _currentState);
    else _persistenceService->SaveState(_level->ID(), _currentState);
}

void LevelCollectablesService::Reload() {
    for (auto* pickup : Collectables()) pickup->RestoreState(_currentState.IsCollected(pickup->ID()));
}

} // namespace Frostmere::Runtime::Features::Levels
