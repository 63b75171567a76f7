#pragma once
// The game state as features that only read it see it; the game manager is the one writer.
#include "game/shell/storage/CallbackList.h"
#include "game/shell/types/GameState.h"

namespace Frostmere::Runtime::Core::Services {

struct GameStateTransition {
    GameState CurrentState = GameState::Menu;
    GameState PreviousState = GameState::Menu;
    bool Instant = false;
};

class IGameStateTracker {
public:
    virtual ~IGameStateTracker() = default;
    virtual GameState GetGameState() const = 0;
    virtual CallbackList<const GameStateTransition&>& OnGameStateChanged() = 0;
};

} // namespace Frostmere::Runtime::Core::Services
