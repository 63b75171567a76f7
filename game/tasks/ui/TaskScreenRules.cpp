/*
 * Turns task states, times left and plain facts into what the task screens show, without touching
 * a widget. The free functions depend on their arguments alone. TaskToastQueue is the part that
 * keeps state: its handlers take milestones and completions in, and Next hands out one toast per
 * call. It asks CanShowProgressToast whether the progress toast at the front may leave. The queue
 * holds plain pointers to tasks it does not own, so Retain has to run whenever the boards replace
 * their tasks.
 */
#include "game/tasks/ui/TaskScreenRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::Features::Quests::UI {

int TaskRowSortOrder::GetOrder(TaskState state) {
    switch (state) {
    case TaskState::Completed: return 0;
    case TaskState::Uncompleted: return 1;
    default: return 2;
    }
}

void TaskRowSortOrder::Sort(std::vector<Task*>& tasks) {
    // Rows of equal rank keep the order they came in. The pointers are followed unchecked, so the
    // list must hold no null.
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const Task* a, const Task* b) { return GetOrder(a->progress.State()) < GetOrder(b->progress.State()); });
}

float RewardIconScale(const std::string& amountText, float plainScale, float minScale, float maxScale) {
    if (amountText.empty()) return plainScale;
    const int length = static_cast<int>(amountText.size());
    // Two characters give t = 1/3, so the default range yields 0.3 + 0.4 / 3, about 0.43. Three
    // characters give the minimum. The length is in bytes.
    const float t = length == 1 ? 1.0f : static_cast<float>(3 - length) / 3.0f;
    return minScale + (maxScale - minScale) * t;
}

std::string LocalizeUnits(std::string text, bool imperial) {
    if (imperial) return text;
    // The search resumes four characters on, the length of the inserted "km/h", so it starts right
    // behind the new text.
    for (auto at = text.find("MPH"); at != std::string::npos; at = text.find("MPH", at + 4)) text.replace(at, 3, "km/h");
    return text;
}

std::string DailyCountdownText(TimeSpan left) {
    // 30 seconds left become 90 and read "0h 1m". A time long past its end is held at zero and
    // reads "0h 0m".
    const std::int64_t ticks = std::max<std::int64_t>(0, left.ticks + TimeSpan::TicksPerMinute);
    const std::int64_t hours = ticks >= TimeSpan::TicksPerDay ? 24 : ticks / TimeSpan::TicksPerHour;
    const std::int64_t minutes = (ticks / TimeSpan::TicksPerMinute) % 60;
    return fmt::format("{}h {}m", hours, minutes);
}

std::string WeeklyCountdownText(TimeSpan left) {
    // No minute is added here, unlike the daily text, so the last 59 seconds read "0h 0m". 26
    // hours read "1d 2h".
    const std::int64_t ticks = std::max<std::int64_t>(0, left.ticks);
    const std::int64_t days = ticks / TimeSpan::TicksPerDay;
    const std::int64_t hours = (ticks / TimeSpan::TicksPerHour) % 24;
    if (days >= 1) return fmt::format("{}d {}h", days, hours);
    return fmt::format("{}h {}m", hours, (ticks / TimeSpan::TicksPerMinute) % 60);
}

namespace {

// Asks for the plain badge in three cases: unreviewed tasks while the weekly feature is off, a
// completed count above zero, or a round reward still to be collected after all its tasks were.
bool DailyNeedsAttention(const TasksBadgeFacts& f) {
    if (!f.dailyHasTasks) return false;
    if (!f.weeklyEnabled && !f.dailyAreReviewed) return true;
    if (f.dailyCompleted > 0) return true;
    if (!f.dailyHasRoundReward || f.dailyRoundRewardCollected) return false;
    return f.dailyAllCollected;
}

} // namespace

TasksBadge DecideTasksBadge(const TasksBadgeFacts& f) {
    const bool isNew = (f.weeklyActive && f.weeklyIsNew) || (f.dailyHasTasks && f.dailyAreNew);
    // A weekly claim settles the badge here, so the daily facts can then only raise it to New by
    // being new themselves. Daily attention counts last, when nothing is new and no weekly reward
    // waits.
    if (f.weeklyActive && f.weeklyHasClaimable) return isNew ? TasksBadge::New : TasksBadge::Plain;
    if (isNew) return TasksBadge::New;
    return DailyNeedsAttention(f) ? TasksBadge::Plain : TasksBadge::None;
}

bool CanShowProgressToast(const std::string& kind, GameState state) {
    static const std::map<std::string, std::int32_t> placement{
        {"sling_shot", 2}, {"collect_coins", 2}, {"sled_distance", 2}, {"ramp_jumps", 2},
        {"rocket_use", 2}, {"airtime", 2},       {"open_chest", 8},    {"triple_it", 10},
    };
    const auto value = static_cast<std::int32_t>(state);
    const auto it = placement.find(kind);
    // A kind without an entry may show in the menu alone.
    if (it == placement.end()) return state == GameState::Menu;
    // The state passes when it has no bit outside the kind's mask. Mask 10 is 8 + 2, so it admits
    // 2 and 8 but not 4.
    return (value & ~it->second) == 0;
}

void TaskToastQueue::RemoveFromBuffer(Task* task) { std::erase(_progressBuffer, task); }

bool TaskToastQueue::EnqueueCompletion(Task& task) {
    // An unset callback counts as permission. A refused completion is dropped, not kept for later,
    // and the task's progress toast is left in the buffer.
    if (canShow && !canShow()) return false;
    if (tooEarlyOnFirstLevel && tooEarlyOnFirstLevel()) return false;
    RemoveFromBuffer(&task);
    _completionQueue.push_back(&task);
    return true;
}

void TaskToastQueue::HandleMilestone(Task& task) {
    if (canShow && !canShow()) return;
    // One entry per task is enough, because the toast reads the task's progress when it is shown,
    // not when the milestone arrived.
    if (std::find(_progressBuffer.begin(), _progressBuffer.end(), &task) == _progressBuffer.end())
        _progressBuffer.push_back(&task);
}

bool TaskToastQueue::HandleWeeklyCompletion(Task& task) {
    _weeklyTasks.insert(&task);
    RemoveFromBuffer(&task);
    for (Task* queued : _completionQueue) {
        // Three tasks of one type finishing together leave the first in the queue with a count of
        // 3; the other two get no toast of their own.
        if (queued != &task && IsWeekly(queued) && queued->definition.type == task.definition.type) {
            ++_weeklyCompletionCounts[queued];
            return false;
        }
    }
    if (!EnqueueCompletion(task)) return false;
    _weeklyCompletionCounts[&task] = 1;
    return true;
}

void TaskToastQueue::HandleWeeklyMilestone(Task& task) {
    _weeklyTasks.insert(&task);
    const auto ratio = [](const Task* t) {
        const float target = t->progress.SatisfyValue();
        return target > 0 ? t->progress.Value() / target : 0.0f;
    };
    const float mine = ratio(&task);
    // One weekly progress toast per type waits, the one furthest along. An arrival at 0.5 replaces
    // one at 0.3 or 0.5, but gives way to one at 0.7.
    std::erase_if(_progressBuffer, [&](Task* other) {
        return other != &task && IsWeekly(other) && other->definition.type == task.definition.type && ratio(other) <= mine;
    });
    for (Task* other : _progressBuffer)
        if (other != &task && IsWeekly(other) && other->definition.type == task.definition.type) return;
    HandleMilestone(task);
}

void TaskToastQueue::Retain(const std::set<Task*>& alive) {
    // Compares addresses and never follows them, so it works even when the old tasks have already
    // been freed.
    const auto gone = [&alive](Task* task) { return !alive.contains(task); };
    std::erase_if(_completionQueue, gone);
    std::erase_if(_progressBuffer, gone);
    std::erase_if(_weeklyTasks, gone);
    std::erase_if(_weeklyCompletionCounts, [&](const auto& entry) { return gone(entry.first); });
}

std::optional<TaskToastQueue::Toast> TaskToastQueue::Next(GameState state) {
    if (!_completionQueue.empty()) {
        Toast toast{_completionQueue.front(), false, true, 1};
        _completionQueue.pop_front();
        toast.weekly = IsWeekly(toast.task);
        if (toast.weekly) {
            if (const auto it = _weeklyCompletionCounts.find(toast.task); it != _weeklyCompletionCounts.end()) {
                toast.count = it->second;
                // The count leaves with its toast, so a later completion of the same task starts
                // again from 1.
                _weeklyCompletionCounts.erase(it);
            }
        }
        return toast;
    }
    if (_progressBuffer.empty()) return std::nullopt;
    Task* first = _progressBuffer.front();
    // Only the front is tested. If the state forbids it, it stays and those behind it wait too,
    // which keeps the arrival order.
    if (!CanShowProgressToast(first->definition.type, state)) return std::nullopt;
    _progressBuffer.erase(_progressBuffer.begin());
    return Toast{first, IsWeekly(first), false, 1};
}

Engine::Vector3 CatmullRomPoint(const std::vector<Engine::Vector3>& p, float t) {
    const int n = static_cast<int>(p.size());
    // With too few points for a curve the result is the second point, the single one, or a default
    // vector for an empty list.
    if (n < 4) return n > 0 ? p[static_cast<std::size_t>(n > 1 ? 1 : 0)] : Engine::Vector3{};
    const float u = static_cast<float>(n - 3) * std::clamp(t, 0.0f, 1.0f);
    // Six points make three segments. At t = 0.5, u is 1.5, so i = 1 and s = 0.5, halfway between
    // p[2] and p[3]. At t = 1 the cap keeps i at 2 with s = 1, which ends on p[4] instead of
    // reading past the list.
    const int i = std::min(static_cast<int>(std::floor(u)), n - 4);
    const float s = u - static_cast<float>(i);
    const auto& p0 = p[static_cast<std::size_t>(i)];
    const auto& p1 = p[static_cast<std::size_t>(i + 1)];
    const auto& p2 = p[static_cast<std::size_t>(i + 2)];
    const auto& p3 = p[static_cast<std::size_t>(i + 3)];
    return 0.5f * (2.0f * p1 + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * (s * s) +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * (s * s * s));
}

std::int32_t LandedShare(int landed, std::int32_t amount, int icons) {
    if (icons <= 0) return amount;
    // One of three icons for 100 points gives 33 and two give 67. Working from the total each time
    // keeps rounding errors from adding up.
    const float share = static_cast<float>(landed) * static_cast<float>(amount) / static_cast<float>(icons);
    return static_cast<std::int32_t>(std::nearbyint(share));
}

} // namespace Frostmere::Runtime::Features::Quests::UI
