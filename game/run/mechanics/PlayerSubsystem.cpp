/*
 * Derives the active state from two flags, the manual switch and the game being in Play, and
 * recomputes it whenever either is set. Listeners of OnStateChanged are called on each
 * recomputation here, changed or not, while OnEnabled and OnDisabled run only on a real
 * transition.
 */
#include "game/run/mechanics/PlayerSubsystem.h"

namespace Frostmere::Runtime::Features::Player {

void PlayerSubsystem::Initialize() {
    _stateConnection = _gameStateTracker->OnGameStateChanged().Add([this](const GameStateTransition& transition) {
        _isGameInPlayMode = transition.CurrentState == GameState::Play;
        UpdateActiveState();
        OnGameStateChange(transition);
    });
    // The current state is read as well, so a mechanic initialized in mid-run does not wait for
    // the next transition.
    _isGameInPlayMode = _gameStateTracker->GetGameState() == GameState::Play;
    UpdateActiveState();
    OnInitialize();
}

void PlayerSubsystem::Dispose() {
    _stateConnection.Release();
    OnDispose();
}

void PlayerSubsystem::SetActive(bool isActive) {
    _isManualEnabled = isActive;
    UpdateActiveState();
}

void PlayerSubsystem::UpdateActiveState() {
    const bool active = _isManualEnabled && _isGameInPlayMode;
    const bool previous = _isActive;
    _isActive = active;
    OnStateChanged(active);
    if (!previous && _isActive) OnEnabled();
    else if (previous && !_isActive) OnDisabled();
}

} // namespace Frostmere::Runtime::Features::Player
