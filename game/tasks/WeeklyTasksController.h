#pragma once
// Drives the weekly board through the game scene: whether it is on and unlocked, the current UTC
// week (Monday 00:00 to Monday 00:00), the first week, the end of a week (reset at once, or the
// reset screen first while something is still claimable), weekly currency earned → points, and
// the login check-ins when the game regains focus.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/shell/types/GameState.h"
#include "game/tasks/WeeklyTasksService.h"

#include <functional>
#include <vector>

namespace Frostmere {
struct CurrencyTransactionEvent;
struct GameStateChangedEvent;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::LiveOps::WeeklyTasks {

// The week reset screen: lists what is still claimable, lets the player claim it, then calls
// onAcknowledged. None while that screen is not in the game.
class IWeeklyTasksResetScreen {
public:
    static constexpr const char* PopupId = "WeeklyTasksReset";
    virtual ~IWeeklyTasksResetScreen() = default;
    virtual void Show(WeeklyTasksService& service, const std::vector<WeeklyMilestoneReward>& milestones, Currency* weeklyCurrency,
                      std::function<void()> onAcknowledged) = 0;
};

// Everything claimable of the week claimed without a screen, milestones through the queue.
void ClaimWeekSilently(WeeklyTasksService& service, IMilestoneRewardQueue& queue);

class WeeklyTasksController final : public Engine::IInitializable, public Engine::IStartable, public Engine::IDisposable {
public:
    WeeklyTasksController(WeeklyTasksConfig& config, WeeklyTasksService& service, IMilestoneRewardQueue& granter,
                          IWeeklyTasksResetScreen* resetScreen, ILevelsProgressionTracker& levelsTracker, ITimeProvider& time,
                          std::function<GameState()> gameState);
    ~WeeklyTasksController() override;

    void Initialize() override;
    void Start() override;
    void Dispose() override;
    void OnApplicationFocus(bool hasFocus);

    bool IsEnabled() const { return _config.Enabled(); }
    bool IsUnlocked() const;
    bool IsActive() const { return IsEnabled() && IsUnlocked(); }
    WeeklyTasksService& Service() { return _service; }
    const WeeklyTasksConfig& Config() const { return _config; }
    TimeSpan TimeUntilWeekEnd() const;
    int GetCurrentDayIndex() const { return _service.CurrentDayIndex(); }
    static DateTime GetWeekStartUtc(DateTime utcNow);

    void CheckWeek();
    void ForceClaimEverythingSilently();

private:
    void AcknowledgeWeekReset(DateTime newWeekStart);
    void ShowResetScreen(DateTime newWeekStart);
    void OnCurrencyTransaction(const CurrencyTransactionEvent& e);
    void OnGameStateChanged(const GameStateChangedEvent& e);

    WeeklyTasksConfig& _config;
    WeeklyTasksService& _service;
    IMilestoneRewardQueue& _granter;
    IWeeklyTasksResetScreen* _resetScreen;
    ILevelsProgressionTracker& _levelsTracker;
    ITimeProvider& _time;
    std::function<GameState()> _gameState;
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Runtime::Features::LiveOps::WeeklyTasks
