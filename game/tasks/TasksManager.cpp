/*
 * Runs a saved cycle of days, each split into rounds of tasks, and pays out their rewards.
 * Initialize reads the save record, then turns a JSON document into definitions and days.
 * SetupCurrentDay picks the round from the saved indexes, and BuildTaskSet makes live tasks whose
 * progress records belong to the save model. Tick drives RefreshPass, which moves to the next day
 * when the reset cycle ends, or to the next round once everything is collected. Claims commit the
 * grant and the saved state in one storage transaction. Initialize has to succeed before Tick or
 * Rebuild does anything.
 */
#include "game/tasks/TasksManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/economy/customization/Catalogues.h"
#include "game/shell/clocks/IDailyResetClock.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <nlohmann/json.hpp>

#include <set>
#include <stdexcept>

namespace Frostmere::Runtime::Features::Quests {

namespace {
constexpr const char* Tag = "[TasksManager]";

// Brings an index into 0..count-1, also for negative values: with a count of 7, 7 gives 0 and -1
// gives 6, where plain % would leave -1. A count of zero or less gives 0 instead of dividing by
// zero.
int Wrap(int value, int count) {
    if (count <= 0) return 0;
    const int r = value % count;
    return r < 0 ? r + count : r;
}

// Null means the id names no currency, and both callers turn that into std::invalid_argument.
// "chest" is not listed because RewardOf deals with it before calling here.
const char* CurrencyIdOf(const std::string& rewardId) {
    if (rewardId == "coins") return Currencies::CoinsId;
    if (rewardId == "gems") return Currencies::GemsId;
    if (rewardId == "diamonds") return Currencies::DiamondsId;
    if (rewardId == "tickets") return Currencies::TicketsId;
    return nullptr;
}

// Turns the std::logic_error that Get may throw into null, so a known id without a currency behind
// it does not stop the load. Code that uses the result has to allow for null, as HasRoundReward
// does.
Currency* FindCurrency(const Currencies& currencies, const char* id) {
    try {
        return &currencies.Get(id);
    } catch (const std::logic_error&) {
        return nullptr;
    }
}
} // namespace

// A kind without an entry passes; a kind with an entry passes only if its condition is set and
// returns true. The lookup is built on the first call and points into _entries, so the entries
// must not be moved or changed in number after that. If two entries share a kind, the later one
// counts.
bool TasksFilterConfig::ShouldInclude(const std::string& taskType) {
    if (!_built) {
        for (const auto& entry : _entries) _lookup[entry.TaskType] = &entry;
        _built = true;
    }
    auto it = _lookup.find(taskType);
    if (it == _lookup.end()) return true;
    return it->second->Condition && it->second->Condition();
}

TasksManager::TasksManager(ILevelsProgressionTracker& levelsTracker, IDailyResetClock& dailyResetClock, DailyTasksConfig& config,
                           const Currencies& currencies, TaskFactory& factory, ITaskCurrencyGrant& grant,
                           ITaskChestOpening& chestOpeningService, const Engine::Time* time, TasksManagerHooks hooks,
                           std::unique_ptr<TasksFilterConfig> filter)
    : _levelsTracker(levelsTracker), _dailyResetClock(dailyResetClock), _dailyTasksConfig(config), _currencies(currencies),
      _factory(factory), _grant(grant), _chestOpeningService(chestOpeningService), _time(time), _hooks(std::move(hooks)),
      _filterConfig(std::move(filter)) {}

// Dispose only saves and drops the event connections, so the tasks still alive are shut down here.
TasksManager::~TasksManager() {
    for (auto& live : _live) live.task->Dispose();
}

// The day date and the review date are both written from this value and later compared with it, so
// they have to keep using the same local, kind-less time.
DateTime TasksManager::Now() const { return TaskProgress::LocalNow().WithKind(DateTimeKind::Unspecified); }

// The condition names must be defined before LoadTaskData, which compiles conditions and works out
// reward counts against them. The handlers can be registered this early because Rebuild does
// nothing until _ready is set.
void TasksManager::Initialize() {
    _connections.push_back(EventBus<RestartEvent>::Register(this, &TasksManager::Save));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &TasksManager::OnGameState));
    _connections.push_back(EventBus<Customization::SkinPurchasedEvent>::Register(this, &TasksManager::Rebuild));
    _connections.push_back(_levelsTracker.OnLevelChanged().Add([this](int, int) { Rebuild(); }));

    // These are callbacks rather than stored values, so a condition tested at a later rebuild can
    // see the player's present state. A hook that was not supplied counts as 0.
    _conditionContext.Define("playerLevel", [this] { return static_cast<double>(_levelsTracker.OverallLevelNumber()); });
    _conditionContext.Define("hasUnlockedAllSkins",
                             [this] { return _hooks.hasUnlockedAllSkins && _hooks.hasUnlockedAllSkins() ? 1.0 : 0.0; });
    _conditionContext.Define("canSpendDiamonds",
                             [this] { return _hooks.canSpendDiamonds && _hooks.canSpendDiamonds() ? 1.0 : 0.0; });

    LoadRecord();
    const DateTime review = _saveModel.TasksReviewDate();
    // A review stays valid across a restart for less than one hour: reviewed at 10:00, a start at
    // 10:40 still counts as reviewed, one at 11:00 does not.
    if (Now() - review < TimeSpan{TimeSpan::TicksPerHour}) _areTasksReviewed = true;

    std::string problem;
    const nlohmann::json* current = _dailyTasksConfig.Current();
    bool loaded = current && LoadTaskData(*current, problem);
    if (!loaded) {
        const nlohmann::json* shipped = _dailyTasksConfig.Shipped();
        if (current) Engine::Log::Error("{} The daily task data does not read ({}); using the shipped data", Tag, problem);
        problem.clear();
        // The shipped document is tried only when it is a different object from the current one;
        // otherwise the same read would just fail again.
        loaded = shipped && shipped != current && LoadTaskData(*shipped, problem);
    }
    // A document can read well and still hold no rounds. That has to stop here, since
    // SetupCurrentDay looks its day up with at(), which throws on an empty map.
    if (!loaded || _days.empty()) {
        Engine::Log::Error("{} No daily task data to run on{}{}; the daily tasks are off", Tag, problem.empty() ? "" : ": ",
                           problem);
        return;
    }
    _ready = true;
    SetupCurrentDay();
    // Run at once rather than after the first second of ticks, so a saved day whose cycle ended
    // while the game was closed is replaced straight away.
    RefreshPass();
}

// Returning to the menu tests eligibility again and gives tasks that were not started during an
// event level another chance to start.
void TasksManager::OnGameState(const GameStateChangedEvent& e) {
    if (e.state == GameState::Menu) Rebuild();
}

void TasksManager::Rebuild() {
    if (!_ready) return;
    BuildTaskSet();
    OnTasksSetup();
}

// If there is no record, or Load returns nothing, a fresh model takes its place and is written
// immediately.
void TasksManager::LoadRecord() {
    const bool existed = _store.Exists();
    auto loaded = existed ? _store.Load<TasksSaveModel>(Tag) : std::nullopt;
    if (loaded) {
        _saveModel = std::move(*loaded);
        return;
    }
    _saveModel = TasksSaveModel{};
    Save();
}

void TasksManager::Save() { _store.Save(_saveModel); }

void TasksManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) Save();
}

// An unknown reward id throws, which makes LoadTaskData refuse the whole document, while a count
// that does not parse only makes this task pay 0. The count is worked out once, at load, unlike
// the task's condition, which is tested at each build.
std::shared_ptr<TaskRewardDefinition> TasksManager::RewardOf(const DailyTaskDefinitionData& row) {
    if (row.RewardId == "chest")
        return std::make_shared<TaskRewardDefinitionChest>(DAILY_TASK_CHEST_LABEL, &_chestOpeningService);
    const char* id = CurrencyIdOf(row.RewardId);
    if (!id) throw std::invalid_argument("Unknown reward id: " + row.RewardId);
    std::string error;
    auto count = ReadRewardCount(row.RewardCount, _conditionContext, MaxTaskReward, error);
    if (!count) {
        Engine::Log::Warning("{} Failed to parse Reward Count '{}' for task '{}', defaulting to 0: {}", Tag, row.RewardCount,
                             row.Id, error);
        count = 0;
    }
    // _shippedRewards is set only while loading a document other than the shipped one. A count
    // above the bound is not cut down to it: the task pays what the shipped task with the same id
    // pays, or bound / RemoteRewardFactor if there is no such task.
    if (_shippedRewards) {
        const auto largest = _shippedRewards->largestTask.find(row.RewardId);
        const std::int32_t bound = RemoteRewardBound(largest != _shippedRewards->largestTask.end() ? largest->second : 0);
        if (*count > bound) {
            const auto own = _shippedRewards->byTask.find(row.Id);
            const std::int32_t instead = own != _shippedRewards->byTask.end() ? own->second : bound / RemoteRewardFactor;
            Engine::Log::WarningOnce(fmt::format("tasks.bound:{}", row.Id),
                                     "{} The reward count '{}' of task '{}' gives {}, beyond sense (the shipped tasks pay "
                                     "at most {}); refused, it pays {}",
                                     Tag, row.RewardCount, row.Id, *count, bound, instead);
            count = instead;
        }
    }
    return std::make_shared<TaskRewardDefinitionCurrency>(FindCurrency(_currencies, id), *count, "daily_tasks", &_grant);
}

Currency* TasksManager::CurrencyOfRoundReward(const std::string& id) const {
    const char* currency = CurrencyIdOf(id);
    if (!currency) throw std::invalid_argument("Unknown currency id: " + id);
    return FindCurrency(_currencies, currency);
}

// Collects what the shipped data pays, as the measure for other documents. Shipped coin tasks
// paying 50, 200 and 100 give 200 as the largest for "coins". Counts are read with the same
// condition context as the document being checked, so both sides are worked out for the same
// player state. If the shipped data does not read, _shippedRewards stays empty and no bound is
// applied.
void TasksManager::LearnShippedRewards() {
    _shippedRewards.reset();
    const nlohmann::json* shipped = _dailyTasksConfig.Shipped();
    std::string problem;
    auto data = shipped ? DailyTasksRemoteData::FromJson(*shipped, problem) : std::nullopt;
    if (!data) return;
    ShippedRewards rewards;
    for (const auto& row : data->Tasks) {
        std::string error;
        const std::int32_t count = ReadRewardCount(row.RewardCount, _conditionContext, MaxTaskReward, error).value_or(0);
        rewards.byTask[row.Id] = count;
        auto& largest = rewards.largestTask[row.RewardId];
        largest = std::max(largest, count);
    }
    for (const auto& round : data->Rounds) {
        auto& largest = rewards.largestRound[round.RoundRewardId];
        largest = std::max(largest, round.RoundRewardCount);
    }
    _shippedRewards = std::move(rewards);
}

// Builds definitions and days in local variables and swaps them in only at the end, so a refused
// document leaves the running tasks and days as they were. The shipped document is recognised by
// its address, not its content, so callers must pass the object that Shipped() returns. Returns
// false with the reason in `problem`.
bool TasksManager::LoadTaskData(const nlohmann::json& document, std::string& problem) {
    auto data = DailyTasksRemoteData::FromJson(document, problem);
    if (!data) return false;
    // Remote data is bounded by what ships; the shipped data is its own measure.
    if (&document != _dailyTasksConfig.Shipped()) LearnShippedRewards();
    else _shippedRewards.reset();
    std::map<std::string, TaskDefinition> definitions;
    std::set<std::string> skipped;
    std::map<int, std::vector<TasksRound>> days;
    try {
        for (const auto& row : data->Tasks) {
            if (definitions.contains(row.Id) || skipped.contains(row.Id))
                throw std::invalid_argument("two tasks with the id '" + row.Id + "'");
            if (!_factory.IsRegistered(row.TaskType)) {
                // A kind from a newer data set than this build: the task is left out, not the day.
                Engine::Log::Warning("{} Task '{}' is of the unknown kind '{}' and is left out", Tag, row.Id, row.TaskType);
                // Remembered so that a round naming this id simply goes without the task, whereas
                // an id that appears nowhere in the data refuses the document.
                skipped.insert(row.Id);
                continue;
            }
            TaskDefinition definition{row.Id, row.TaskType, row.Description, row.TaskType, row.SatisfyValue, RewardOf(row), {}};
            if (!row.Condition.empty() && row.Condition.find_first_not_of(" \t\r\n") != std::string::npos) {
                std::string error;
                auto expression = Expression::Compile(row.Condition, _conditionContext, error);
                if (expression) {
                    // Only compiled here; the test itself runs in IsEligible each time the task
                    // set is built.
                    definition.conditionPredicate = [expression = std::move(*expression)] { return expression.Test(); };
                } else {
                    // Closed, not open: a condition that does not compile keeps its task out.
                    Engine::Log::Warning("{} Failed to compile Condition '{}' for task '{}', leaving the task out: {}", Tag,
                                         row.Condition, row.Id, error);
                    definition.conditionPredicate = [] { return false; };
                }
            }
            definitions.emplace(row.Id, std::move(definition));
        }
        for (const auto& row : data->Rounds) {
            TasksRound round;
            for (const auto& id : row.TaskIds) {
                auto it = definitions.find(id);
                // The round gets its own copy of the definition. If all its ids were skipped the
                // round is empty, and AreTasksRewardsCollected is then true for it.
                if (it != definitions.end()) round.tasksDefinitions.push_back(it->second);
                else if (!skipped.contains(id)) throw std::invalid_argument("round task id '" + id + "' names no task");
            }
            round.rewardCurrency = CurrencyOfRoundReward(row.RoundRewardId);
            round.rewardAmount = row.RoundRewardCount;
            if (_shippedRewards) {
                const auto largest = _shippedRewards->largestRound.find(row.RoundRewardId);
                const std::int32_t shippedLargest = largest != _shippedRewards->largestRound.end() ? largest->second : 0;
                if (round.rewardAmount > RemoteRewardBound(shippedLargest)) {
                    Engine::Log::WarningOnce(fmt::format("tasks.round-bound:{}:{}", row.Day, row.RoundRewardId),
                                             "{} The round reward {} {} of day {} is beyond sense (the shipped rounds pay at "
                                             "most {}); refused, it pays {}",
                                             Tag, row.RoundRewardCount, row.RoundRewardId, row.Day,
                                             RemoteRewardBound(shippedLargest), shippedLargest);
                    round.rewardAmount = shippedLargest;
                }
            }
            // Days count from 1 in the data and from 0 in the map. Rounds of one day keep the
            // order in which the data lists them.
            days[row.Day - 1].push_back(std::move(round));
        }
        // DayIndex wraps by the number of days and uses the result as a key, so the keys must be
        // exactly 0..size-1. Days 1, 2 and 4 become 0, 1 and 3, and the 3 fails against the
        // expected 2. A day numbered 0 becomes -1 and fails at the first step.
        int expected = 0;
        for (const auto& [day, rounds] : days)
            if (day != expected++) throw std::invalid_argument("the days are not numbered from 1 without gaps");
    } catch (const std::invalid_argument& e) {
        problem = e.what();
        return false;
    }
    // The live tasks go before the data is replaced, and _currentRound is cleared because it
    // points into the old _days. SetupCurrentDay has to set it again.
    for (auto& live : _live) live.task->Dispose();
    _live.clear();
    _currentTasks.clear();
    _currentRound = nullptr;
    _taskDefinitions = std::move(definitions);
    _days = std::move(days);
    return true;
}

bool TasksManager::IsEligible(const TaskDefinition& definition) {
    if (_filterConfig && !_filterConfig->ShouldInclude(definition.type)) return false;
    return !definition.conditionPredicate || definition.conditionPredicate();
}

// The saved index may come from data with more days, so it is wrapped on reading: a saved 9 with 7
// days gives day 2.
int TasksManager::DayIndex() const { return Wrap(_saveModel.CurrentDayIndex(), static_cast<int>(_days.size())); }

int TasksManager::DayRoundIndex() const {
    auto it = _days.find(DayIndex());
    return it == _days.end() ? 0 : Wrap(_saveModel.CurrentRoundIndex(), static_cast<int>(it->second.size()));
}

int TasksManager::CalculateTasksCount(TaskState state) const {
    int n = 0;
    for (const Task* task : _currentTasks) n += task->progress.State() == state;
    return n;
}

// True for an empty set, so a round with no eligible tasks does not hold up the next one.
bool TasksManager::AreTasksRewardsCollected() const {
    for (const Task* task : _currentTasks)
        if (!task->IsCollected()) return false;
    return true;
}

bool TasksManager::HasRoundReward() const {
    return _currentRound && _currentRound->rewardCurrency && _currentRound->rewardAmount > 0;
}

// The last round of a day has no successor: with three rounds, indexes 0 and 1 have a next one and
// 2 stays until the day changes.
bool TasksManager::HasNextRound() const {
    auto it = _days.find(DayIndex());
    return it != _days.end() && it->second.size() >= 2 && DayRoundIndex() < static_cast<int>(it->second.size()) - 1;
}

// Starts day 0 if the record has no valid round or date. The rest depends on order: the cycle is
// taken from the saved day date, the round from the saved indexes, and old record keys are renamed
// before BuildTaskSet, which looks records up by definition id and would otherwise start fresh
// ones.
void TasksManager::SetupCurrentDay() {
    if (_saveModel.CurrentRoundIndex() < 0 || _saveModel.CurrentDayIndexDate().Ticks() == 0) ApplyNewDay(0, Now());
    _dailyResetClock.GetCycle(_saveModel.CurrentDayIndexDate(), _currentCycleStartDate, _currentCycleEndDate);
    _currentRound = &_days.at(DayIndex())[static_cast<std::size_t>(DayRoundIndex())];
    MigrateLegacyProgressKeys();
    BuildTaskSet();
    OnTasksSetup();
}

// Replaces all live tasks with those of the current round that are eligible now. Progress survives
// because it sits in the save model's records, not in the tasks. For the same reason the old
// callbacks must be removed first: a record can outlive its task, and the callbacks hold a raw
// pointer to that task.
void TasksManager::BuildTaskSet() {
    for (auto& live : _live) {
        live.connections.clear();
        live.task->progress.OnCompleted.Clear();
        live.task->progress.OnMilestoneReached.Clear();
        live.task->progress.OnCollected.Clear();
        live.task->Dispose();
    }
    _live.clear();
    _currentTasks.clear();
    if (!_currentRound) return;
    auto& records = _saveModel.TasksProgress();
    for (const auto& definition : _currentRound->tasksDefinitions) {
        if (!IsEligible(definition)) continue;
        std::shared_ptr<TaskProgress> record;
        bool fresh = false;
        if (TaskProgress* stored = records.Find(definition.id)) {
            record = records.Share(*stored);
            // The target follows the loaded data, which may have changed since the record was
            // saved.
            record->UpdateSatisfyValue(static_cast<float>(definition.satisfyValue));
        } else {
            record = std::make_shared<TaskProgress>(definition.id, static_cast<float>(definition.satisfyValue));
            fresh = true;
        }
        std::unique_ptr<Task> task;
        if (!_factory.Create(definition, record.get(), task)) {
            // Only kinds this build knows reach a round; a miss here is a bug, not data.
            Engine::Log::Error("{} Definition {} does not have representation in factory!", Tag, definition.type);
            continue;
        }
        if (!task->IsApplicable()) continue;
        // Stored only once the task proves applicable, so a task that is passed over leaves no new
        // record behind.
        if (fresh) records.Put(record);
        if (!(_hooks.eventLevelActive && _hooks.eventLevelActive())) task->Start();
        Live live{std::move(task), record, {}};
        // Stays valid when `live` is moved into the vector, since only the owning pointer moves
        // and not the task itself.
        Task* raw = live.task.get();
        live.connections.push_back(record->OnCompleted.Add([this, raw] {
            // During a claim, saving is left to ClaimTask, which journals inside its transaction
            // and saves at the end.
            if (!_claiming) Save();
            EventBus<TaskCompletedEvent>::Raise(MakeTaskCompletedEvent(*raw, SetData(), true));
            OnTaskCompleted(*raw);
        }));
        live.connections.push_back(
            record->OnMilestoneReached.Add([this, raw](float ratio) { OnTaskMilestoneReached(*raw, ratio); }));
        live.connections.push_back(record->OnCollected.Add([this, raw] {
            if (!_claiming) Save();
            EventBus<TaskClaimedEvent>::Raise(MakeTaskClaimedEvent(*raw, SetData()));
            OnTaskCollected(*raw);
        }));
        _currentTasks.push_back(raw);
        _live.push_back(std::move(live));
    }
}

TaskSetAnalyticsData TasksManager::SetData() const {
    int completed = 0;
    for (const Task* task : _currentTasks) completed += task->IsCompleted();
    return {DayIndex(), DayRoundIndex(), static_cast<std::int32_t>(_currentTasks.size()), completed, "daily"};
}

void TasksManager::Tick() {
    if (!_ready) return;
    FlushResults();
    // Unscaled time keeps the once-a-second check going while the game's time scale is zero.
    // Waiting results are retried on each tick, not once a second.
    _sinceRefresh += _time ? _time->UnscaledDeltaTime() : 0.0f;
    if (_sinceRefresh < 1.0f) return;
    _sinceRefresh = 0;
    RefreshPass();
}

// A finished day takes precedence over a finished round. Results are sent before NextDay or
// NextRound, because those change the indexes and replace the tasks that the results describe. A
// round with a reward also waits until the reward is collected and FinishRoundRewardSequence has
// ended its sequence.
void TasksManager::RefreshPass() {
    if (!_ready) return;
    FlushResults();
    if (!_dailyResetClock.IsWithinCycle(Now(), _currentCycleStartDate, _currentCycleEndDate)) {
        SendResults();
        NextDay();
        return;
    }
    if (HasNextRound() && AreTasksRewardsCollected() &&
        (!HasRoundReward() || (IsRoundRewardCollected() && !_isRoundRewardReceivingOngoing))) {
        SendResults();
        NextRound();
    }
}

// The events are built now, from the set that is about to go, and wait in _pendingResults if
// analytics is not ready.
void TasksManager::SendResults() {
    const auto set = SetData();
    for (const Task* task : _currentTasks) _pendingResults.push_back(MakeTaskResultsEvent(*task, set));
    FlushResults();
}

void TasksManager::FlushResults() {
    if (_pendingResults.empty() || (_hooks.analyticsReady && !_hooks.analyticsReady())) return;
    // The list is emptied before anything is raised, so a handler that leads back here adds to a
    // new list and not to the one being walked.
    auto results = std::move(_pendingResults);
    _pendingResults.clear();
    for (const auto& e : results) EventBus<TaskResultsEvent>::Raise(e);
}

// Moves on by one day however long the player was away, and dates it now. After the last day it
// starts over: with 7 days, index 6 is followed by 0.
void TasksManager::NextDay() {
    ApplyNewDay(Wrap(_saveModel.CurrentDayIndex() + 1, static_cast<int>(_days.size())), Now());
    SetupCurrentDay();
}

// Resets the saved state only; the live tasks and _currentRound still belong to the old day until
// SetupCurrentDay runs.
void TasksManager::ApplyNewDay(int index, DateTime date) {
    _areTasksNew = true;
    _saveModel.SetCurrentDayIndexDate(date);
    _saveModel.SetCurrentDayIndex(index);
    _saveModel.SetCurrentRoundIndex(0);
    _saveModel.TasksProgress().Clear();
    _saveModel.SetRoundRewardCollected(false);
    Save();
    OnTasksRenew();
}

// The day date is left alone, so the reset still comes at the same time. Progress has to be
// carried over before SetupCurrentDay, which would otherwise create new records for the round.
void TasksManager::NextRound() {
    const auto& rounds = _days.at(DayIndex());
    const int next = Wrap(_saveModel.CurrentRoundIndex() + 1, static_cast<int>(rounds.size()));
    _areTasksNew = true;
    _saveModel.SetCurrentRoundIndex(next);
    CarryProgressOver(rounds[static_cast<std::size_t>(next)]);
    _saveModel.SetRoundRewardCollected(false);
    Save();
    OnTasksRenew();
    SetupCurrentDay();
}

// Hands progress on to the next round's tasks. A record with the same id is reopened; failing
// that, the first record of the same kind is renamed to the new id and reopened. If one round asks
// for 3 wins and the next for 5 under another id, the same record goes on, and BuildTaskSet then
// gives it the target 5.
void TasksManager::CarryProgressOver(const TasksRound& round) {
    auto& records = _saveModel.TasksProgress();
    for (const auto& definition : round.tasksDefinitions) {
        if (TaskProgress* same = records.Find(definition.id)) {
            same->SetState(TaskState::Uncompleted);
            continue;
        }
        for (const auto& record : records.Records()) {
            auto known = _taskDefinitions.find(record->ID());
            if (known == _taskDefinitions.end() || known->second.type != definition.type) continue;
            auto taken = records.Take(record->ID());
            taken->Rekey(definition.id);
            taken->SetState(TaskState::Uncompleted);
            records.Put(std::move(taken));
            // Take and Put change the collection being walked, so the loop must end here.
            break;
        }
    }
}

// Renames records keyed by task kind to the definition's id. If two definitions of the day share a
// kind, the first without a record of its own gets it and the second finds nothing left to take.
void TasksManager::MigrateLegacyProgressKeys() {
    auto& records = _saveModel.TasksProgress();
    auto it = _days.find(DayIndex());
    if (it == _days.end()) return;
    for (const auto& round : it->second)
        for (const auto& definition : round.tasksDefinitions) {
            if (records.Find(definition.id) || !records.Find(definition.type)) continue;
            auto taken = records.Take(definition.type);
            taken->Rekey(definition.id);
            records.Put(std::move(taken));
        }
}

// The saved date is what lets Initialize treat the tasks as reviewed after a quick restart.
void TasksManager::ReviewTasks() {
    _areTasksNew = false;
    _areTasksReviewed = true;
    _saveModel.SetTasksReviewDate(Now());
    Save();
    EventBus<TasksReviewedEvent>::Raise(TasksReviewedEvent{});
    OnTasksReview();
}

// Only a task in the Completed state can be claimed, so a second claim returns false.
// `grantInstead` replaces the task's own reward, and a task without a reward counts as granted.
// The grant and the Collected state are committed together, so neither is stored without the
// other.
bool TasksManager::ClaimTask(Task& task, const Engine::RectTransform* emitRect, const std::function<bool()>& grantInstead) {
    if (task.progress.State() != TaskState::Completed) return false;
    _claiming = true;
    // Lowers the flag on each way out, including the early return and an exception; left up, it
    // would keep the completion and collection handlers from saving.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_claiming};
    {
        LocalStorage::Transaction step;
        const std::string& kind = task.definition.type;
        // A reward that cannot be given now (a chest while another is on the stage) leaves the task to claim later.
        const bool granted = grantInstead ? grantInstead()
                             : task.definition.rewardDefinition
                                 ? task.definition.rewardDefinition->GrantReward(
                                       kind, task.definition.rewardDefinition->GetName() + " for completing " + kind,
                                       kind + "_complete", emitRect)
                                 : true;
        if (!granted) return false;
        task.progress.SetState(TaskState::Collected);
        _store.Journal(_saveModel);
        step.Commit();
    }
    // Comes after the commit, so listeners react to a claim that is already stored, and with
    // _claiming still up, so the collection handler does not save as well.
    task.progress.MarkCollected();
    _claiming = false;
    Save();
    return true;
}

// Pays the round reward once; HasRoundReward also makes sure that the currency is not null before
// it is used. The ongoing flag stays up after the return and holds RefreshPass on this round until
// FinishRoundRewardSequence is called. The indexes in the grant's label count from 0: the first
// round of the third day gives "round_reward_2_0".
bool TasksManager::ReceiveRoundReward() {
    if (_isRoundRewardReceivingOngoing || IsRoundRewardCollected() || !HasRoundReward()) return false;
    _isRoundRewardReceivingOngoing = true;
    {
        LocalStorage::Transaction step;
        _grant.Grant(*_currentRound->rewardCurrency, _currentRound->rewardAmount, "round_reward", "round_reward",
                     "round_reward_" + std::to_string(DayIndex()) + "_" + std::to_string(DayRoundIndex()), "daily_tasks");
        _saveModel.SetRoundRewardCollected(true);
        _store.Journal(_saveModel);
        step.Commit();
    }
    Save();
    return true;
}

// Does nothing unless a reward sequence is running, so an extra call does not report the round as
// completed twice.
void TasksManager::FinishRoundRewardSequence() {
    if (!_isRoundRewardReceivingOngoing) return;
    _isRoundRewardReceivingOngoing = false;
    OnRoundCompleted();
}

void TasksManager::Dispose() {
    // Lowered first, so that a later Tick or Rebuild does nothing.
    _ready = false;
    Save();
    _connections.clear();
}

} // namespace Frostmere::Runtime::Features::Quests
