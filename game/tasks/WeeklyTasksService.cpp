/*
 * Joins the configured weekly tasks to stored progress records and turns completed tasks into
 * currency, points and milestone rewards. Initialize must run first, since most methods read the
 * state it creates; RebuildTasks then makes the live tasks and wires their records to saving and
 * events. A claim commits the reward and its mark in one storage transaction, and listeners are
 * told afterwards. Points arrive from outside through AddMilestonePoints, and the milestone
 * methods compare them with the configured thresholds.
 */
#include "game/tasks/WeeklyTasksService.h"

#include "engine/core/Log.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/tasks/TaskKinds.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace Frostmere::Runtime::Features::LiveOps::WeeklyTasks {

namespace {
constexpr const char* Tag = "[WeeklyTasksService]";
// Lets GetTasksForDay return a reference even for a day that has no list.
const std::vector<Task*> NoTasks;
} // namespace

namespace {
// Remote rewards are held to ten times what the shipped weekly tasks pay at most, as the daily
// tasks' are; a refused task pays its shipped reward, or the largest shipped one.
void RefuseRewardsBeyondSense(Quests::WeeklyTasksRemoteData& data, const Quests::WeeklyTasksRemoteData& shipped) {
    std::map<std::string, std::int32_t, std::less<>> byTask;
    std::int32_t largest = 0;
    for (const auto& day : shipped.Days.value_or(std::vector<Quests::WeeklyTaskDayDefinition>{}))
        for (const auto& task : day.Tasks.value_or(std::vector<Quests::WeeklyTaskEntryData>{})) {
            // An id used on several days keeps the reward of the last one read.
            byTask[task.Id] = task.CurrencyReward;
            largest = std::max(largest, task.CurrencyReward);
        }
    // If the largest shipped reward is 50, the bound is 500: a remote 500 stands, while 501 is
    // replaced by the task's own shipped reward, or by 50 when its id is not shipped.
    const std::int32_t bound = Quests::RemoteRewardBound(largest);
    if (!data.Days) return;
    for (auto& day : *data.Days) {
        if (!day.Tasks) continue;
        for (auto& task : *day.Tasks) {
            if (task.CurrencyReward <= bound) continue;
            const auto own = byTask.find(task.Id);
            const std::int32_t instead = own != byTask.end() ? own->second : largest;
            Engine::Log::WarningOnce(fmt::format("weekly.bound:{}", task.Id),
                                     "{} The reward {} of weekly task '{}' is beyond sense (the shipped weekly tasks pay at "
                                     "most {}); refused, it pays {}",
                                     Tag, task.CurrencyReward, task.Id, bound, instead);
            task.CurrencyReward = instead;
        }
    }
}
} // namespace

// The parsed data is cached by the document's address, so a changed document must come at another
// address to be noticed. The returned reference is to the cache, whose content is replaced when
// another document is read. Without a current document the cache is not used and the shipped one
// is parsed on each call.
const WeeklyTasksRemoteData& WeeklyTasksConfig::RemoteData() const {
    const nlohmann::json* document = _current ? _current() : nullptr;
    if (document && document == _cachedFor) return _cached;
    std::string problem;
    std::optional<WeeklyTasksRemoteData> parsed;
    if (document) parsed = WeeklyTasksRemoteData::FromJson(*document, problem);
    if (!parsed) {
        if (document)
            Engine::Log::Error("[WeeklyTasksController] The weekly task data does not read ({}); using the shipped data",
                               problem);
        const nlohmann::json* shipped = _shipped ? _shipped() : nullptr;
        problem.clear();
        // When both sources give the same document it has just failed to read, so it is not tried
        // again.
        if (shipped && shipped != document) parsed = WeeklyTasksRemoteData::FromJson(*shipped, problem);
    }
    const nlohmann::json* shipped = _shipped ? _shipped() : nullptr;
    // Only data from another document needs measuring; the shipped rewards are themselves the
    // measure.
    if (parsed && shipped && shipped != document) {
        std::string shippedProblem;
        if (auto measure = WeeklyTasksRemoteData::FromJson(*shipped, shippedProblem)) RefuseRewardsBeyondSense(*parsed, *measure);
    }
    _cached = parsed ? std::move(*parsed) : WeeklyTasksRemoteData{};
    // Set even when nothing could be read, so a broken document is parsed and reported once and
    // not on each call. The cache then holds the shipped data, or empty data if that failed too.
    _cachedFor = document;
    return _cached;
}

std::optional<WeeklyTasksState> WeeklyTasksBinaryStorage::Load() {
    if (!_store.Exists()) return std::nullopt;
    return _store.Load<WeeklyTasksState>(Tag);
}

WeeklyTasksService::WeeklyTasksService(WeeklyTasksConfig& config, IWeeklyTasksStorage& storage,
                                       ILevelsProgressionTracker& levelsTracker, ITimeProvider& time,
                                       Quests::TaskFactory& factory, Quests::ITaskCurrencyGrant& grant)
    : _config(config), _storage(storage), _levelsTracker(levelsTracker), _time(time), _factory(factory), _grant(grant) {
    // The level is looked up each time a condition is tested, but the board tests its conditions
    // only in RebuildTasks, so a level gained later shows at the next rebuild.
    _conditionContext.Define("playerLevel", [this] { return static_cast<double>(_levelsTracker.OverallLevelNumber()); });
}

WeeklyTasksService::~WeeklyTasksService() {
    // Dispose only saves the state; the tasks themselves are ended here.
    for (auto& live : _live) live.task->Dispose();
}

void WeeklyTasksService::Initialize() {
    auto loaded = _storage.Load();
    _state = loaded ? std::move(*loaded) : WeeklyTasksState{};
}

void WeeklyTasksService::Dispose() {
    if (_state) Save();
}

void WeeklyTasksService::Save() {
    // During a claim the granted currency comes back through AddMilestonePoints, which saves.
    // Writing then would store the points while the task is still unclaimed, so the save is held
    // back and ClaimTask journals both together.
    if (_state && !_claiming) _storage.Save(*_state);
}

int WeeklyTasksService::CurrentDayIndex() const { return IsoDayIndex(_time.UtcNow()); }

// The records belong to the state and can outlive the tasks, while their callbacks hold raw task
// pointers. The callbacks are therefore removed before the tasks are destroyed. Pointers obtained
// earlier from the task getters are invalid after this.
void WeeklyTasksService::DisposeTasks() {
    for (auto& live : _live) {
        live.connections.clear();
        live.record->OnMilestoneReached.Clear();
        live.record->OnCompleted.Clear();
        live.task->Dispose();
    }
    _live.clear();
    _tasksByDay.clear();
}

// A blank condition gives an empty predicate, which means no restriction. One that does not
// compile gives a predicate that is always false, so a typing error hides the task and does not
// open it to everyone.
Quests::TaskPredicate WeeklyTasksService::CompileCondition(const std::string& condition) {
    if (condition.find_first_not_of(" \t\r\n") == std::string::npos) return {};
    std::string error;
    auto expression = Quests::Expression::Compile(condition, _conditionContext, error);
    if (!expression) {
        Engine::Log::Warning("{} Failed to compile Condition '{}', leaving the task out: {}", Tag, condition, error);
        return [] { return false; };
    }
    return [expression = std::move(*expression)] { return expression.Test(); };
}

// Replaces the whole board, keeping progress because the records stay in the state. Records are
// looked up or created before the condition and kind are checked, so a task left out now still has
// its record when a later rebuild lets it in.
void WeeklyTasksService::RebuildTasks() {
    DisposeTasks();
    const auto& days = _config.Days();
    if (!days) return;
    auto& records = _state->TasksProgress();
    for (const auto& day : *days) {
        if (!day.Tasks) continue;
        std::vector<Task*> list;
        for (const auto& entry : *day.Tasks) {
            // The day is part of the key, so the same id on two days has separate progress.
            const std::string key = BuildTaskKey(day.DayIndex, entry.Id);
            std::shared_ptr<TaskProgress> record;
            if (TaskProgress* stored = records.Find(key)) {
                record = records.Share(*stored);
                // The target follows the current data: a task stored with a target of 5 that is
                // now configured with 10 keeps its record and is measured against 10.
                record->UpdateSatisfyValue(static_cast<float>(entry.SatisfyValue));
            } else {
                record = std::make_shared<TaskProgress>(key, static_cast<float>(entry.SatisfyValue));
                records.Put(record);
            }
            auto reward = std::make_shared<Quests::TaskRewardDefinitionCurrency>(_config.WeeklyCurrency(), entry.CurrencyReward,
                                                                                 SOURCE_TAG, &_grant);
            Quests::TaskDefinition definition{
                key, entry.Type, entry.Description, entry.Type, entry.SatisfyValue, reward, CompileCondition(entry.Condition)};
            // A condition that reads false keeps the task off the board (a broken one reads false).
            if (definition.conditionPredicate && !definition.conditionPredicate()) continue;
            std::unique_ptr<Task> task;
            if (!_factory.Create(definition, record.get(), task)) {
                Engine::Log::WarningOnce("weekly.kind:" + entry.Type, "{} Task '{}' is of the unknown kind '{}' and is left out",
                                         Tag, key, entry.Type);
                continue;
            }
            task->Start();
            Live live{std::move(task), record, {}};
            // The pointer stays valid when the Live entry is moved into the vector, since only the
            // owning unique_ptr moves and not the task.
            Task* raw = live.task.get();
            const int dayIndex = day.DayIndex;
            live.connections.push_back(record->OnCompleted.Add([this] { Save(); }));
            live.connections.push_back(record->OnCompleted.Add([this, raw] { OnTaskCompleted(*raw); }));
            live.connections.push_back(
                record->OnMilestoneReached.Add([this, raw](float ratio) { OnTaskMilestoneReached(*raw, ratio); }));
            // The last argument tells whether the task's day has come: a task of day 4 finished on
            // day 2 passes false. The day is evaluated when the task completes, not when the board
            // is built.
            live.connections.push_back(record->OnCompleted.Add([this, raw, dayIndex] {
                EventBus<TaskCompletedEvent>::Raise(
                    Quests::MakeTaskCompletedEvent(*raw, BuildAnalyticsData(dayIndex), CurrentDayIndex() >= dayIndex));
            }));
            live.connections.push_back(record->OnCompleted.Add([this] { OnStateChanged(); }));
            list.push_back(raw);
            _live.push_back(std::move(live));
        }
        _tasksByDay[day.DayIndex] = std::move(list);
    }
    // Stores new records and changed targets before listeners are told, and the board is complete
    // by then.
    Save();
    OnTasksRebuilt();
}

// The result events go out first because they read the old board and its cycle number. That number
// is the one value carried into the fresh state, raised by one, so week 4 is followed by week 5.
void WeeklyTasksService::ResetForNewWeek(std::int64_t weekStartTicks, std::int64_t weekEndTicks) {
    for (const auto& [day, tasks] : _tasksByDay)
        for (const Task* task : tasks)
            EventBus<TaskResultsEvent>::Raise(Quests::MakeTaskResultsEvent(*task, BuildAnalyticsData(day)));
    const std::int32_t cycle = _state ? _state->WeekCycleNumber + 1 : 1;
    DisposeTasks();
    _state = WeeklyTasksState{};
    _state->WeekStartTicks = weekStartTicks;
    _state->WeekEndTicks = weekEndTicks;
    _state->WeekCycleNumber = cycle;
    _state->IsNew = true;
    // The zeroed points and the new week are one step: a kill between them would leave last
    // week's claims beside no points, or this week's points beside last week's board.
    {
        LocalStorage::Transaction step;
        if (Currency* currency = _config.WeeklyCurrency()) currency->SetValue(0, false, true);
        _storage.Journal(*_state);
        step.Commit();
    }
    Save();
    RebuildTasks();
    OnStateChanged();
}

// Login tasks of all days are asked, not just today's.
void WeeklyTasksService::CheckInLoginTasks() {
    for (Task* task : GetAllTasks())
        if (task->definition.type == "login") Quests::CheckInLogin(*task);
}

void WeeklyTasksService::MarkReviewed() {
    if (!_state->IsNew) return;
    _state->IsNew = false;
    Save();
    OnStateChanged();
}

// The reference holds until the next rebuild or reset, which clears the map.
const std::vector<Task*>& WeeklyTasksService::GetTasksForDay(int dayIndex) const {
    auto it = _tasksByDay.find(dayIndex);
    return it == _tasksByDay.end() ? NoTasks : it->second;
}

std::vector<Task*> WeeklyTasksService::GetAllTasks() const {
    std::vector<Task*> all;
    for (const auto& [day, tasks] : _tasksByDay) all.insert(all.end(), tasks.begin(), tasks.end());
    return all;
}

std::vector<Task*> WeeklyTasksService::GetUnclaimedCompletedTasks() const {
    std::vector<Task*> out;
    for (Task* task : GetAllTasks())
        if (task->progress.State() == TaskState::Completed) out.push_back(task);
    return out;
}

bool WeeklyTasksService::HasClaimableRewardForDay(int dayIndex, int currentDayIndex) const {
    // A task finished ahead of its day does not count as claimable until that day arrives.
    if (currentDayIndex < dayIndex) return false;
    for (const Task* task : GetTasksForDay(dayIndex))
        if (task->progress.State() == TaskState::Completed) return true;
    return false;
}

bool WeeklyTasksService::HasClaimableReward(int currentDayIndex) const {
    for (const auto& [day, tasks] : _tasksByDay)
        if (HasClaimableRewardForDay(day, currentDayIndex)) return true;
    // Milestones depend on points alone, so they count whatever day was passed in.
    return !GetUnclaimedMilestoneIndices().empty();
}

// A day without tasks, or one not on the board, counts as fully claimed; IsDayFullyCompleted
// treats it the same way.
bool WeeklyTasksService::IsDayFullyClaimed(int dayIndex) const {
    for (const Task* task : GetTasksForDay(dayIndex))
        if (task->progress.State() != TaskState::Collected) return false;
    return true;
}

bool WeeklyTasksService::IsDayFullyCompleted(int dayIndex) const {
    // Collected tasks pass as well, since only an uncompleted one fails the day.
    for (const Task* task : GetTasksForDay(dayIndex))
        if (task->progress.State() == TaskState::Uncompleted) return false;
    return true;
}

int WeeklyTasksService::GetDayIndex(const Task* task) const {
    for (const auto& [day, tasks] : _tasksByDay)
        if (std::find(tasks.begin(), tasks.end(), task) != tasks.end()) return day;
    return -1;
}

// The counts cover the whole week, while the day index is just passed through; claiming one task
// of day 2 still reports the totals of all days.
TaskSetAnalyticsData WeeklyTasksService::BuildAnalyticsData(int dayIndex) const {
    int count = 0, completed = 0;
    for (const auto& [day, tasks] : _tasksByDay)
        for (const Task* task : tasks) {
            ++count;
            completed += task->IsCompleted();
        }
    return {dayIndex, _state ? _state->WeekCycleNumber : 0, count, completed, "weekly"};
}

bool WeeklyTasksService::ClaimTask(Task* task, const Engine::RectTransform* emitRect) {
    if (!task || task->progress.State() != TaskState::Completed) return false;
    _claiming = true;
    // Clears the flag on every way out, including a refused grant or an exception; otherwise later
    // saves would be skipped for good.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_claiming};
    {
        // A refused grant leaves this block without a commit and before the state changes, so the
        // task stays completed and can be claimed again.
        LocalStorage::Transaction step;
        const std::string& kind = task->definition.type;
        // The earn transaction reaches the controller inside the grant and adds the points.
        if (!task->definition.rewardDefinition->GrantReward(
                kind, task->definition.rewardDefinition->GetName() + " for completing " + kind, kind + "_complete", emitRect))
            return false;
        // Set before the journal entry is written, so the stored record shows the task as
        // collected together with its reward.
        task->progress.SetState(TaskState::Collected);
        _storage.Journal(*_state);
        step.Commit();
    }
    task->progress.MarkCollected();
    // The guard would clear the flag only at the end of the method, too late for the Save that
    // follows.
    _claiming = false;
    Save();
    EventBus<TaskClaimedEvent>::Raise(Quests::MakeTaskClaimedEvent(*task, BuildAnalyticsData(GetDayIndex(task))));
    OnStateChanged();
    return true;
}

void WeeklyTasksService::AddMilestonePoints(std::int32_t amount) {
    if (amount <= 0 || !_state) return;
    // Added in 64 bits and capped, so 2147483600 points plus 100 give 2147483647 and do not wrap
    // to a negative number.
    const std::int64_t sum = static_cast<std::int64_t>(_state->WeeklyPoints) + amount;
    _state->WeeklyPoints = static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
    Save();
    OnStateChanged();
}

// Gives the last milestone reached, or -1 for none, and relies on thresholds in ascending order.
// With 10, 30 and 60, 5 points give -1, 30 points give 1 and 75 points give 2.
int WeeklyTasksService::CalculateTierIndex(std::int32_t points) const {
    const auto& milestones = _config.Milestones();
    if (!milestones || milestones->empty()) return -1;
    for (std::size_t i = 0; i < milestones->size(); ++i)
        if ((*milestones)[i].Threshold > points) return static_cast<int>(i) - 1;
    return static_cast<int>(milestones->size()) - 1;
}

// Each milestone takes an equal share of the bar, whatever its distance in points. With thresholds
// 10, 30 and 60, 45 points fill two shares and half of the third: 2/3 + 0.5/3, about 0.83. Without
// milestones, or past the last one, the bar is full.
float WeeklyTasksService::CalculateProgressFraction(std::int32_t points) const {
    const auto& milestones = _config.Milestones();
    if (!milestones || milestones->empty()) return 1.0f;
    const float n = static_cast<float>(milestones->size());
    for (std::size_t i = 0; i < milestones->size(); ++i) {
        const std::int32_t threshold = (*milestones)[i].Threshold;
        if (threshold <= points) continue;
        const float prev = i == 0 ? 0.0f : static_cast<float>((*milestones)[i - 1].Threshold);
        const float span = static_cast<float>(threshold) - prev;
        const float part = span <= 0 ? 1.0f : std::clamp((static_cast<float>(points) - prev) / span, 0.0f, 1.0f);
        return static_cast<float>(i) / n + part / n;
    }
    return 1.0f;
}

bool WeeklyTasksService::IsMilestoneClaimed(int tierIndex) const {
    const auto& claimed = _state->ClaimedMilestoneIndices();
    return std::find(claimed.begin(), claimed.end(), tierIndex) != claimed.end();
}

bool WeeklyTasksService::CanClaimMilestone(int tierIndex) const {
    const auto& milestones = _config.Milestones();
    if (!milestones || milestones->empty()) return false;
    return tierIndex >= 0 && tierIndex < static_cast<int>(milestones->size()) && CurrentTierIndex() >= tierIndex &&
           !IsMilestoneClaimed(tierIndex);
}

std::vector<int> WeeklyTasksService::GetUnclaimedMilestoneIndices() const {
    std::vector<int> out;
    const auto& milestones = _config.Milestones();
    if (!milestones || milestones->empty()) return out;
    // A current tier of -1 skips the loop. Milestones can be claimed in any order, so each one up
    // to the current tier is checked.
    for (int i = 0; i <= CurrentTierIndex(); ++i)
        if (!IsMilestoneClaimed(i)) out.push_back(i);
    return out;
}

bool WeeklyTasksService::TryClaimMilestone(int tierIndex, Rewards::LiveOpsReward& reward, IMilestoneRewardQueue* queue,
                                           const Rewards::RewardTransactionInfo* transaction) {
    // Cleared first, so a refused claim does not leave an old reward with the caller. Without a
    // queue the milestone is still marked claimed, and the reward is only handed back here.
    reward = {};
    if (!CanClaimMilestone(tierIndex)) return false;
    reward = (*_config.Milestones())[static_cast<std::size_t>(tierIndex)].Reward;
    {
        // The queued reward and the claimed mark are committed together, so an interruption cannot
        // leave a paid milestone open or a claimed one unpaid.
        LocalStorage::Transaction step;
        if (queue) queue->Queue(reward, transaction ? *transaction : Rewards::RewardTransactionInfo{});
        _state->ClaimedMilestoneIndices().push_back(tierIndex);
        _storage.Journal(*_state);
        step.Commit();
    }
    Save();
    OnStateChanged();
    return true;
}

std::vector<int> WeeklyTasksService::TryClaimMilestones(const std::vector<int>& tiers, IMilestoneRewardQueue* queue,
                                                        const Rewards::RewardTransactionInfo* transaction) {
    std::vector<int> claimed;
    Rewards::LiveOpsReward combined;
    std::vector<Rewards::LiveOpsReward> chests;
    for (int tier : tiers) {
        // The state is marked only after this loop, so CanClaimMilestone would accept a repeated
        // tier; the list {0, 0, 1} is cut to {0, 1} by the search in claimed.
        if (!CanClaimMilestone(tier) || std::find(claimed.begin(), claimed.end(), tier) != claimed.end()) continue;
        claimed.push_back(tier);
        const auto& reward = (*_config.Milestones())[static_cast<std::size_t>(tier)].Reward;
        // Chests stay separate so that each is queued as its own reward; merging would lose their
        // presentation.
        if (reward.Presentation == Rewards::RewardPresentation::Chest) {
            chests.push_back(reward);
            continue;
        }
        // Like amounts add up, so the screen shows one icon a kind.
        for (const auto& entry : reward.Rewards) {
            // Amounts of 50 and 30 with the same type, chest type and percentage become one entry
            // of 80. Skins are kept apart even when these fields match.
            auto same = std::find_if(combined.Rewards.begin(), combined.Rewards.end(), [&entry](const Rewards::RewardEntry& e) {
                return e.Type == entry.Type && e.ChestType == entry.ChestType && e.Percentage == entry.Percentage &&
                       entry.Type != Rewards::RewardType::Skin;
            });
            if (same != combined.Rewards.end()) same->Amount += entry.Amount;
            else combined.Rewards.push_back(entry);
        }
    }
    // With nothing claimable there is no write and no notification.
    if (claimed.empty()) return claimed;
    {
        LocalStorage::Transaction step;
        const Rewards::RewardTransactionInfo info = transaction ? *transaction : Rewards::RewardTransactionInfo{};
        // The merged reward is queued before the chests, which follow in the order their tiers
        // were passed.
        if (queue && !combined.Rewards.empty()) queue->Queue(combined, info);
        if (queue)
            for (const auto& chest : chests) queue->Queue(chest, info);
        for (int tier : claimed) _state->ClaimedMilestoneIndices().push_back(tier);
        _storage.Journal(*_state);
        step.Commit();
    }
    Save();
    OnStateChanged();
    return claimed;
}

} // namespace Frostmere::Runtime::Features::LiveOps::WeeklyTasks
