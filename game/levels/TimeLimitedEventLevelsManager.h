#pragma once
// Scene component of the game scene that switches into an event level behind the overlay and
// back to the player's own level position.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/di/IInjectable.h"
#include "game/levels/EventLevelSeams.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"

namespace Frostmere {
struct LevelLoadingEndEvent;
}

namespace Frostmere::Runtime::Features::Levels {

class ILevelsManager;

class TimeLimitedEventLevelsManager final : public Engine::Component,
                                            public Engine::IInjectable,
                                            public ITimeLimitedEventLevelsManager {
public:
    std::string _eventSceneName;

    void Inject(Engine::Container& container) override;
    void Construct(ILevelsManager& levelsManager, IMusicTrackSwitch* music, ILoadingOverlay* overlay, IUpgradesSwitch* upgrades);

    const std::string& CurrentEventRunKey() const override { return _currentEventRunKey; }
    void LoadEventLevel(const std::string& eventRunKey, const std::vector<UpgradePrefsInt*>& eventUpgrades,
                        const std::string& eventSceneName, const std::string& eventMusic) override;
    void BackToNormalGame() override;
    bool IsSwitching() const override { return _switching; }
    bool IsEventActive() const override { return _isEventActive; }

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "TimeLimitedEventLevelsManager"; }

private:
    void AfterFadeIn(std::function<void()> then);
    void OnLevelLoadingEnd(const LevelLoadingEndEvent& e);

    ILevelsManager* _levelsManager = nullptr;
    IMusicTrackSwitch* _musicManager = nullptr;
    ILoadingOverlay* _overlay = nullptr;
    IUpgradesSwitch* _upgrades = nullptr;
    std::string _currentEventRunKey;
    bool _isEventActive = false;
    // From a switch's request to the end of the load it starts behind the fade.
    bool _switching = false;
    bool _switchLoading = false;
    Engine::Connection _loadingEnd;
};

} // namespace Frostmere::Runtime::Features::Levels
