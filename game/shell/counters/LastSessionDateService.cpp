/*
 * Captures the stored date once as the previous session's, then overwrites it with the current
 * server time. Capture is tried at Start, on each request for the date, and when server time
 * becomes valid.
 */
#include "game/shell/counters/LastSessionDateService.h"

#include "engine/core/Log.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"

namespace Frostmere {

LastSessionDateService::LastSessionDateService(IServerTimeProvider& serverTime, ILastSessionDateStorage& storage,
                                               bool verboseLogs)
    : _serverTime(serverTime), _storage(storage), _verbose(verboseLogs) {}

LastSessionDateService::~LastSessionDateService() { Dispose(); }

void LastSessionDateService::Start() {
    _subscriptions.push_back(EventBus<GameStateChangedEvent>::Register(this, &LastSessionDateService::OnGameStateChanged));
    if (TryCapture()) return;
    _validSubscription = _serverTime.OnServerTimeValidChanged().Add([this](bool valid) {
        // Once captured, further validity changes are of no interest.
        if (valid && TryCapture()) StopWaiting();
    });
}

void LastSessionDateService::Dispose() {
    _subscriptions.clear();
    StopWaiting();
}

void LastSessionDateService::StopWaiting() { _validSubscription.Release(); }

void LastSessionDateService::OnGameStateChanged(const GameStateChangedEvent& event) {
    if (event.state == GameState::Play) OnRunStarted();
}

bool LastSessionDateService::TryCapture() {
    if (_captured) return true;
    if (!_serverTime.IsServerTimeValid()) return false;
    DateTime stored;
    // Must be read before the save below, which replaces it. With Monday stored and Wednesday on
    // the server, Monday is kept in memory and Wednesday is written.
    if (_storage.TryLoad(stored)) _previous = stored;
    _captured = true;
    _storage.Save(_serverTime.UtcNow());
    if (_verbose)
        Engine::Log::Info("[LastSessionDateService] Captured. Previous session date (server UTC): {}",
                          _previous ? _previous->ToRoundTrip() : std::string("none"));
    return true;
}

void LastSessionDateService::OnRunStarted() {
    // Saving before the capture would destroy the previous date.
    if (!_captured || !_serverTime.IsServerTimeValid()) return;
    const DateTime now = _serverTime.UtcNow();
    _storage.Save(now);
    if (_verbose) Engine::Log::Info("[LastSessionDateService] Saved current session date (server UTC): {}", now.ToRoundTrip());
}

std::optional<DateTime> LastSessionDateService::PreviousSessionDate() {
    // May be empty because server time is not valid yet or because no date was stored; IsCaptured
    // tells them apart.
    TryCapture();
    return _previous;
}

} // namespace Frostmere
