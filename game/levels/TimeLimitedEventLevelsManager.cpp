/*
 * Switches between the player's own level and an event level, with both directions passing through
 * AfterFadeIn. _switching is raised at the request and _switchLoading once the screen is covered;
 * the next loading end event clears both.
 */
#include "game/levels/TimeLimitedEventLevelsManager.h"

#include "engine/di/Container.h"
#include "game/levels/ILevelsManager.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"

namespace Frostmere::Runtime::Features::Levels {
void TimeLimitedEventLevelsManager::Inject(Engine::Container& container) {
    // Optional: the music, the loading overlay and the upgrades switch change with an event when
    // they are in the game; the upgrades switch lands with the economy.
    Construct(container.Resolve<ILevelsManager>(), container.TryResolve<IMusicTrackSwitch>(),
              container.TryResolve<ILoadingOverlay>(), container.TryResolve<IUpgradesSwitch>());
}

void TimeLimitedEventLevelsManager::Construct(ILevelsManager& levelsManager, IMusicTrackSwitch* music, ILoadingOverlay* overlay,
                                              IUpgradesSwitch* upgrades) {
    _levelsManager = &levelsManager;
    _musicManager = music;
    _overlay = overlay;
    _upgrades = upgrades;
}

// Loading ends are heard only while the component is enabled; a switch that should finish needs it
// enabled until then.
void TimeLimitedEventLevelsManager::OnEnable() {
    _loadingEnd = EventBus<LevelLoadingEndEvent>::Register(this, &TimeLimitedEventLevelsManager::OnLevelLoadingEnd);
}

void TimeLimitedEventLevelsManager::OnDisable() { _loadingEnd.Release(); }

void TimeLimitedEventLevelsManager::OnLevelLoadingEnd(const LevelLoadingEndEvent&) {
    // Ignores loads the switch did not start, for example an ordinary one that finishes while the
    // screen is still fading.
    if (!_switchLoading) return;
    _switchLoading = false;
    _switching = false;
}

void TimeLimitedEventLevelsManager::AfterFadeIn(std::function<void()> then) {
    _switching = true;
    // The flag goes up before the action, so a load that ends within the call still counts as the
    // switch's own.
    then = [this, then = std::move(then)] {
        _switchLoading = true;
        then();
    };
    // Without an overlay the switch runs at once, before this method returns.
    if (_overlay) _overlay->FadeIn(std::move(then));
    else then();
}

void TimeLimitedEventLevelsManager::LoadEventLevel(const std::string& eventRunKey,
                                                   const std::vector<UpgradePrefsInt*>& eventUpgrades,
                                                   const std::string& eventSceneName, const std::string& eventMusic) {
    // Arguments are captured by value because the fade may outlast the caller's. The upgrades are
    // copied as pointers, so the objects behind them must stay alive.
    AfterFadeIn([this, eventRunKey, eventUpgrades, eventSceneName, eventMusic] {
        _currentEventRunKey = eventRunKey;
        _isEventActive = true;
        if (_upgrades) _upgrades->SetUpgrades(eventUpgrades);
        _levelsManager->LoadEventScene(eventSceneName);
        if (_musicManager) _musicManager->SetTrack(eventMusic);
        EventBus<TimeLimitedEventLevelStartedEvent>::Raise(TimeLimitedEventLevelStartedEvent(eventRunKey));
    });
}

void TimeLimitedEventLevelsManager::BackToNormalGame() {
    AfterFadeIn([this] {
        // _currentEventRunKey keeps the last event's key, so ask IsEventActive whether an event is
        // running.
        _isEventActive = false;
        if (_upgrades) _upgrades->ResetUpgrades();
        _levelsManager->RestoreFromStorage();
        if (_musicManager) _musicManager->PlayDefaultTrack();
    });
}

} // namespace Frostmere::Runtime::Features::Levels
