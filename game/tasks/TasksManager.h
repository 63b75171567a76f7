#pragma once
// The daily tasks: one day of the data's day sequence at a time, advancing at the 08:00 local
// reset, and within a day one round at a time, advancing once every task is claimed and the
// round reward (if any) collected. Progress lives in the record "daily".
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/tasks/TaskData.h"
#include "game/tasks/TaskExpression.h"
#include "game/tasks/TaskRecordStore.h"
#include "game/tasks/TaskRecords.h"

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <vector>

namespace Engine {
class Time;
}

namespace Frostmere {
class Currencies;
class Currency;
class IDailyResetClock;
class ILevelsProgressionTracker;
struct GameStateChangedEvent;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Quests {

// Where the daily task document comes from: the data set as built (perhaps replaced remotely)
// and the shipped one, used when the built one does not read.
class DailyTasksConfig {
public:
    using Source = std::function<const nlohmann::json*()>;
    DailyTasksConfig(Source current, Source shipped) : _current(std::move(current)), _shipped(std::move(shipped)) {}
    const nlohmann::json* Current() const { return _current ? _current() : nullptr; }
    const nlohmann::json* Shipped() const { return _shipped ? _shipped() : nullptr; }

private:
    Source _current, _shipped;
};

// Kinds switched off by a condition; a kind without an entry is included, one whose condition
// is missing is not.
class TasksFilterConfig {
public:
    struct Entry {
        std::string TaskType;
        std::function<bool()> Condition; // empty: the condition asset is missing
    };
    explicit TasksFilterConfig(std::vector<Entry> entries) : _entries(std::move(entries)) {}
    bool ShouldInclude(const std::string& taskType);

private:
    std::vector<Entry> _entries;
    std::map<std::string, const Entry*> _lookup;
    bool _built = false;
};

struct TasksRound {
    std::vector<TaskDefinition> tasksDefinitions;
    Currency* rewardCurrency = nullptr;
    std::int32_t rewardAmount = 0;
};

// Outside facts the manager reads: whether analytics can take events, whether an event level
// runs, whether every skin is owned, whether diamonds can be spent anywhere now.
struct TasksManagerHooks {
    std::function<bool()> analyticsReady;
    std::function<bool()> eventLevelActive;
    std::function<bool()> hasUnlockedAllSkins;
    std::function<bool()> canSpendDiamonds;
};

class TasksManager final : public Engine::IInitializable, public Engine::ITickable, public Engine::IDisposable {
public:
    static constexpr const char* PROGRESS_SAVE_KEY = "daily";
    static constexpr const char* DAILY_TASKS_FILTER_CONFIG_LABEL = "DailyTasksFilterConfig";
    static constexpr const char* DAILY_TASK_CHEST_LABEL = "DailyTaskChest";
    static constexpr const char* DAILY_TASK_ICONS_LABEL = "DailyTaskIcons";

    TasksManager(ILevelsProgressionTracker& levelsTracker, IDailyResetClock& dailyResetClock, DailyTasksConfig& config,
                 const Currencies& currencies, TaskFactory& factory, ITaskCurrencyGrant& grant,
                 ITaskChestOpening& chestOpeningService, const Engine::Time* time, TasksManagerHooks hooks,
                 std::unique_ptr<TasksFilterConfig> filter = nullptr);
    ~TasksManager() override;

    void Initialize() override;
    void Tick() override;
    void Dispose() override;

    // One pass of the once-a-second check of day and round.
    void RefreshPass();
    void Save();
    void OnApplicationFocus(bool hasFocus);
    void OnApplicationQuit() { Save(); }

    void ReviewTasks();
    // The task's reward granted and its record marked collected in one committed step; false
    // when the task is not completed (or already claimed).
    bool ClaimTask(Task& task, const Engine::RectTransform* emitRect = nullptr) { return ClaimTask(task, emitRect, {}); }
    // The same step with another grant in place of the task's reward (a stand-in reward).
    bool ClaimTask(Task& task, const Engine::RectTransform* emitRect, const std::function<bool()>& grantInstead);
    // Grants the round reward once; false (and nothing) while a grant sequence runs, when it was
    // collected already, or when the round has none. The screen ends the sequence.
    bool ReceiveRoundReward();
    void FinishRoundRewardSequence();

    bool IsReady() const { return _ready; }
    const std::vector<Task*>& CurrentTasks() const { return _currentTasks; }
    const TasksRound* CurrentRound() const { return _currentRound; }
    int DayIndex() const;
    int DayRoundIndex() const;
    int CalculateTasksCount(TaskState state) const;
    int CollectedTasksCount() const { return CalculateTasksCount(TaskState::Collected); }
    int CompletedTasksCount() const { return CalculateTasksCount(TaskState::Completed); }
    bool AreTasksRewardsCollected() const;
    bool HasRoundReward() const;
    bool HasNextRound() const;
    bool IsRoundRewardCollected() const { return _saveModel.IsRoundRewardCollected(); }
    bool IsRoundRewardReceivingOngoing() const { return _isRoundRewardReceivingOngoing; }
    bool AreTasksNew() const { return _areTasksNew; }
    bool AreTasksReviewed() const { return _areTasksReviewed; }
    DateTime CurrentCycleStartDate() const { return _currentCycleStartDate; }
    DateTime CurrentCycleEndDate() const { return _currentCycleEndDate; }
    const TasksSaveModel& SaveModel() const { return _saveModel; }
    const std::map<std::string, TaskDefinition>& Definitions() const { return _taskDefinitions; }
    int DaysCount() const { return static_cast<int>(_days.size()); }

    CallbackList<> OnTasksSetup;
    CallbackList<> OnTasksRenew;
    CallbackList<> OnTasksReview;
    CallbackList<Task&> OnTaskCompleted;
    CallbackList<Task&, float> OnTaskMilestoneReached;
    CallbackList<Task&> OnTaskCollected;
    CallbackList<> OnRoundCompleted;

    // The document turned into definitions and rounds; false with the reason when it breaks the
    // rules (then the shipped document serves).
    bool LoadTaskData(const nlohmann::json& document, std::string& problem);
    bool IsEligible(const TaskDefinition& definition);

private:
    struct Live {
        std::unique_ptr<Task> task;
        std::shared_ptr<TaskProgress> record; // kept while the task lives, even if the day dropped it
        std::vector<Engine::Connection> connections;
    };
    void LoadRecord();
    void SetupCurrentDay();
    void BuildTaskSet();
    void ApplyNewDay(int index, DateTime date);
    void NextDay();
    void NextRound();
    void CarryProgressOver(const TasksRound& round);
    void MigrateLegacyProgressKeys();
    void SendResults();
    void FlushResults();
    TaskSetAnalyticsData SetData() const;
    void Rebuild();
    void OnGameState(const GameStateChangedEvent& e);
    std::shared_ptr<TaskRewardDefinition> RewardOf(const DailyTaskDefinitionData& row);
    // What the shipped tasks pay, for bounding remote data: per reward id the largest task and
    // round reward, and per task id its own reward.
    struct ShippedRewards {
        std::map<std::string, std::int32_t> largestTask, largestRound, byTask;
    };
    void LearnShippedRewards();
    Currency* CurrencyOfRoundReward(const std::string& id) const;
    DateTime Now() const;

    ILevelsProgressionTracker& _levelsTracker;
    IDailyResetClock& _dailyResetClock;
    DailyTasksConfig& _dailyTasksConfig;
    const Currencies& _currencies;
    TaskFactory& _factory;
    ITaskCurrencyGrant& _grant;
    ITaskChestOpening& _chestOpeningService;
    const Engine::Time* _time;
    TasksManagerHooks _hooks;
    std::unique_ptr<TasksFilterConfig> _filterConfig;
    ExpressionContext _conditionContext;
    TaskRecordStore _store{PROGRESS_SAVE_KEY};

    std::optional<ShippedRewards> _shippedRewards; // none while the shipped data itself is read
    std::map<std::string, TaskDefinition> _taskDefinitions;
    std::map<int, std::vector<TasksRound>> _days;
    const TasksRound* _currentRound = nullptr;
    DateTime _currentCycleStartDate, _currentCycleEndDate;
    bool _isRoundRewardReceivingOngoing = false;
    TasksSaveModel _saveModel;
    std::vector<Live> _live;
    std::vector<Task*> _currentTasks;
    std::vector<TaskResultsEvent> _pendingResults;
    bool _areTasksNew = false;
    bool _areTasksReviewed = false;
    bool _ready = false;
    bool _claiming = false;
    float _sinceRefresh = 0;
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Runtime::Features::Quests
