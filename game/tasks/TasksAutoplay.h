#pragma once
// The bot's menu step for the tasks: every few runs a day passes, and what is done is claimed.
#include <functional>
#include <memory>

namespace Frostmere {
class IAutoplayMenuStep;
}
namespace Frostmere::Runtime::Features::LiveOps::WeeklyTasks {
class IMilestoneRewardQueue;
class WeeklyTasksController;
} // namespace Frostmere::Runtime::Features::LiveOps::WeeklyTasks

namespace Frostmere::Runtime::Features::Quests {

class TasksManager;

std::unique_ptr<IAutoplayMenuStep> MakeTasksAutoplay(TasksManager& daily, LiveOps::WeeklyTasks::WeeklyTasksController& weekly,
                                                     LiveOps::WeeklyTasks::IMilestoneRewardQueue& milestones, int dayEvery,
                                                     std::function<void()> nextDay);

} // namespace Frostmere::Runtime::Features::Quests
