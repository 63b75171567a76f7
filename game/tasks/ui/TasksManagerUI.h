/*
 * Joins scene objects, a task manager and a claim callback that all come from outside to a row
 * coordinator the component owns. SetParts and Construct supply them, in that order, before the
 * component can show anything. After that the enable and update callbacks drive the screen, while
 * the hosting popup reports through OnShown and OnStartHiding when the chest reward may play.
 */
#pragma once
// The daily list of the daily-only tasks popup: rows made from a template per task kind and
// destroyed with their round, the round's progress and chest, and the time left in the cycle.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "game/tasks/ui/TaskRows.h"
#include "game/tasks/ui/TasksScreens.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Frostmere::Runtime::Features::Quests::UI {

class TasksManagerUI final : public Engine::Component {
public:
    const char* TypeName() const override { return "TasksManagerUI"; }
    using RowTemplate = std::function<TaskUI&(Engine::GameObject& holder)>;
    // Gives one task kind its own row; the kind is compared with the task definition's type.
    struct TaskTypeTemplateEntry {
        std::string taskType;
        RowTemplate rowTemplate;
    };
    // Borrowed pointers into the scene, any of which may be null; the step that needs a missing
    // part is then left out.
    struct Parts {
        Engine::ScrollRect* tasksScroll = nullptr;
        Engine::GameObject* tasksHolder = nullptr;
        LayoutTweenGroup* tweenGroup = nullptr;
        Engine::RectTransform* content = nullptr;
        Engine::Text* timerLabel = nullptr;
        Engine::Text* timer = nullptr;
        Engine::GameObject* roundRewardPanel = nullptr;
        Engine::RectTransform* chestTransformPlaceholder = nullptr;
        Frostmere::UI::WidthProgressBar* roundProgress = nullptr;
        Engine::GameObject* nextRoundTooltipPanel = nullptr;
        TaskManagerRoundRewardsUI* roundRewardsDefault = nullptr;
        TaskManagerRoundRewardsUI* roundRewardsAmplified = nullptr;
    };
    void SetParts(const Parts& parts, RowTemplate taskTemplate, std::vector<TaskTypeTemplateEntry> taskTypeTemplates);
    void Construct(TasksManager& manager, const TicketsFeatureConfig* tickets, const ILevelsProgressionTracker& levels,
                   TaskUI::Claim claim, std::function<void(Currency&, int, Engine::RectTransform&)> emitCurrency);

    // The hosting popup's show animation has ended; it has begun to hide.
    void OnShown();
    // Holds back the chest reward until the next OnShown clears the flag.
    void OnStartHiding() { _isHiding = true; }

    // Empty until the first tasks have been laid out, since the coordinator is made on demand.
    std::vector<TaskUI*> Rows() const { return _coordinator ? _coordinator->Rows() : std::vector<TaskUI*>{}; }
    TaskRowsTweenCoordinator<TaskUI>* Coordinator() const { return _coordinator.get(); }
    TaskManagerRoundRewardsUI* LiveRoundRewards() const { return _roundRewardsUI; }
    void UpdateTimer();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Setup();
    void CreateTasks();
    void OnTasksRefresh();
    void OnTaskCollected();
    void CreateRoundProgressPanel();
    void UpdateRoundProgress();
    void UpdateTimerLabel();
    void DestroyRoundProgressPanel();
    bool IsRoundRewardDue() const;
    void PlayRoundReward();
    void DestroyRows();

    Parts _parts;
    RowTemplate _taskTemplate;
    std::vector<TaskTypeTemplateEntry> _taskTypeTemplates;
    // Null until Construct, which is how the callbacks tell that the screen isn't ready.
    TasksManager* _manager = nullptr;
    const TicketsFeatureConfig* _tickets = nullptr;
    const ILevelsProgressionTracker* _levels = nullptr;
    TaskUI::Claim _claim;
    std::function<void(Currency&, int, Engine::RectTransform&)> _emitCurrency;
    std::unique_ptr<TaskRowsTweenCoordinator<TaskUI>> _coordinator;
    // One of the two chest panels in the parts, or null while no chest is on show.
    TaskManagerRoundRewardsUI* _roundRewardsUI = nullptr;
    bool _isHiding = false;
    bool _counting = false;
    // Seconds since the countdown was last redrawn.
    float _sinceTimerRefresh = 0;
    // Lives while the component is enabled; the setup connection below lasts until it is
    // destroyed.
    Engine::Connection _collected;
    Engine::Connection _lifetime;
};

} // namespace Frostmere::Runtime::Features::Quests::UI
