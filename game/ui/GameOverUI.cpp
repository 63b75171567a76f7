/*
 * Runs the end of a level: it listens to the game flow and the event bus, shows the game-over
 * window when a run stops and passes the run's rewards either to the tally or to the score window.
 * The tally path is a cancellable coroutine and the score path waits for OnCoinsCollected; both
 * lead to OnClickScoreContinue. A finished level also goes through the reset window, which is
 * armed again when play starts. Setup has to come before injection, and a cancellation token and a
 * generation counter keep late results away from a newer run or a destroyed screen.
 */
#include "game/ui/GameOverUI.h"

#include "engine/ui/RawImage.h"
#include "game/ui/INextSledPreview.h"

#include "game/shell/events/RiderEvents.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/overlays/TransitionManager.h"
#include "game/ui/GameOverScoreWindow.h"
#include "game/ui/ITicketMultiplierService.h"
#include "game/ui/WindowBase.h"
#include "game/ui/tally/VictoryTallyWindow.h"
#include "engine/async/TaskScheduler.h"
#include "engine/core/Runtime.h"

namespace Frostmere::UI {

void GameOverUI::Construct(IGameFlow* gameManager, const ILevelsProgressionTracker* levelsProgressionTracker,
                           ITicketMultiplierService* ticketMultiplierService) {
    _gameManager = gameManager;
    _levelsProgressionTracker = levelsProgressionTracker;
    _ticketMultiplierService = ticketMultiplierService;
    Subscribe();
    // An index of -1 means no level load has been heard yet. The tracker then supplies the level,
    // so a screen created after loading ended still gets its number and its next sled.
    if (_currentIndex == -1 && _levelsProgressionTracker) LevelLoaded(_levelsProgressionTracker->OverallLevelIndex());
    if (_scoreWindow) _scoreWindow->SetActive(false, true);
    if (_ticketMultiplierScoreWindow) _ticketMultiplierScoreWindow->SetActive(false, true);
}

// Without the service the end screen counts as off, and OnCoinsThrown then credits nothing itself.
bool GameOverUI::EndScreenEnabled() const { return _ticketMultiplierService && _ticketMultiplierService->IsEndScreenEnabled(); }

void GameOverUI::Inject(Engine::Container& container) {
    // Optional: a scene without the sled catalogue's stage (screen tests) shows the star instead.
    _sledPreview = container.TryResolve<INextSledPreview>();
    if (_sledPreview) {
        _sledHolder = Engine::Ref<Engine::GameObject>(&_sledPreview->Holder());
        _sledCount = _sledPreview->SledCount();
        if (auto* picture = _sledPicture.Get()) {
            auto texture = _sledPreview->Picture();
            picture->SetTexture(texture);
            picture->GetGameObject().SetActive(texture != nullptr);
            if (auto* fallback = _sledFallback.Get()) fallback->SetActive(texture == nullptr);
        }
    }
    // Optional until the tickets feature lands: no tickets counter or multiplier then.
    Construct(&container.Resolve<IGameFlow>(), &container.Resolve<ILevelsProgressionTracker>(),
              container.TryResolve<ITicketMultiplierService>());
    auto& events = container.Resolve<Runtime::Features::Levels::ITimeLimitedEventLevelsManager>();
    // A callback is passed and not the current answer, since an event can start or end later. It
    // holds a reference to the manager, which therefore has to outlive its use here.
    SetEventLevelActive([&events] { return events.IsEventActive(); });
}

void GameOverUI::Setup(WindowBase* gameOverWindow, GameOverScoreWindow* scoreWindow, GameOverResetWindow* resetWindow) {
    _gameOverTweenWindow = gameOverWindow;
    _scoreWindow = scoreWindow;
    _resetWindow = resetWindow;
}

void GameOverUI::Subscribe() {
    // A second Construct must not register again, or each stop and each reward would be handled
    // twice. These subscriptions last until OnDestroy, so events are still heard while the
    // component is disabled.
    if (_subscribed) return;
    _subscribed = true;
    if (_gameManager) {
        // The game manager may go first when the scene ends; its connections then let go quietly.
        _subscriptions.push_back(_gameManager->OnStopped().Add(
            [this](bool finish, Engine::Vector3 position, Engine::Vector3 direction) { OnStop(finish, position, direction); }));
        _subscriptions.push_back(
            _gameManager->OnCoinsThrown().Add([this](std::shared_ptr<GameOverRewards> info) { OnCoinsThrown(std::move(info)); }));
    }
    _subscriptions.push_back(EventBus<LevelLoadingEndEvent>::Register(this, &GameOverUI::OnLevelLoad));
    _subscriptions.push_back(EventBus<LevelCompletedEvent>::Register(this, &GameOverUI::OnLevelCompleted));
    _subscriptions.push_back(EventBus<GameStateChangedEvent>::Register(this, &GameOverUI::HandleGameStateChange));
    _subscriptions.push_back(EventBus<RestartEvent>::Register(this, &GameOverUI::OnRestart));
}

void GameOverUI::OnEnable() {
    if (auto* confetti = _confetti.Get()) confetti->SetActive(false);
    // These two connections follow enable and disable, unlike those in Subscribe. OnDisable
    // releases them, so enabling again leaves one handler per window and not a growing number.
    if (_scoreWindow) _collectedConnection = _scoreWindow->OnCoinsCollected.Add([this] { OnClickScoreContinue(); });
    if (_resetWindow) _resetCollectedConnection = _resetWindow->OnCollected.Add([this] { OnClickRestartWithTransition(); });
}

void GameOverUI::OnDisable() {
    if (_scoreWindow) {
        _scoreWindow->SetActive(false, true);
        _collectedConnection.Release();
    }
    if (_resetWindow) {
        _resetWindow->SetActive(false, true);
        _resetCollectedConnection.Release();
    }
    if (_ticketMultiplierScoreWindow) _ticketMultiplierScoreWindow->SetActive(false, true);
}

void GameOverUI::OnDestroy() {
    // Subscriptions go first, so no event can start another level-end process once the running one
    // is cancelled.
    _subscriptions.clear();
    StopLevelEndProcess();
}

void GameOverUI::OnRestart() {
    // A mark left from the abandoned run would make the next ContinueLevelEnd return true without
    // collecting anything.
    _scoreWindowCredited = false;
    StopLevelEndProcess();
}

void GameOverUI::OnCoinsThrown(std::shared_ptr<GameOverRewards> info) {
    if (UseVictoryTally()) {
        StartLevelEndProcess(std::move(info));
        return;
    }
    // With the end screen on the run processor leaves the crediting to the level end; without the
    // tally that is the score window, once, before it counts.
    _scoreWindowCredited = false;
    // The rewards are read here, before the std::move below gives the pointer away. The mark then
    // tells ContinueLevelEnd that this run is already paid.
    if (EndScreenEnabled() && _scoreWindow && info) {
        _scoreWindow->CreditRun(*info);
        _scoreWindowCredited = true;
    }
    if (_scoreWindow) _scoreWindow->OnCoinsThrow(std::move(info));
}

void GameOverUI::StartLevelEndProcess(std::shared_ptr<GameOverRewards> info) {
    // Stopping the earlier process first keeps at most one uncancelled. Nobody awaits the new one,
    // so the coroutine has to deal with cancellation itself.
    StopLevelEndProcess();
    _levelEndProcess.emplace();
    RunLevelEndProcess(std::move(info), _levelEndProcess->Token()).Forget();
}

// Returns true when the run's rewards are dealt with, false when there is neither a credited run
// nor a level-end process to continue. The mark is used up by the first call, so a second one
// falls through to the process check.
bool GameOverUI::ContinueLevelEnd() {
    // The score window has credited this run already: nothing is left to collect elsewhere.
    if (_scoreWindowCredited) {
        _scoreWindowCredited = false;
        return true;
    }
    if (!_levelEndProcess || !_ticketMultiplierScoreWindow) return false;
    _ticketMultiplierScoreWindow->OnClickContinue();
    return true;
}

void GameOverUI::StopLevelEndProcess() {
    if (!_levelEndProcess) return;
    // Cancelling comes before the source is dropped, so the coroutine's token reports it at the
    // next check. A process that ran to its end also stays in the optional until this is called.
    _levelEndProcess->Cancel();
    _levelEndProcess.reset();
}

// Shows the tally, waits for the GameOver state, then continues. The wait matters if the store is
// open when the tally ends: the flow goes on only after it closes. info is taken by value so that
// the coroutine keeps the rewards alive while Show uses the reference; it must not be null.
Engine::Task<void> GameOverUI::RunLevelEndProcess(std::shared_ptr<GameOverRewards> info, Engine::CancellationToken token) {
    auto outcome = co_await _ticketMultiplierScoreWindow->Show(*info, token);
    if (outcome == Runtime::UI::GameOver::VictoryTallyOutcome::Cancelled || token.IsCancellationRequested()) co_return;
    auto* scheduler = GetRuntime().GetSystem<Engine::TaskScheduler>();
    // The predicate captures this local and not the component, so polling it never touches a
    // GameOverUI that may be gone.
    IGameFlow* manager = _gameManager;
    try {
        if (scheduler && manager) {
            // Made before the co_await, which would destroy a temporary token copy twice (GCC 12).
            auto gameOver = scheduler->Until([manager] { return manager->CurrentState() == GameState::GameOver; }, token);
            co_await gameOver;
        }
    } catch (const Engine::OperationCancelledException&) {
        co_return;
    }
    if (!token.IsCancellationRequested()) OnClickScoreContinue();
}

void GameOverUI::OnStop(bool finish, Engine::Vector3 position, Engine::Vector3 direction) {
    if (_gameOverTweenWindow) _gameOverTweenWindow->SetActive(true);
    // The window is shown first because the level-complete screen is a child of it. A stop without
    // a finish, or any stop on an event level, gets no level-complete reward screen.
    if (finish && !EventLevelActive() && _resetWindow) _resetWindow->Do(position, direction);
}

void GameOverUI::Restart(bool transition) {
    if (!_gameManager) return;
    if (!transition) {
        _gameManager->Restart(false, false);
        return;
    }
    AudioExtension::Play(_finishRestartSound, -1, -1);
    // The restart is handed to the fade as a callback. It captures only the manager, so it does
    // not depend on this component still existing when it runs.
    IGameFlow* manager = _gameManager;
    TransitionManager::FadeIn([manager] { manager->Restart(false, false); }, 1.0f);
}

void GameOverUI::OnLevelLoad(const LevelLoadingEndEvent& e) { LevelLoaded(e.overallIndex); }

// Raised inside the level finish's transaction: the reward commits with the level advance.
void GameOverUI::OnLevelCompleted() {
    if (!EventLevelActive() && _resetWindow) _resetWindow->Grant();
}

// Picks the sled after the current level, wrapping round the catalogue, or -1 when there are none.
// Index 6 with 5 sleds gives 7 % 5 = 2. Adding the count before the second remainder keeps
// negatives in range: index -3 gives -2, then 3. The sum is done in long long so the largest int
// does not overflow.
int GameOverUI::NextSledKey(int overallIndex, int sledCount) {
    if (sledCount <= 0) return -1;
    const long long next = static_cast<long long>(overallIndex) + 1;
    return static_cast<int>(((next % sledCount) + sledCount) % sledCount);
}

void GameOverUI::SetSledPicture(Engine::RawImage* picture, Engine::GameObject* fallback) {
    _sledPicture = Engine::Ref<Engine::RawImage>(picture);
    _sledFallback = Engine::Ref<Engine::GameObject>(fallback);
    if (picture) picture->GetGameObject().SetActive(false);
}

void GameOverUI::LevelLoaded(int overallIndex) {
    if (_resetWindow) _resetWindow->SetOverallLevelIndex(overallIndex);
    _currentIndex = overallIndex;
    _nextSledKey = NextSledKey(overallIndex, _sledCount);
    LoadSledPreview();
}

void GameOverUI::LoadSledPreview() {
    auto* holder = _sledHolder.Get();
    if (!_sledPreview || !holder || _nextSledKey < 0) return;
    // Each request takes a new number, and the callback compares it with the latest. If request 4
    // finishes after request 5 was made, it finds 5 and destroys its own model. The weak pointer
    // covers a destroyed screen: the lock fails and this is never touched.
    const int generation = ++*_sledGeneration;
    std::weak_ptr<int> alive = _sledGeneration;
    _sledPreview->Build(_nextSledKey, *holder, [this, alive, generation](Engine::GameObject* model) {
        const auto current = alive.lock();
        // This screen went away, or a newer level asked for another sled meanwhile.
        if (!current || *current != generation) {
            if (model) Engine::Destroy(*model);
            return;
        }
        // The old model goes only if it is a different object, so a model handed back again is not
        // destroyed. A null result still removes the old one and leaves the holder's reference
        // empty.
        if (auto* previous = _currentSled.Get(); previous && previous != model) Engine::Destroy(*previous);
        _currentSled = Engine::Ref<Engine::GameObject>(model);
    });
}

void GameOverUI::HandleGameStateChange(const GameStateChangedEvent& e) {
    if (UseVictoryTally() && _levelEndProcess) {
        if (e.state == GameState::IAPStore) _ticketMultiplierScoreWindow->SetPaused(true);
        if (e.state == GameState::GameOver) _ticketMultiplierScoreWindow->SetPaused(false);
    }
    if (e.state != GameState::GameOver) {
        if (_gameOverTweenWindow) _gameOverTweenWindow->SetActive(e.state);
        // Play means a new run has begun, so the next finish may grant its reward again.
        if (e.state == GameState::Play && _resetWindow) _resetWindow->NewRun();
        return;
    }
    // Entering GameOver from a run opens nothing here, since the stop and reward handlers do that.
    // Only the way back from the store has to bring the tally or the score window up again.
    if (e.previousState != GameState::IAPStore) return;
    if (UseVictoryTally()) _ticketMultiplierScoreWindow->SetActive(true);
    else if (_scoreWindow) _scoreWindow->SetActive(true);
}

} // namespace Frostmere::UI
