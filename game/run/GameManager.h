#pragma once
// Owns the game-state machine and the flow of one run: a loaded level places the slingshot and
// resets the run; a launch starts Play; the farthest z becomes the score; leaving the terrain
// or reaching the finish ends the run; a stop goes to the run processor, GameOver, the run-end
// analytics and the hill-helper offer before the end screens hear of it.
#include "engine/core/Component.h"
#include "engine/async/FlowSlot.h"
#include "engine/core/Connection.h"
#include "engine/core/Math.h"
#include "engine/di/IInjectable.h"
#include "game/run/GameOverInfo.h"
#include "game/run/IGameStateTracker.h"
#include "game/run/ProgressTracker.h"
#include "game/run/RunInterfaces.h"
#include "game/shell/types/IRideLinks.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/types/GameState.h"
#include "game/shell/types/LevelStartType.h"
#include "game/shell/types/RunInfo.h"

#include <cstdint>
#include <vector>

namespace Frostmere {

struct LevelLoadingEndEvent;
class IUpgradeShowcase;
namespace Upgrades {
struct UpgradeLevelUpEvent;
}
struct SlingshotLaunchedEvent;
class GameOverProcessor;
class PlayerController;
class SlingshotController;

class GameManager final : public Engine::Component,
                          public Engine::IInjectable,
                          public Runtime::Core::Services::IGameStateTracker {
public:
    using GameStateTransition = Runtime::Core::Services::GameStateTransition;

    CallbackList<const GameOverInfo&> OnCoinsThrown;
    // (finish, position, camera forward): the stop as the end screens receive it.
    CallbackList<bool, Engine::Vector3, Engine::Vector3> OnStopped;

    void Construct(IRunLevel& level, IRunUpgrades& upgrades, IRunAnalytics& analytics, IRunOffers& offers, IHaptics& haptics,
                   IFogDensity& fog);
    void Inject(Engine::Container& container) override;
    void SetScene(GameOverProcessor* processor, SlingshotController* slingshot, PlayerController* player,
                  Engine::Transform* camera);
    void SetOutOfBoundsLoseDelay(float seconds) { _outOfBoundsLoseDelay = seconds; }
    // How far a point is under the terrain surface below or above it (negative when above it, 0
    // away from every terrain).
    float DepthBelowTerrain(const Engine::Vector3& p) const;

    void SetState(GameState state, bool cut);
    void Restart(bool restartLevel, bool fromGame);
    void Restart() { Restart(true, false); }
    RunInfo GetRunInfo(float distance) const;
    float GetProgress01ForWorldZ(float worldZ) const;
    void NextLevel();
    void PrevLevel();

    GameState GetGameState() const override { return _state; }
    CallbackList<const GameStateTransition&>& OnGameStateChanged() override { return _onGameStateChanged; }
    PlayerController* GetPlayerController() const { return _playerController; }
    // The level in play; null before the scope has injected the manager.
    IRunLevel* Level() const { return _level; }
    float LevelWidth() const { return _lvlWidth; }
    float Score() const { return _score; }
    float ScoreClamped() const { return _scoreClamped; }
    bool Completed() const { return _completed; }
    LevelStartType LevelStartedType() const { return _levelStartedType; }
    // Whether a point lies over one of the cached terrains (always, when none is cached).
    bool IsOverTerrain(const Engine::Vector3& p) const;
    // The run in progress (or the last one) was lost by leaving the terrain.
    bool LostOffTerrain() const { return _lostOffTerrain; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct TerrainRect {
        float x, z, width, length;
    };
    void OnLevelLoaded(const LevelLoadingEndEvent& e);
    void OnUpgradeLevelUp(const Upgrades::UpgradeLevelUpEvent& e);
    Engine::Task<> LevelUpFlow(Upgrades::UpgradeLevelUpEvent e, Engine::CancellationToken token);
    void OnLaunched(const SlingshotLaunchedEvent& e);
    void OnPlayerStopped(bool finish);
    void OnPositionUpdated(float value);
    void Finish();
    void RunEnd();
    float LevelLength() const;
    bool EventActive() const { return _level && _level->IsEventActive(); }

    IRunLevel* _level = nullptr;
    IRunUpgrades* _upgrades = nullptr;
    IRunAnalytics* _analytics = nullptr;
    IRunOffers* _offers = nullptr;
    IUpgradeShowcase* _showcase = nullptr;
    Engine::FlowSlot _levelUpFlow;
    Engine::CancellationSource _lifetime;
    IHaptics* _haptics = nullptr;
    IFogDensity* _fog = nullptr;
    GameOverProcessor* _gameOverProcessor = nullptr;
    SlingshotController* _slingshootController = nullptr;
    PlayerController* _playerController = nullptr;
    Engine::Transform* _camera = nullptr;
    ProgressTracker _progressTracker;
    CallbackList<const GameStateTransition&> _onGameStateChanged;
    float _outOfBoundsLoseDelay = 0.5f;
    static constexpr float BelowTerrainLoseDepth = 3.0f; // metres under the surface
    GameState _state = GameState::Menu;
    float _score = 0;
    float _scoreClamped = 0;
    bool _completed = false;
    bool _justLoaded = false;
    float _defaultFixedTimeStep = 0.02f;
    Engine::Vector3 _slingshotPosition{0, 0, 0};
    LevelStartType _levelStartedType = LevelStartType::New;
    std::vector<TerrainRect> _terrains;
    float _lvlWidth = 256.0f;
    float _outOfBoundsTime = 0;
    bool _lostOffTerrain = false;
    Engine::Connection _crashConnection, _stopConnection, _coinsConnection, _bestConnection;
    Engine::Connection _positionUpdated;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere
