/*
 * Turns each change to the Play state into a run, announces it, and adds it to the stored total
 * unless an event level is active.
 */
#include "game/shell/counters/CoreRunCounter.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere {

int CoreRunCounterLocalStorage::Load() { return LocalStorage::GetInt(Key, 0); }
void CoreRunCounterLocalStorage::Save(int totalCoreRuns) { LocalStorage::SetInt(Key, totalCoreRuns); }

CoreRunCounter::CoreRunCounter(ICoreRunCounterStorage& storage, std::function<bool()> isEventActive)
    : _storage(storage), _isEventActive(std::move(isEventActive)), _total(storage.Load()) {}

void CoreRunCounter::Start() {
    _subscriptions.push_back(EventBus<GameStateChangedEvent>::Register(this, &CoreRunCounter::OnGameStateChanged));
}

void CoreRunCounter::Dispose() { _subscriptions.clear(); }

void CoreRunCounter::OnGameStateChanged(const GameStateChangedEvent& event) {
    if (event.state == GameState::Play) OnRunStarted();
}

void CoreRunCounter::OnRunStarted() {
    // Announced before the event check, so listeners hear of event runs too and still see the old
    // total.
    _registered();
    // Without a predicate, every run counts.
    if (_isEventActive && _isEventActive()) return;
    ++_total;
    // Saved before the announcement, so listeners find storage and TotalCoreRuns already in step.
    _storage.Save(_total);
    _counted(_total);
}

} // namespace Frostmere
