/*
 * Decides when a weekly board begins and ends by comparing the week start stored in the service
 * with the start of the current UTC week. Initialize loads the stored state and must come before
 * Start, which subscribes to events and makes the first check; later checks follow entry to the
 * menu or regained focus there. A stored start of 0 means that no week has begun.
 */
#include "game/tasks/WeeklyTasksController.h"

#include "engine/core/Log.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RunEvents.h"

#include <limits>

namespace Frostmere::Runtime::Features::LiveOps::WeeklyTasks {

WeeklyTasksController::WeeklyTasksController(WeeklyTasksConfig& config, WeeklyTasksService& service,
                                             IMilestoneRewardQueue& granter, IWeeklyTasksResetScreen* resetScreen,
                                             ILevelsProgressionTracker& levelsTracker, ITimeProvider& time,
                                             std::function<GameState()> gameState)
    : _config(config), _service(service), _granter(granter), _resetScreen(resetScreen), _levelsTracker(levelsTracker),
      _time(time), _gameState(std::move(gameState)) {}

WeeklyTasksController::~WeeklyTasksController() = default;

bool WeeklyTasksController::IsUnlocked() const { return _levelsTracker.OverallLevelNumber() >= _config.MinLevelToUnlock(); }

TimeSpan WeeklyTasksController::TimeUntilWeekEnd() const {
    if (_service.WeekEndTicks() == 0) return {};
    const TimeSpan left = DateTime(_service.WeekEndTicks(), DateTimeKind::Utc) - _time.UtcNow();
    return left.ticks > 0 ? left : TimeSpan{};
}

// A Wednesday at 15:30 becomes Wednesday 00:00 and then goes back two days to Monday, so every
// moment of one week gives the same ticks and CheckWeek can compare them for equality.
DateTime WeeklyTasksController::GetWeekStartUtc(DateTime utcNow) {
    return utcNow.Date().WithKind(DateTimeKind::Utc).AddDays(-WeeklyTasksService::IsoDayIndex(utcNow));
}

void WeeklyTasksController::Initialize() {
    _service.Initialize();
    if (IsEnabled() && _service.WeekStartTicks() != 0) _service.RebuildTasks();
}

void WeeklyTasksController::Start() {
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &WeeklyTasksController::OnGameStateChanged));
    _connections.push_back(EventBus<CurrencyTransactionEvent>::Register(this, &WeeklyTasksController::OnCurrencyTransaction));
    CheckWeek();
}

void WeeklyTasksController::Dispose() {
    // Dropping the connections first keeps events from changing the state after the service's last
    // save.
    _connections.clear();
    _service.Dispose();
}

void WeeklyTasksController::OnApplicationFocus(bool hasFocus) {
    _service.OnApplicationFocus(hasFocus);
    if (!hasFocus) return;
    // The week check precedes the login check-ins, so after an immediate reset they count on the
    // new board. Outside the menu the board is left alone until a later check.
    if (_gameState && _gameState() == GameState::Menu) CheckWeek();
    _service.CheckInLoginTasks();
}

void WeeklyTasksController::CheckWeek() {
    if (!IsEnabled()) return;
    const DateTime weekStart = GetWeekStartUtc(_time.UtcNow());
    if (_service.WeekStartTicks() != 0) {
        if (_service.WeekStartTicks() == weekStart.Ticks()) return;
        // The largest day number makes each day count as reached, so a completed task of any day
        // holds up the reset.
        if (_service.HasClaimableReward(std::numeric_limits<std::int32_t>::max())) ShowResetScreen(weekStart);
        else AcknowledgeWeekReset(weekStart);
        return;
    }
    // The level gates the first week alone; a week already stored has returned above.
    if (!IsUnlocked()) return;
    _service.ResetForNewWeek(weekStart.Ticks(), weekStart.AddDays(7).Ticks());
    EventBus<WeeklyTasksUnlockedEvent>::Raise(WeeklyTasksUnlockedEvent{});
}

void WeeklyTasksController::AcknowledgeWeekReset(DateTime newWeekStart) {
    _service.ResetForNewWeek(newWeekStart.Ticks(), newWeekStart.AddDays(7).Ticks());
    EventBus<WeeklyTasksWeekResetEvent>::Raise(WeeklyTasksWeekResetEvent{});
}

void WeeklyTasksController::ShowResetScreen(DateTime newWeekStart) {
    if (!_resetScreen) {
        Engine::Log::Warning("[WeeklyTasksController] WeeklyTasksResetScreen not found - force-claiming everything and "
                             "resetting silently instead of getting stuck.");
        ForceClaimEverythingSilently();
        AcknowledgeWeekReset(newWeekStart);
        return;
    }
    // Static, so the reference handed to Show stays valid after this call.
    static const std::vector<WeeklyMilestoneReward> none;
    const auto& milestones = _config.Milestones();
    _resetScreen->Show(_service, milestones ? *milestones : none, _config.WeeklyCurrency(),
                       [this, newWeekStart] { AcknowledgeWeekReset(newWeekStart); });
}

void ClaimWeekSilently(WeeklyTasksService& service, IMilestoneRewardQueue& queue) {
    // Tasks come first because their currency can add points and reach further milestones; the
    // indices below are then read with those points counted.
    for (Task* task : service.GetUnclaimedCompletedTasks()) service.ForceClaimTask(task);
    const Rewards::RewardTransactionInfo transaction("weekly_tasks_week_reset", "weekly_tasks_reset_screen",
                                                     "weekly_tasks_reset_close_button", "Weekly Tasks Reset");
    bool any = false;
    for (int index : service.GetUnclaimedMilestoneIndices()) {
        Rewards::LiveOpsReward reward;
        any |= service.TryClaimMilestone(index, reward, &queue, &transaction);
    }
    if (any) queue.ShowQueued();
}

void WeeklyTasksController::ForceClaimEverythingSilently() { ClaimWeekSilently(_service, _granter); }

void WeeklyTasksController::OnCurrencyTransaction(const CurrencyTransactionEvent& e) {
    // The null test keeps a transaction without a currency from matching a configuration without
    // one. Spending is ignored, so it does not lower the points.
    if (e.transactionType != TransactionType::earn || !e.currency || e.currency != _config.WeeklyCurrency()) return;
    _service.AddMilestonePoints(e.transactionAmount);
}

void WeeklyTasksController::OnGameStateChanged(const GameStateChangedEvent& e) {
    if (e.state == GameState::Menu) CheckWeek();
}

} // namespace Frostmere::Runtime::Features::LiveOps::WeeklyTasks
