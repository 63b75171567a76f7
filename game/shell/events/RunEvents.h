#pragma once
// Events of the run as a whole: restarts, game states, scores, the run's end and the slingshot.
#include "game/shell/events/IEvent.h"
#include "game/shell/types/EnvironmentType.h"
#include "game/shell/types/GameState.h"
#include "game/shell/types/LevelStartType.h"
#include "game/shell/types/RunInfo.h"

#include "engine/core/Math.h"

#include <utility>

namespace Frostmere {

// A run has been reset; raised last in the restart step with the start type of the new run.
struct RestartEvent : IEvent {
    LevelStartType startType = LevelStartType::New;

    RestartEvent() = default;
    explicit RestartEvent(LevelStartType type) : startType(type) {}
};

struct GameStateChangedEvent : IEvent {
    GameState state = GameState::Menu;
    GameState previousState = GameState::Menu;
    bool cut = false;    // passed through from the state-change request
    bool finish = false; // always false as raised

    GameStateChangedEvent() = default;
    GameStateChangedEvent(GameState newState, GameState previous, bool isCut, bool isFinish)
        : state(newState), previousState(previous), cut(isCut), finish(isFinish) {}
};

struct ScoreChangedEvent : IEvent {
    float score01 = 0.0f; // the clamped score as given
    float score = 0.0f;   // never negative

    ScoreChangedEvent() = default;
    ScoreChangedEvent(float rawScore, float clampedScore);
};

struct BestScoreChangedEvent : IEvent {
    float score01 = 0.0f; // score over level length, 0..1; 0 for a level without length
    float score = 0.0f;   // never negative

    BestScoreChangedEvent() = default;
    BestScoreChangedEvent(float rawScore, float levelLenght);
};

// isCompleted: the run ended at the level's finish.
struct RunEndedEvent : IEvent {
    RunInfo runInfo;
    bool isCompleted = false;

    RunEndedEvent() = default;
    RunEndedEvent(RunInfo info, bool completed) : runInfo(std::move(info)), isCompleted(completed) {}
};

// The surface kind under the grounded rider has been determined.
struct EnvironmentChangedEvent : IEvent {
    EnvironmentType environment = EnvironmentType::Snow;

    EnvironmentChangedEvent() = default;
    explicit EnvironmentChangedEvent(EnvironmentType type) : environment(type) {}
};

// The slingshot's pull changed while the player pulls.
struct SlingshotLaunchForceChangedEvent : IEvent {
    Engine::Vector2 launchForce{0.0f, 0.0f};

    SlingshotLaunchForceChangedEvent() = default;
    explicit SlingshotLaunchForceChangedEvent(Engine::Vector2 force) : launchForce(force) {}
};

// The player released the slingshot; isSuccess is false when the launch did not happen.
struct SlingshotLaunchedEvent : IEvent {
    bool isSuccess = false;
    Engine::Vector2 launchForce{0.0f, 0.0f};

    SlingshotLaunchedEvent() = default;
    SlingshotLaunchedEvent(bool success, Engine::Vector2 force) : isSuccess(success), launchForce(force) {}
};

} // namespace Frostmere
