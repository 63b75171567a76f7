#pragma once
// The task screens' builder and the component that wires them to the tasks' services.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"

namespace Frostmere::UI {
class MenuMainUI;
class ScreenKit;
} // namespace Frostmere::UI

namespace Frostmere::Runtime::Features::Quests::UI {

class DailyTasksPopup;
class TasksAttentionNotification;
class TasksButton;
class TasksManagerUI;
class TasksNotificationsManager;
class WeeklyTasksPopup;
class WeeklyTasksResetScreen;

// The task screens, built into the game's interface while the scene is assembled: the tasks
// popup, the daily-only popup and the week reset screen under the popup layer, the tasks button
// on the main menu and the toasts over everything.
struct TasksViews {
    WeeklyTasksPopup& tasksPopup;
    DailyTasksPopup& dailyPopup;
    TasksManagerUI* onlyDaily;
    WeeklyTasksResetScreen& reset;
    TasksAttentionNotification& attention;
    TasksButton& button;
    TasksNotificationsManager& toasts;
};

TasksViews BuildTasksScreens(Frostmere::UI::ScreenKit& kit, Engine::GameObject& popupLayer, Frostmere::UI::MenuMainUI& menu);

// Hands the built task screens the tasks' services when the scope injects it.
class TasksScreensRoot final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "TasksScreensRoot"; }
    void Inject(Engine::Container& container) override;

private:
    bool _wired = false;
};

} // namespace Frostmere::Runtime::Features::Quests::UI
