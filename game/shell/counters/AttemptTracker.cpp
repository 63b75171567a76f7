/*
 * Counts launches by listening for the game state to become Play. The total is loaded once and
 * then kept in memory, while the count for the level goes through storage at each launch. Both
 * counts are written back at once.
 */
#include "game/shell/counters/AttemptTracker.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"

namespace Frostmere {

AttemptTracker::AttemptTracker(const ILevelsProgressionTracker& levels) : _levels(levels) {
    _currentLevelAttempts = PerLevelCount();
    _totalAttempts = LocalStorage::GetInt("o_try", 0);
}

int AttemptTracker::PerLevelCount() {
    const int index = _levels.CurrentLevelInfo().Index;
    // The -1 default stands for no level recorded yet.
    if (index == LocalStorage::GetInt("prev_level", -1)) return LocalStorage::GetInt("a_try", 0);
    LocalStorage::SetInt("prev_level", index);
    return 0;
}

void AttemptTracker::Start() {
    _subscriptions.push_back(EventBus<GameStateChangedEvent>::Register(this, &AttemptTracker::OnGameStateChanged));
}

// Dropping the connections ends the listening; the destructor calls this too, so it must stand
// being called twice.
void AttemptTracker::Dispose() { _subscriptions.clear(); }

void AttemptTracker::OnGameStateChanged(const GameStateChangedEvent& event) {
    if (event.state == GameState::Play) OnRunStarted();
}

void AttemptTracker::OnRunStarted() {
    const int count = PerLevelCount();
    _currentLevelAttempts = count + 1;
    _totalAttempts += 1;
    LocalStorage::SetInt("a_try", count + 1);
    LocalStorage::SetInt("o_try", _totalAttempts);
}

} // namespace Frostmere
