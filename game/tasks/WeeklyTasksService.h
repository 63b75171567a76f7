#pragma once
// The weekly board: for each UTC week, the tasks of seven days from the data set. Every task
// counts from the moment the week is built; a day's tasks can be claimed once that day has come.
// Claims pay the weekly currency, whose earnings are the week's milestone points.
#include "engine/core/Connection.h"
#include "game/tasks/TaskData.h"
#include "game/tasks/TaskExpression.h"
#include "game/tasks/TaskRecordStore.h"
#include "game/tasks/TaskRecords.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Engine {
class RectTransform;
}

namespace Frostmere {
class Currency;
class ILevelsProgressionTracker;
class ITimeProvider;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::LiveOps::WeeklyTasks {

using Quests::Task;
using Quests::TaskProgress;
using Quests::TaskState;
using Quests::WeeklyMilestoneReward;
using Quests::WeeklyTaskDayDefinition;
using Quests::WeeklyTasksRemoteData;
using Quests::WeeklyTasksState;

// The feature's settings: the weekly currency and where the board's document comes from.
class WeeklyTasksConfig {
public:
    using Source = std::function<const nlohmann::json*()>;
    WeeklyTasksConfig(Currency* weeklyCurrency, Source current, Source shipped)
        : _weeklyCurrency(weeklyCurrency), _current(std::move(current)), _shipped(std::move(shipped)) {}

    Currency* WeeklyCurrency() const { return _weeklyCurrency; }
    // Read afresh on every call; a document that does not read gives the shipped one (logged once).
    const WeeklyTasksRemoteData& RemoteData() const;
    bool Enabled() const { return RemoteData().Enabled; }
    std::int32_t MinLevelToUnlock() const { return RemoteData().MinLevelToUnlock; }
    const std::optional<std::vector<WeeklyMilestoneReward>>& Milestones() const { return RemoteData().Milestones; }
    const std::optional<std::vector<WeeklyTaskDayDefinition>>& Days() const { return RemoteData().Days; }

private:
    Currency* _weeklyCurrency;
    Source _current, _shipped;
    mutable const nlohmann::json* _cachedFor = nullptr;
    mutable WeeklyTasksRemoteData _cached;
};

// Storage of the "weekly_tasks" record.
class IWeeklyTasksStorage {
public:
    virtual ~IWeeklyTasksStorage() = default;
    virtual std::optional<WeeklyTasksState> Load() = 0;
    virtual void Save(const WeeklyTasksState& state) = 0;
    // Inside a claim's transaction: the state as it is after the claim.
    virtual void Journal(const WeeklyTasksState& state) = 0;
};

class WeeklyTasksBinaryStorage final : public IWeeklyTasksStorage {
public:
    static constexpr const char* SAVE_KEY = "weekly_tasks";
    std::optional<WeeklyTasksState> Load() override;
    void Save(const WeeklyTasksState& state) override { _store.Save(state); }
    void Journal(const WeeklyTasksState& state) override { _store.Journal(state); }

private:
    Quests::TaskRecordStore _store{SAVE_KEY};
};

// Where milestone rewards go: the pending queue of the reward road, then its screen.
class IMilestoneRewardQueue {
public:
    virtual ~IMilestoneRewardQueue() = default;
    // Inside the claim's transaction, so the group is queued with the claim mark.
    virtual void Queue(const Rewards::LiveOpsReward& reward, const Rewards::RewardTransactionInfo& transaction) = 0;
    virtual void ShowQueued() = 0;
};

class WeeklyTasksService {
public:
    static constexpr const char* SOURCE_TAG = "weekly_tasks";
    static constexpr const char* DAILY_TASK_ICONS_LABEL = "DailyTaskIcons";

    WeeklyTasksService(WeeklyTasksConfig& config, IWeeklyTasksStorage& storage, ILevelsProgressionTracker& levelsTracker,
                       ITimeProvider& time, Quests::TaskFactory& factory, Quests::ITaskCurrencyGrant& grant);
    ~WeeklyTasksService();

    void Initialize();
    void Dispose();
    void Save();
    void OnApplicationFocus(bool hasFocus) {
        if (!hasFocus) Save();
    }
    void RebuildTasks();
    void ResetForNewWeek(std::int64_t weekStartTicks, std::int64_t weekEndTicks);
    void CheckInLoginTasks();

    bool IsInitialized() const { return _state.has_value(); }
    bool IsNew() const { return _state->IsNew; }
    std::int64_t WeekStartTicks() const { return _state->WeekStartTicks; }
    std::int64_t WeekEndTicks() const { return _state->WeekEndTicks; }
    std::int32_t WeekCycleNumber() const { return _state->WeekCycleNumber; }
    std::int32_t WeeklyPoints() const { return _state->WeeklyPoints; }
    const WeeklyTasksState& State() const { return *_state; }
    int CurrentDayIndex() const;
    static int IsoDayIndex(DateTime time) { return (time.DayOfWeek() + 6) % 7; }
    static std::string BuildTaskKey(int dayIndex, const std::string& taskId) { return std::to_string(dayIndex) + "_" + taskId; }
    int CurrentTierIndex() const { return CalculateTierIndex(WeeklyPoints()); }
    float ProgressFraction() const { return CalculateProgressFraction(WeeklyPoints()); }
    void MarkReviewed();

    const std::vector<Task*>& GetTasksForDay(int dayIndex) const;
    std::vector<Task*> GetAllTasks() const;
    std::vector<Task*> GetUnclaimedCompletedTasks() const;
    bool HasClaimableRewardForDay(int dayIndex, int currentDayIndex) const;
    bool HasClaimableReward(int currentDayIndex) const;
    bool IsDayFullyClaimed(int dayIndex) const;
    bool IsDayFullyCompleted(int dayIndex) const;
    static bool IsClaimable(int dayIndex, int currentDayIndex) { return currentDayIndex >= dayIndex; }
    // The grant, the collected mark and the points it earns in one committed step.
    // Coins of a currency reward fly from `emitRect` when one is given.
    bool ClaimTask(Task* task, const Engine::RectTransform* emitRect = nullptr);
    bool ForceClaimTask(Task* task) { return ClaimTask(task); }
    bool TryClaimTask(Task* task, int currentDayIndex, int dayIndex) { return currentDayIndex >= dayIndex && ClaimTask(task); }

    void AddMilestonePoints(std::int32_t amount);
    int CalculateTierIndex(std::int32_t points) const;
    float CalculateProgressFraction(std::int32_t points) const;
    bool IsMilestoneClaimed(int tierIndex) const;
    bool CanClaimMilestone(int tierIndex) const;
    // Claims every claimable tier of `tiers` in one committed step, their rewards queued as one
    // group (chests, which open on their own, each as its own); the tiers it claimed.
    std::vector<int> TryClaimMilestones(const std::vector<int>& tiers, IMilestoneRewardQueue* queue,
                                        const Rewards::RewardTransactionInfo* transaction);
    std::vector<int> GetUnclaimedMilestoneIndices() const;
    // Records the claim and hands out the group; with a queue the group is queued in the same
    // committed step as the claim mark, so a kill never loses a claimed milestone's reward.
    bool TryClaimMilestone(int tierIndex, Rewards::LiveOpsReward& reward, IMilestoneRewardQueue* queue = nullptr,
                           const Rewards::RewardTransactionInfo* transaction = nullptr);

    CallbackList<> OnStateChanged;
    CallbackList<> OnTasksRebuilt;
    CallbackList<Task&> OnTaskCompleted;
    CallbackList<Task&, float> OnTaskMilestoneReached;

private:
    struct Live {
        std::unique_ptr<Task> task;
        std::shared_ptr<TaskProgress> record;
        std::vector<Engine::Connection> connections;
    };
    void DisposeTasks();
    int GetDayIndex(const Task* task) const;
    TaskSetAnalyticsData BuildAnalyticsData(int dayIndex) const;
    Quests::TaskPredicate CompileCondition(const std::string& condition);

    WeeklyTasksConfig& _config;
    IWeeklyTasksStorage& _storage;
    ILevelsProgressionTracker& _levelsTracker;
    ITimeProvider& _time;
    Quests::TaskFactory& _factory;
    Quests::ITaskCurrencyGrant& _grant;
    Quests::ExpressionContext _conditionContext;
    std::map<int, std::vector<Task*>> _tasksByDay;
    std::vector<Live> _live;
    std::optional<WeeklyTasksState> _state;
    bool _claiming = false;
};

} // namespace Frostmere::Runtime::Features::LiveOps::WeeklyTasks
