#pragma once
// What the screens need of the game manager: the state (read and change), the run's restart,
// the booster of the rider, and the two callbacks of a run's end. The game manager implements
// it (or an adapter over it); tests drive the screens with a fake.
#include "engine/core/Math.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/types/GameState.h"

#include <memory>

namespace Frostmere::UI {

// The reward record of a stopped run as the end screens see it.
struct GameOverRewards {
    int CoinsCount = 0;
    int GemsCount = 0;
    float AirTimeReward = 0;
    int RunMultiplier = 1; // the ticket multiplier frozen at the launch
    Engine::Vector3 SpawnPoint{0, 0, 0};
    void AddCoins(int amount) { CoinsCount += amount; }
    void AddGems(int amount) { GemsCount += amount; }
};

class IGameFlow {
public:
    virtual ~IGameFlow() = default;
    virtual GameState CurrentState() const = 0;
    virtual void SetState(GameState state, bool cut) = 0;
    virtual void Restart(bool restartLevel, bool fromGame) = 0;
    // The HUD's booster button: boosts when the rider has a booster and one is available.
    virtual void Boost() = 0;
    // (finish, position, direction), once per stopped run, after the state is GameOver.
    virtual CallbackList<bool, Engine::Vector3, Engine::Vector3>& OnStopped() = 0;
    // The rewards of a stop, when they are ready.
    virtual CallbackList<std::shared_ptr<GameOverRewards>>& OnCoinsThrown() = 0;
};

} // namespace Frostmere::UI
