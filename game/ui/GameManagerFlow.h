#pragma once
// The screens' view of the run's game manager.
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "game/run/GameManager.h"
#include "game/ui/IGameFlow.h"

#include <memory>

namespace Frostmere::UI {

class GameManagerFlow final : public IGameFlow {
public:
    explicit GameManagerFlow(GameManager& gameManager);
    ~GameManagerFlow() override;

    GameState CurrentState() const override;
    void SetState(GameState state, bool cut) override;
    void Restart(bool restartLevel, bool fromGame) override;
    // The rider has no booster module yet; the button does nothing until it has.
    void Boost() override {}
    CallbackList<bool, Engine::Vector3, Engine::Vector3>& OnStopped() override { return _stopped; }
    CallbackList<std::shared_ptr<GameOverRewards>>& OnCoinsThrown() override { return _thrown; }

private:
    Engine::Ref<GameManager> _gameManager;
    CallbackList<bool, Engine::Vector3, Engine::Vector3> _stopped;
    CallbackList<std::shared_ptr<GameOverRewards>> _thrown;
    Engine::Connection _stoppedConnection, _thrownConnection;
};

} // namespace Frostmere::UI
