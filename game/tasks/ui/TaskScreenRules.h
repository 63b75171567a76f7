#pragma once
// The decisions of the task screens that do not need a screen: row order, reward icon scale,
// countdown texts, the menu badge, where progress toasts may show, the toast queue, the round
// chest's flight path and the milestone points counted up as icons land.
#include "engine/core/Math.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/types/GameState.h"
#include "game/tasks/TaskModel.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Frostmere::Runtime::Features::Quests::UI {

// Claimable rows first, then rows in progress, then claimed rows.
struct TaskRowSortOrder {
    static int GetOrder(TaskState state);
    static void Sort(std::vector<Task*>& tasks);
};

// The reward icon's scale beside its amount text: the plain scale without a text, else the range
// read at t = 1 for one character and (3 - length) / 3 otherwise (not clamped).
float RewardIconScale(const std::string& amountText, float plainScale = 0.9f, float minScale = 0.3f, float maxScale = 0.7f);

// "MPH" reads "km/h" for a metric player (the number stays).
std::string LocalizeUnits(std::string text, bool imperial);

// The time left as the daily list shows it, "{h}h {m}m": a minute is added first, so the last
// seconds read "0h 1m" rather than nothing, and the hours stop at 24 from a whole day on.
std::string DailyCountdownText(TimeSpan left);
// The week's time left: "{d}d {h}h" from one whole day on, else "{h}h {m}m".
std::string WeeklyCountdownText(TimeSpan left);

// What the menu's tasks badge shows.
enum class TasksBadge { None, Plain, New };

struct TasksBadgeFacts {
    bool weeklyEnabled = false;
    bool weeklyActive = false; // enabled and unlocked
    bool weeklyIsNew = false;
    bool weeklyHasClaimable = false;
    bool dailyHasTasks = false;
    bool dailyAreNew = false;
    bool dailyAreReviewed = false;
    int dailyCompleted = 0;
    bool dailyHasRoundReward = false;
    bool dailyRoundRewardCollected = false;
    bool dailyAllCollected = false;
};
TasksBadge DecideTasksBadge(const TasksBadgeFacts& facts);

// Kinds whose progress toasts may show outside the menu, as bit sets over the game states.
bool CanShowProgressToast(const std::string& kind, GameState state);

// The toasts' queue: completions first-in-first-out, progress toasts in arrival order waiting for
// a state that allows them, weekly completions of one kind merged while they wait. The owner
// shows what `Next` hands out and calls `Shown` when the toast has left.
class TaskToastQueue {
public:
    struct Toast {
        Task* task = nullptr;
        bool weekly = false;
        bool completion = false;
        int count = 1;
    };
    // Whether an arriving event may queue a toast at all, and whether a completion comes too
    // early on the first level.
    std::function<bool()> canShow;
    std::function<bool()> tooEarlyOnFirstLevel;

    bool EnqueueCompletion(Task& task);
    void HandleCompletion(Task& task) { EnqueueCompletion(task); }
    void HandleMilestone(Task& task);
    // Returns true when a new toast was queued (the owner then waits a frame for its peers).
    bool HandleWeeklyCompletion(Task& task);
    void HandleWeeklyMilestone(Task& task);
    // After the boards rebuilt their tasks: what waits for a task that is gone is dropped.
    void Retain(const std::set<Task*>& alive);
    // The next toast for the state, taken off the queue, or none.
    std::optional<Toast> Next(GameState state);

    std::size_t QueuedCompletions() const { return _completionQueue.size(); }
    std::size_t BufferedProgress() const { return _progressBuffer.size(); }

private:
    bool IsWeekly(Task* task) const { return _weeklyTasks.contains(task); }
    void RemoveFromBuffer(Task* task);

    std::deque<Task*> _completionQueue;
    std::vector<Task*> _progressBuffer;
    std::set<Task*> _weeklyTasks;
    std::map<Task*, int> _weeklyCompletionCounts;
};

// The uniform Catmull-Rom path through the points, from the second point at t = 0 to the one
// before last at t = 1; needs at least four points.
Engine::Vector3 CatmullRomPoint(const std::vector<Engine::Vector3>& points, float t);

// How far the shown points have come after `landed` of `icons` icons of `amount` points.
std::int32_t LandedShare(int landed, std::int32_t amount, int icons);

} // namespace Frostmere::Runtime::Features::Quests::UI
