/*
 * Plays the task menus between automated runs and returns one text line for each thing that
 * happened. A visit goes in a fixed order: perhaps a new day, then progress lines, daily claims,
 * the round reward, a refresh that may open the next round, and last the weekly tasks and
 * milestones. The order matters, since progress must be read before claims hide it and a round
 * reward depends on the daily claims. Only _counted carries over from one visit to the next.
 */
#include "game/tasks/TasksAutoplay.h"

#include "game/economy/rewards/RewardGranterController.h"
#include "game/run/AutoplayDriver.h"
#include "game/shell/currencies/Currency.h"
#include "game/tasks/TasksManager.h"
#include "game/tasks/WeeklyTasksController.h"

#include <fmt/format.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace Frostmere::Runtime::Features::Quests {

using namespace LiveOps::WeeklyTasks;

namespace {

// The bot's menu visit: every N runs a day passes; completed daily and weekly tasks, round
// rewards and reached milestones are claimed, each with a line.
class AutoplayTasks final : public IAutoplayMenuStep {
public:
    // The day interval is used as a divisor and must be above zero. The daily, weekly and
    // milestone objects are held by reference and must outlive this step.
    AutoplayTasks(TasksManager& daily, WeeklyTasksController& weekly, IMilestoneRewardQueue& milestones, int dayEvery,
                  std::function<void()> nextDay)
        : _daily(daily), _weekly(weekly), _milestones(milestones), _dayEvery(dayEvery), _nextDay(std::move(nextDay)) {}

    std::vector<std::string> BetweenRuns(int runsDone) override {
        std::vector<std::string> lines;
        // With an interval of 3, days pass after runs 3, 6 and 9. Zero runs would also divide
        // evenly, so it is ruled out first.
        if (runsDone > 0 && runsDone % _dayEvery == 0) {
            // The clock has to move before the refresh and the week check, or both would still see
            // the old day. Login tasks are checked in last, against the week that CheckWeek
            // settled on.
            _nextDay();
            _daily.RefreshPass();
            _weekly.CheckWeek();
            _weekly.Service().CheckInLoginTasks();
            lines.push_back(fmt::format("tasks: a day passes, daily day {} round {}, weekly day {} of week {}",
                                        _daily.DayIndex() + 1, _daily.DayRoundIndex() + 1, _weekly.GetCurrentDayIndex() + 1,
                                        _weekly.Service().WeekCycleNumber()));
        }
        // Progress skips collected tasks, so counts are reported before the claims below; a task
        // finished and claimed in one visit still shows its final count.
        Progress("daily", _daily.CurrentTasks(), lines);
        if (_weekly.IsEnabled() && _weekly.Service().WeekStartTicks() != 0)
            for (int day = 0; day <= _weekly.GetCurrentDayIndex(); ++day)
                Progress("weekly", _weekly.Service().GetTasksForDay(day), lines);
        // Loops over a copy of the list, so a claim that changes the current tasks cannot upset
        // the iteration.
        for (Task* task : std::vector<Task*>(_daily.CurrentTasks()))
            if (task->progress.State() == TaskState::Completed && _daily.ClaimTask(*task))
                lines.push_back("tasks: daily \"" + task->definition.DescriptionFormatted() + "\" claimed for " + Paid(*task));
        // The conditions run left to right, so the reward is received only once all task rewards
        // are collected and the round has one.
        if (_daily.AreTasksRewardsCollected() && _daily.HasRoundReward() && _daily.ReceiveRoundReward()) {
            lines.push_back(fmt::format("tasks: daily round reward {} {}", _daily.CurrentRound()->rewardAmount,
                                        _daily.CurrentRound()->rewardCurrency->Name()));
            // Called after the line is built, because the line still reads the current round.
            _daily.FinishRoundRewardSequence();
        }
        // The index is noted before the refresh, so a round opened by the claims above shows up as
        // a difference.
        const int round = _daily.DayRoundIndex();
        _daily.RefreshPass();
        if (_daily.DayRoundIndex() != round)
            lines.push_back(fmt::format("tasks: daily round {} of day {}", _daily.DayRoundIndex() + 1, _daily.DayIndex() + 1));
        auto& weekly = _weekly.Service();
        if (_weekly.IsEnabled() && weekly.WeekStartTicks() != 0) {
            const int today = _weekly.GetCurrentDayIndex();
            for (Task* task : weekly.GetUnclaimedCompletedTasks()) {
                // A weekly id starts with its day, so "3_runs" gives 3. An id without an
                // underscore is parsed whole, and std::stoi throws if it does not begin with a
                // number.
                const int day = std::stoi(task->definition.id.substr(0, task->definition.id.find('_')));
                if (weekly.TryClaimTask(task, today, day))
                    lines.push_back(fmt::format("tasks: weekly \"{}\" claimed for {}, {} points",
                                                task->definition.DescriptionFormatted(), Paid(*task), weekly.WeeklyPoints()));
            }
            const Rewards::RewardTransactionInfo transaction("weekly_tasks_milestone", "weekly_tasks", "milestone", "Milestone");
            bool any = false;
            for (int index : weekly.GetUnclaimedMilestoneIndices()) {
                // A fresh reward for each index, so nothing from one milestone carries into the
                // next. A refused claim adds no line and does not stop the others.
                Rewards::LiveOpsReward reward;
                if (!weekly.TryClaimMilestone(index, reward, &_milestones, &transaction)) continue;
                any = true;
                lines.push_back(fmt::format("tasks: weekly milestone {} claimed", index + 1));
            }
            // Shown once after the loop, so several milestones reached together are presented in
            // one go.
            if (any) _milestones.ShowQueued();
        }
        return lines;
    }

    std::string Name() const override { return "the tasks"; }

private:
    // A line for each open task whose count moved since the last visit, with its kind.
    void Progress(const char* board, const std::vector<Task*>& tasks, std::vector<std::string>& lines) {
        for (const Task* task : tasks) {
            if (task->IsCollected()) continue;
            const float value = task->progress.Value();
            // A task first seen at 0 is remembered without a line. If it then reads 3 of 10 it
            // gets a line, and if it still reads 3 at the next visit it gets none. The board name
            // in the key keeps a daily and a weekly task with the same id apart.
            auto [seen, added] = _counted.try_emplace(std::string(board) + "/" + task->definition.id, value);
            if (!added && seen->second == value) continue;
            seen->second = value;
            if (added && value == 0) continue;
            lines.push_back(fmt::format("tasks: {} \"{}\" ({}) {:.0f}/{:.0f}", board, task->definition.DescriptionFormatted(),
                                        task->definition.type, value, task->progress.SatisfyValue()));
        }
    }

    // Puts the amount before the name, as in "50 Coins", or gives the name alone when the reward
    // has no amount text.
    static std::string Paid(const Task& task) {
        const auto& reward = task.definition.rewardDefinition;
        return reward->GetAmountText().empty() ? reward->GetName() : reward->GetAmountText() + " " + reward->GetName();
    }
    TasksManager& _daily;
    WeeklyTasksController& _weekly;
    IMilestoneRewardQueue& _milestones;
    int _dayEvery;
    std::function<void()> _nextDay;
    std::unordered_map<std::string, float> _counted; // by board and task id: the days rebuild the tasks
};

} // namespace

std::unique_ptr<IAutoplayMenuStep> MakeTasksAutoplay(TasksManager& daily, WeeklyTasksController& weekly,
                                                     IMilestoneRewardQueue& milestones, int dayEvery,
                                                     std::function<void()> nextDay) {
    return std::make_unique<AutoplayTasks>(daily, weekly, milestones, dayEvery, std::move(nextDay));
}

} // namespace Frostmere::Runtime::Features::Quests
