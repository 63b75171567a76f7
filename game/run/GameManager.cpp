/*
 * Ties the level, slingshot, rider and reward processor together through callbacks and the event
 * bus, and turns their signals into state changes and one score. During Play, Update feeds the
 * rider's z to the progress tracker, whose callback sets the score and may finish the run within
 * the same call. Reaching the finish and leaving the terrain both end by stopping the player,
 * whose stop callback pays the rewards and enters GameOver. Restart then returns to Menu, loading
 * the next level first if the last one was completed. SetScene has to come before Awake and
 * OnEnable, which read the scene objects and hook their callbacks.
 */
#include "game/run/GameManager.h"

#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"
#include "game/run/GameOverProcessor.h"
#include "game/run/IUpgradeShowcase.h"
#include "game/run/RunRecords.h"
#include "game/run/SlingshotController.h"
#include "game/run/player/PlayerController.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RiderEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace Frostmere {

using Engine::Vector3;

// The services are held as plain pointers to objects owned elsewhere, so they must outlive this
// component.
void GameManager::Construct(IRunLevel& level, IRunUpgrades& upgrades, IRunAnalytics& analytics, IRunOffers& offers,
                            IHaptics& haptics, IFogDensity& fog) {
    _level = &level;
    _upgrades = &upgrades;
    _analytics = &analytics;
    _offers = &offers;
    _haptics = &haptics;
    _fog = &fog;
}

void GameManager::Inject(Engine::Container& c) {
    Construct(c.Resolve<IRunLevel>(), c.Resolve<IRunUpgrades>(), c.Resolve<IRunAnalytics>(), c.Resolve<IRunOffers>(),
              c.Resolve<IHaptics>(), c.Resolve<IFogDensity>());
    // The showcase belongs to the economy; without it a level-up goes straight back to the menu.
    _showcase = c.TryResolve<IUpgradeShowcase>();
}

void GameManager::OnUpgradeLevelUp(const Upgrades::UpgradeLevelUpEvent& e) {
    // The event is captured by value because the flow can suspend in the showcase, long after the
    // handler's argument is gone.
    _levelUpFlow.Start([this, e](Engine::CancellationToken token) { return LevelUpFlow(e, token); }, _lifetime.Token());
}

// The lease keeps the cycle's completion back until the showcase is over, however the flow ends.
Engine::Task<> GameManager::LevelUpFlow(Upgrades::UpgradeLevelUpEvent e, Engine::CancellationToken token) {
    std::unique_ptr<Upgrades::CycleCompleteHandle::Lease> lease;
    if (e.handle) lease = e.handle->Acquire();
    SetState(GameState::LevelUp, false);
    if (_showcase) co_await _showcase->Play(e.upgradeInfo, token);
    SetState(GameState::Menu, false);
}

// Each pointer may be null; the code that uses it then skips that part of the flow.
void GameManager::SetScene(GameOverProcessor* processor, SlingshotController* slingshot, PlayerController* player,
                           Engine::Transform* camera) {
    _gameOverProcessor = processor;
    _slingshootController = slingshot;
    _playerController = player;
    _camera = camera;
}

void GameManager::Awake() {
    // Read before SetState first changes the runtime's fixed step, so that Play can later return
    // to the configured value.
    _defaultFixedTimeStep = GetTime().FixedDeltaTime();
    if (_slingshootController) _slingshotPosition = _slingshootController->GetTransform().Position();
    _positionUpdated = _progressTracker.OnPositionUpdated.Add([this](float value) { OnPositionUpdated(value); });
}

void GameManager::OnEnable() {
    if (_playerController) {
        _crashConnection = _playerController->OnCrashed.Add([] { EventBus<PlayerCrushEvent>::Raise(); });
        _stopConnection = _playerController->OnStopped.Add([this](bool finish) { OnPlayerStopped(finish); });
    }
    // These connections live in the vector, so clearing it in OnDisable drops them together and
    // enabling again does not register a handler twice.
    _subscriptions.push_back(EventBus<LevelLoadingEndEvent>::Register(this, &GameManager::OnLevelLoaded));
    _subscriptions.push_back(EventBus<SlingshotLaunchedEvent>::Register(this, &GameManager::OnLaunched));
    _subscriptions.push_back(EventBus<Upgrades::UpgradeLevelUpEvent>::Register(this, &GameManager::OnUpgradeLevelUp));
    if (_gameOverProcessor) {
        _coinsConnection = _gameOverProcessor->OnCoinsThrown.Add([this](const GameOverInfo& info) { OnCoinsThrown(info); });
        _bestConnection = _gameOverProcessor->OnBestScoreUpdated.Add([this](float value) {
            const float score = std::max(0.0f, value);
            EventBus<BestScoreChangedEvent>::Raise(BestScoreChangedEvent(score, LevelLength()));
        });
    }
}

void GameManager::OnDisable() {
    if (_playerController) {
        _crashConnection.Release();
        _stopConnection.Release();
    }
    // A showcase still in progress is cancelled here, so it does not go on to change the state of
    // a disabled manager.
    _levelUpFlow.Cancel();
    _subscriptions.clear();
    if (_gameOverProcessor) {
        _coinsConnection.Release();
        _bestConnection.Release();
    }
}

void GameManager::SetState(GameState state, bool cut) {
    // Play runs physics at the step saved in Awake; the other states use 0.02 s.
    GetRuntime().GetTime().SetFixedDeltaTime(state == GameState::Play ? _defaultFixedTimeStep : 0.02f);
    const GameState previous = _state;
    const GameStateChangedEvent changed(state, previous, cut, false);
    // What the listeners save on a change of state (a launch counts runs and attempts) is one
    // step on disk.
    LocalStorage::Transaction step;
    // The state is stored before anyone is told, so listeners that query the manager see the new
    // value. The player hears first, then the direct callbacks, then the event bus. Setting the
    // current state again still notifies them all.
    _state = state;
    if (_playerController) _playerController->OnGameStateSwitch(state);
    _onGameStateChanged(GameStateTransition{state, previous, cut});
    EventBus<GameStateChangedEvent>::Raise(changed);
    step.Commit();
}

float GameManager::LevelLength() const {
    if (!_level || !_level->HasLoadedLevel()) return 1.0f;
    // The added 1 keeps the length above zero for the divisions that use it. With the finish at z
    // 500 and the slingshot at z 20 the length is 481.
    return std::abs(_level->FinishPosition() - _slingshotPosition.z) + 1.0f;
}

float GameManager::GetProgress01ForWorldZ(float worldZ) const {
    return Engine::Math::Clamp01(std::max(0.0f, worldZ) / LevelLength());
}

void GameManager::OnLevelLoaded(const LevelLoadingEndEvent& e) {
    // Saved mini-level progress belongs to one level, so loading a different one puts it back to
    // 1. The comparison must come before the next line overwrites the saved index.
    if (e.overallIndex != RunRecords::GetSavedPrevLevel()) RunRecords::SaveMiniLevel(1);
    RunRecords::SavePrevLevel(e.overallIndex);
    _justLoaded = true;

    _terrains.clear();
    // The width is the span of the terrains together, not a sum. Two tiles 256 wide at x -128 and
    // 128 give -128 to 384, so 512.
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    for (const Engine::Terrain* terrain : Engine::Terrain::ActiveTerrains()) {
        if (!terrain->Data()) continue;
        const Vector3 p = terrain->Position();
        const Vector3 size = terrain->Data()->Size();
        _terrains.push_back({p.x, p.z, size.x, size.z});
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x + size.x);
    }
    if (!_terrains.empty()) _lvlWidth = maxX - minX;

    if (_slingshootController) {
        Vector3 position = _level ? _level->SlingshotPosition() : Vector3(0);
        // A position within 0.1 of the origin counts as unset, and the slingshot goes where Awake
        // found it.
        if (glm::length(position) < 0.1f) position = _slingshotPosition;
        _slingshootController->GetTransform().SetPosition(position);
    }
    Restart(false, false);
}

void GameManager::Restart(bool restartLevel, bool fromGame) {
    Engine::Log::Info("[GameManager] Restart — restartLevel: {0}, fromGame: {1}, justLoaded: {2}", restartLevel, fromGame,
                      _justLoaded);
    // A restart resets and counts in many places; on disk it is one step.
    LocalStorage::Transaction step;
    // A restart out of a run takes precedence over a fresh load; what remains is a retry, the one
    // case that shows an interstitial.
    if (fromGame) {
        _levelStartedType = LevelStartType::Restart;
    } else if (_justLoaded) {
        _levelStartedType = LevelStartType::New;
    } else {
        _levelStartedType = LevelStartType::Retry;
        if (_offers) _offers->ShowInterstitial("run_finished");
    }

    if (_upgrades && _level) {
        const int n = _upgrades->SledCount();
        if (n > 0) {
            const float i = static_cast<float>(_level->LevelIndex());
            // This is the level index modulo the sled count, so sleds cycle with the levels: index
            // 7 with 3 sleds gives 7 - 2 * 3 = 1.
            const float key = i - std::floor(i / static_cast<float>(n)) * static_cast<float>(n);
            _upgrades->SelectSled(std::clamp(static_cast<int>(key), 0, n));
        }
    }

    _justLoaded = false;
    bool loadedLevel = false;
    if (_completed) {
        // Cleared before LoadLevel, so if loading ends within that call, the nested Restart from
        // OnLevelLoaded does not load again.
        _completed = false;
        if (!EventActive() && _level) {
            _level->LoadLevel();
            loadedLevel = true;
        }
    }
    SetState(GameState::Menu, false);

    if (_gameOverProcessor) _gameOverProcessor->Restart();
    _progressTracker.Reset();
    if (_playerController) _playerController->Restart();
    if (_slingshootController && _playerController) _slingshootController->Restart(*_playerController);

    if (fromGame) RunEnd();
    if ((restartLevel || EventActive()) && _level) _level->Restart();
    // A restart that has just asked for a new level is not counted as another run here.
    if (!loadedLevel) RunRecords::NewRun();
    EventBus<RestartEvent>::Raise(RestartEvent(_levelStartedType));
    step.Commit();
}

void GameManager::OnLaunched(const SlingshotLaunchedEvent& e) {
    if (!e.isSuccess) return;
    // Distance 0 skips the lookup by position in GetRunInfo, so the launch reports the saved
    // mini-level.
    if (_analytics) _analytics->LevelStart(GetRunInfo(0));
    if (_haptics) _haptics->Heavy();
    _outOfBoundsTime = 0;
    _lostOffTerrain = false;
    SetState(GameState::Play, false);
    // The player is already in Play when the force arrives, and its z part is dropped.
    if (_playerController) _playerController->Launch(Vector3(e.launchForce.x, e.launchForce.y, 0));
}

bool GameManager::IsOverTerrain(const Vector3& p) const {
    // With no terrain cached the test cannot tell inside from outside, so it says inside and the
    // run is not lost for it.
    if (_terrains.empty()) return true;
    for (const auto& t : _terrains)
        if (p.x >= t.x && p.x <= t.x + t.width && p.z >= t.z && p.z <= t.z + t.length) return true;
    return false;
}

float GameManager::DepthBelowTerrain(const Vector3& p) const {
    for (const Engine::Terrain* terrain : Engine::Terrain::ActiveTerrains()) {
        if (!terrain->Data()) continue;
        const Vector3 origin = terrain->Position();
        const Vector3 size = terrain->Data()->Size();
        if (p.x < origin.x || p.x > origin.x + size.x || p.z < origin.z || p.z > origin.z + size.z) continue;
        // The sampled height is relative to the terrain's origin. Origin 10, sample 25 and a rider
        // at y 31 give 4, past the 3 m limit. The first terrain containing the point decides.
        return origin.y + terrain->SampleHeight(p) - p.y;
    }
    return 0;
}

void GameManager::Update() {
    if (_state != GameState::Play || !_playerController) return;
    const Vector3 p = _playerController->GetPosition();
    _progressTracker.Update(p.z);
    if (_state != GameState::Play) return; // the finish may have ended the run
    // A rider who has slipped under the hill is off it as surely as one beside it.
    if (p.z < 0 || !IsOverTerrain(p) || DepthBelowTerrain(p) > BelowTerrainLoseDepth) {
        // Time adds up only while the rider stays out; one frame back inside resets it, so short
        // hops over an edge do not accumulate to the 0.5 s default.
        _outOfBoundsTime += GetTime().DeltaTime();
        if (_outOfBoundsTime >= _outOfBoundsLoseDelay) {
            // Zeroed before Stop, because the stop handler passes the score to the reward
            // processor.
            _score = 0;
            _lostOffTerrain = true;
            _playerController->Stop(false);
        }
    } else {
        _outOfBoundsTime = 0;
    }
}

void GameManager::OnPositionUpdated(float value) {
    // Set before Finish can run below, since the rewards are worked out from it.
    _score = std::max(0.0f, value);
    const float length = LevelLength();
    _scoreClamped = Engine::Math::Clamp01(_score / length);
    const bool loaded = _level && _level->HasLoadedLevel();
    const float finishZ = loaded ? _level->FinishPosition() : 0.0f;
    if (_fog) _fog->UpdateDensity(std::abs(finishZ - _score) + 1.0f);
    if (loaded && value >= finishZ) Finish();
    EventBus<ScoreChangedEvent>::Raise(ScoreChangedEvent(_score, _scoreClamped));
}

void GameManager::Finish() {
    // Positions past the finish can keep arriving, and this flag, held until Restart, lets the
    // level be completed once.
    if (_completed) return;
    _completed = true;
    // Read once up front, so the stop and the level advance agree even if a listener changes the
    // event's state in between.
    const bool eventLevel = EventActive();
    // The run's end (the stop may end it at once), the level advance and the reward granted by
    // the listeners are one step on disk.
    LocalStorage::Transaction transaction;
    if (_level && _playerController) _level->Finish(_playerController->GetPosition());
    if (_playerController) _playerController->Stop(!eventLevel);
    if (!eventLevel) {
        // Advanced after the stop, so a stop handled at once still reads the index of the level
        // just ridden. The next level itself is loaded in Restart.
        if (_level) _level->SetNextLevel();
        EventBus<LevelCompletedEvent>::Raise();
    }
    transaction.Commit();
}

void GameManager::OnPlayerStopped(bool finish) {
    const Vector3 position = _playerController ? _playerController->GetPosition() : Vector3(0);
    const Vector3 direction = _camera ? _camera->Forward() : Engine::Math::Forward;
    // The run's rewards, records and counters reach the disk as one step.
    LocalStorage::Transaction transaction;
    if (_gameOverProcessor) {
        // A failing reward step must not keep the stop from the end screens.
        try {
            _gameOverProcessor->Emit(position, _score, direction, finish, _level ? _level->OverallLevelIndex() : 0);
        } catch (const std::exception& e) {
            Engine::Log::Error("[GameManager] Rewards of the run failed: {}", e.what());
        }
    }
    SetState(GameState::GameOver, false);
    RunEnd();
    transaction.Commit();
    // Position and direction are captured by value because the offer may hold the callback until
    // the player has answered.
    auto announce = [this, finish, position, direction] { OnStopped(finish, position, direction); };
    if (_offers) _offers->TryProposeOffer(announce);
    else announce();
}

void GameManager::RunEnd() {
    const RunInfo info = GetRunInfo(_playerController ? _playerController->GetPosition().z : 0.0f);
    if (_analytics) {
        if (_completed) _analytics->LevelCompleted(info);
        else _analytics->LevelFail(info);
    }
    // A completed level saves 1 for a fresh start, a failed one keeps the mini-level reached, and
    // event levels leave the saved value alone.
    if (!EventActive()) RunRecords::SaveMiniLevel(_completed ? 1 : info.MiniLevelID);
    EventBus<RunEndedEvent>::Raise(RunEndedEvent(info, _completed));
}

RunInfo GameManager::GetRunInfo(float distance) const {
    RunInfo info;
    info.Progress = std::nearbyint(_scoreClamped * 100.0f);
    const int overall = _level ? _level->OverallLevelIndex() : 0;
    // The saved mini-level counts only if it was stored for this level. The distance can then
    // raise it but not lower it: saved 2 and reached 3 gives 3, saved 3 and reached 1 stays 3.
    int mini = RunRecords::GetSavedPrevLevel() == overall ? RunRecords::GetSavedMiniLevel() : 1;
    if (distance != 0 && _level && _level->HasLoadedLevel()) mini = std::max(mini, _level->GetMinimissionIndex(distance));
    info.OverallLevelIndex = overall;
    if (_level) info.LevelInfo = _level->CurrentLevelInfo();
    info.StartedType = _levelStartedType;
    info.MiniLevelID = mini;
    return info;
}

void GameManager::NextLevel() {
    if (!_level) return;
    _level->SetNextLevel();
    // The run is not reset here; OnLevelLoaded does that when the loading-end event arrives.
    _level->LoadLevel();
}

void GameManager::PrevLevel() {
    if (!_level) return;
    _level->SetPreviousLevel();
    _level->LoadLevel();
}

} // namespace Frostmere
