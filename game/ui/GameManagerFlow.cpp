/*
 * Adapts the game manager to the interface the screens use: its two events are raised again
 * through the adapter's own lists, while state reads and commands are forwarded to the manager as
 * long as it exists.
 */
#include "game/ui/GameManagerFlow.h"

namespace Frostmere::UI {

GameManagerFlow::GameManagerFlow(GameManager& gameManager) : _gameManager(&gameManager) {
    _stoppedConnection = gameManager.OnStopped.Add(
        [this](bool finish, Engine::Vector3 position, Engine::Vector3 direction) { _stopped(finish, position, direction); });
    _thrownConnection = gameManager.OnCoinsThrown.Add([this](const GameOverInfo& info) {
        // All listeners of one throw share this object, so amounts added by one are seen by the
        // others.
        auto rewards = std::make_shared<GameOverRewards>();
        rewards->CoinsCount = info.CoinsCount;
        rewards->GemsCount = info.GemsCount;
        rewards->AirTimeReward = info.AirTimeReward;
        rewards->RunMultiplier = info.RunMultiplier;
        rewards->SpawnPoint = info.SpawnPoint;
        _thrown(rewards);
    });
}

GameManagerFlow::~GameManagerFlow() = default;

GameState GameManagerFlow::CurrentState() const {
    // Once the manager is gone the state reads as None and commands do nothing.
    auto* manager = _gameManager.Get();
    return manager ? manager->GetGameState() : GameState::None;
}

void GameManagerFlow::SetState(GameState state, bool cut) {
    if (auto* manager = _gameManager.Get()) manager->SetState(state, cut);
}

void GameManagerFlow::Restart(bool restartLevel, bool fromGame) {
    if (auto* manager = _gameManager.Get()) manager->Restart(restartLevel, fromGame);
}

} // namespace Frostmere::UI
