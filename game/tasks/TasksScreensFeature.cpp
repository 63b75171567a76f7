/*
 * Builds the task screens on the popup manager's object and the menu, then registers the resulting
 * views with the scene's container, where the weekly reset screen can also be found by its
 * interface.
 */
#include "game/tasks/TasksScreensFeature.h"

#include "engine/di/ContainerBuilder.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/tasks/WeeklyTasksController.h"
#include "game/tasks/ui/TasksScreens.h"
#include "game/tasks/ui/TasksUi.h"
#include "game/ui/GameScreens.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"

namespace Frostmere::Runtime::Features::Quests {

void TasksScreensFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    const auto& screens = builder.Shared<Frostmere::UI::GameScreens>();
    const UI::TasksViews views = UI::BuildTasksScreens(builder.Shared<Frostmere::UI::ScreenKit>(),
                                                       screens.popupManager->GetGameObject(), *screens.menu);
    // The views are captured by value, so the callback does not depend on a local of this method
    // when it runs.
    builder.Scope().AddSceneComponent([views](Engine::ContainerBuilder& b) {
        b.RegisterInstance(std::make_unique<UI::TasksViews>(views)).AsSelf();
        b.RegisterInstance(views.reset).As<LiveOps::WeeklyTasks::IWeeklyTasksResetScreen>();
    });
}

} // namespace Frostmere::Runtime::Features::Quests
