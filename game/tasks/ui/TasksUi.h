#pragma once
// Builds the task screens into the game's interface when the scope injects it: the tasks popup,
// the daily-only popup and the week reset screen under the popup manager, the tasks button on
// the main menu and the toasts over everything.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"
#include "game/tasks/WeeklyTasksController.h"

namespace Frostmere::UI {
class PopupManager;
}

namespace Frostmere::Runtime::Features::Quests::UI {

class TasksScreensRoot final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "TasksScreensRoot"; }
    void Inject(Engine::Container& container) override;

private:
    bool _built = false;
};

// The controller's door to the reset screen, found by its popup id when a week ends.
class WeeklyResetScreenDoor final : public LiveOps::WeeklyTasks::IWeeklyTasksResetScreen {
public:
    WeeklyResetScreenDoor(Frostmere::UI::PopupManager& popups, LiveOps::WeeklyTasks::IMilestoneRewardQueue& queue)
        : _popups(popups), _queue(queue) {}
    void Show(LiveOps::WeeklyTasks::WeeklyTasksService& service, const std::vector<WeeklyMilestoneReward>& milestones,
              Currency* weeklyCurrency, std::function<void()> onAcknowledged) override;

private:
    Frostmere::UI::PopupManager& _popups;
    LiveOps::WeeklyTasks::IMilestoneRewardQueue& _queue;
};

} // namespace Frostmere::Runtime::Features::Quests::UI
