#pragma once
// Decides what the player sees after a run: after a stop the score window (the victory tally
// takes its place when it is in the scene and the ticket multiplier's end screen is on), after a
// finished level the level-complete window; the game-over window in every case; then the restart.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/ui/RawImage.h"
#include "game/ui/IGameFlow.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Frostmere {
class AudioClipAsset;
class ILevelsProgressionTracker;
struct GameStateChangedEvent;
struct LevelLoadingEndEvent;
struct RestartEvent;
} // namespace Frostmere

namespace Frostmere::Runtime::UI::GameOver {
class VictoryTallyWindow;
}

namespace Frostmere::UI {

class INextSledPreview;
class GameOverResetWindow;
class GameOverScoreWindow;
class ITicketMultiplierService;
class WindowBase;

class GameOverUI final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "GameOverUI"; }

    void Construct(IGameFlow* gameManager, const ILevelsProgressionTracker* levelsProgressionTracker,
                   ITicketMultiplierService* ticketMultiplierService);
    void Inject(Engine::Container& container) override;
    void Setup(WindowBase* gameOverWindow, GameOverScoreWindow* scoreWindow, GameOverResetWindow* resetWindow);
    void SetTallyWindow(Runtime::UI::GameOver::VictoryTallyWindow* window) { _ticketMultiplierScoreWindow = window; }
    bool HasTicketMultiplierWindow() const { return _ticketMultiplierScoreWindow != nullptr; }
    bool EndScreenEnabled() const;
    bool UseVictoryTally() const { return HasTicketMultiplierWindow() && EndScreenEnabled(); }
    void StartLevelEndProcess(std::shared_ptr<GameOverRewards> info);
    void StopLevelEndProcess();
    bool LevelEndProcessRunning() const { return _levelEndProcess.has_value(); }
    // Continue on the running tally, as the player's tap would; true as well when the score
    // window has credited the run; false when nothing is left to do.
    bool ContinueLevelEnd();
    void SetFinishRestartSound(AudioClipAsset* sound) { _finishRestartSound = sound; }
    void SetConfetti(Engine::GameObject* confetti) { _confetti = confetti; }
    void SetEventLevelActive(std::function<bool()> query) { _isEventLevelActive = std::move(query); }

    void OnStop(bool finish, Engine::Vector3 position, Engine::Vector3 direction);
    void OnCoinsThrown(std::shared_ptr<GameOverRewards> info);
    void Restart(bool transition);
    // The key of the next level's sled among sledCount sleds keyed 0 … sledCount − 1, wrapping past
    // the last; -1 without sleds.
    static int NextSledKey(int overallIndex, int sledCount);
    int NextSled() const { return _nextSledKey; }
    void SetSledCount(int count) { _sledCount = count; }
    // The picture of the next sled in the level-complete window, and what it replaces when no
    // sled stage is in the scene.
    void SetSledPicture(Engine::RawImage* picture, Engine::GameObject* fallback);
    // The preview model of the next level's sled, once built.
    Engine::GameObject* CurrentSled() const { return _currentSled.Get(); }
    void OnClickScoreContinue() { Restart(false); }
    void OnClickRestart() { Restart(false); }
    void OnClickRestartWithTransition() { Restart(true); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnLevelLoad(const LevelLoadingEndEvent& e);
    void OnLevelCompleted();
    void LevelLoaded(int overallIndex);
    void LoadSledPreview();
    void HandleGameStateChange(const GameStateChangedEvent& e);
    bool EventLevelActive() const { return _isEventLevelActive && _isEventLevelActive(); }
    void Subscribe();
    void OnRestart();
    Engine::Task<void> RunLevelEndProcess(std::shared_ptr<GameOverRewards> info, Engine::CancellationToken token);

    WindowBase* _gameOverTweenWindow = nullptr;
    GameOverScoreWindow* _scoreWindow = nullptr;
    GameOverResetWindow* _resetWindow = nullptr;
    Runtime::UI::GameOver::VictoryTallyWindow* _ticketMultiplierScoreWindow = nullptr;
    std::optional<Engine::CancellationSource> _levelEndProcess;
    AudioClipAsset* _finishRestartSound = nullptr;
    std::function<bool()> _isEventLevelActive;
    int _currentIndex = -1;
    int _sledCount = 0;
    int _nextSledKey = -1;
    INextSledPreview* _sledPreview = nullptr;
    Engine::Ref<Engine::GameObject> _sledHolder, _currentSled, _sledFallback;
    Engine::Ref<Engine::RawImage> _sledPicture;
    std::shared_ptr<int> _sledGeneration = std::make_shared<int>(0); // a late model for an older level is dropped
    IGameFlow* _gameManager = nullptr;
    const ILevelsProgressionTracker* _levelsProgressionTracker = nullptr;
    ITicketMultiplierService* _ticketMultiplierService = nullptr;
    Engine::Connection _collectedConnection, _resetCollectedConnection;
    bool _subscribed = false;
    Engine::Ref<Engine::GameObject> _confetti; // optional; off whenever the screens come back
    bool _scoreWindowCredited = false; // the run of the open score window was credited here
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::UI
