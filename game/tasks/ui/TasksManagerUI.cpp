/*
 * Builds the daily task rows, follows the round's progress and plays the chest reward when it
 * falls due. SetParts comes before Construct, which uses the parts and subscribes to new task
 * sets. Enabling the component then runs Setup, which creates rows, chest panel, labels and
 * countdown. A new task set destroys the rows and runs Setup again if the screen is visible. A
 * collected task or the end of the popup's show animation can start the reward, and its end
 * retires the chest panel.
 */
#include "game/tasks/ui/TasksManagerUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/tasks/TasksManager.h"
#include "game/ui/ProgressBar.h"

namespace Frostmere::Runtime::Features::Quests::UI {

namespace {
// Scene parts are optional, so a null object is passed over.
void SetShown(Engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
} // namespace

void TasksManagerUI::SetParts(const Parts& parts, RowTemplate taskTemplate,
                              std::vector<TaskTypeTemplateEntry> taskTypeTemplates) {
    _parts = parts;
    _taskTemplate = std::move(taskTemplate);
    _taskTypeTemplates = std::move(taskTypeTemplates);
}

void TasksManagerUI::Construct(TasksManager& manager, const TicketsFeatureConfig* tickets,
                               const ILevelsProgressionTracker& levels, TaskUI::Claim claim,
                               std::function<void(Currency&, int, Engine::RectTransform&)> emitCurrency) {
    _manager = &manager;
    _tickets = tickets;
    _levels = &levels;
    _claim = std::move(claim);
    _emitCurrency = std::move(emitCurrency);
    // Held until OnDestroy, not just while enabled, so rows of replaced tasks are removed even
    // when the screen is hidden.
    _lifetime = manager.OnTasksSetup.Add([this] { OnTasksRefresh(); });
    // Both chest variants start hidden; CreateRoundProgressPanel later activates the one for the
    // round.
    SetShown(_parts.roundRewardsDefault ? &_parts.roundRewardsDefault->GetGameObject() : nullptr, false);
    SetShown(_parts.roundRewardsAmplified ? &_parts.roundRewardsAmplified->GetGameObject() : nullptr, false);
}

void TasksManagerUI::OnEnable() {
    // The component may be enabled before Construct has run; there is nothing to show then.
    if (!_manager) return;
    _collected = _manager->OnTaskCollected.Add([this](Task&) { OnTaskCollected(); });
    Setup();
    if (_parts.tasksScroll) _parts.tasksScroll->SetNormalizedPosition(1, 1);
}

void TasksManagerUI::OnDisable() {
    // The setup subscription stays. Collected tasks are picked up again by the next OnEnable,
    // which reads the current state afresh.
    _collected.Release();
    _counting = false;
}

void TasksManagerUI::OnDestroy() {
    _collected.Release();
    _lifetime.Release();
    if (_coordinator) _coordinator->Dispose();
}

void TasksManagerUI::Update() {
    if (!_counting) return;
    // The sum only paces the redraw, once a second. The text is worked out from the cycle's end
    // date, so time lost by resetting to zero does not build up.
    _sinceTimerRefresh += GetRuntime().GetTime().DeltaTime();
    if (_sinceTimerRefresh < 1) return;
    _sinceTimerRefresh = 0;
    UpdateTimer();
}

void TasksManagerUI::Setup() {
    CreateTasks();
    CreateRoundProgressPanel();
    UpdateRoundProgress();
    SetShown(_parts.nextRoundTooltipPanel, _manager->HasNextRound());
    UpdateTimerLabel();
    // One countdown per screen.
    _counting = true;
    _sinceTimerRefresh = 0;
    UpdateTimer();
}

void TasksManagerUI::CreateTasks() {
    if (_manager->CurrentTasks().empty() || !_parts.tasksHolder) return;
    if (!_coordinator) _coordinator = MakeCoordinator<TaskUI>(*this, _parts);
    // Rows live as long as their task set. Opening the screen again only reorders them, and new
    // ones are made after DestroyRows has emptied the coordinator.
    if (!_coordinator->Rows().empty()) {
        _coordinator->SortVisual();
        return;
    }
    const bool tickets = TicketsActive(_tickets, _levels);
    // Read before the rows are applied, because the callback handed over below marks the tasks as
    // reviewed.
    const bool tasksAreNew = _manager->AreTasksNew();
    // A copy is sorted, so the manager's own order is untouched.
    std::vector<Task*> tasks = _manager->CurrentTasks();
    TaskRowSortOrder::Sort(tasks);
    for (Task* task : tasks) {
        // The general template serves kinds without an entry. If a kind is listed twice, the first
        // entry wins.
        const RowTemplate* rowTemplate = &_taskTemplate;
        for (const auto& entry : _taskTypeTemplates)
            if (entry.taskType == task->definition.type) {
                rowTemplate = &entry.rowTemplate;
                break;
            }
        // An empty template function would throw when called, so such a task gets no row.
        if (!*rowTemplate) continue;
        TaskUI& row = (*rowTemplate)(*_parts.tasksHolder);
        row.GetGameObject().SetName(task->definition.type);
        row.GetGameObject().SetActive(true);
        row.SetData(*task, _claim, tickets);
        _coordinator->Track(*task, row);
    }
    _coordinator->Apply(tasksAreNew, [this] { _manager->ReviewTasks(); });
}

void TasksManagerUI::DestroyRows() {
    if (!_coordinator) return;
    for (auto* row : _coordinator->Rows()) {
        // Away at once, so its placeholder leaves the layout before the row is gone.
        row->Release();
        row->GetGameObject().SetActive(false);
        GetRuntime().Destroy(row->GetGameObject());
    }
    // CreateTasks takes an empty coordinator as its cue to build new rows.
    _coordinator->Clear();
}

void TasksManagerUI::OnTasksRefresh() {
    DestroyRows();
    // A hidden screen only loses its rows; its next OnEnable builds the new ones.
    if (GetGameObject().ActiveInHierarchy()) Setup();
}

void TasksManagerUI::CreateRoundProgressPanel() {
    // A live panel is kept, so Setup and OnShown can both call this in either order.
    if (_roundRewardsUI || !_manager->HasRoundReward() || _manager->IsRoundRewardCollected()) return;
    // The first round of the day has index 0 and uses the default chest; later rounds use the
    // amplified one.
    _roundRewardsUI = _manager->DayRoundIndex() > 0 ? _parts.roundRewardsAmplified : _parts.roundRewardsDefault;
    if (!_roundRewardsUI) return;
    _roundRewardsUI->GetGameObject().SetActive(true);
    _roundRewardsUI->GetGameObject().SetAsLastSibling();
    // The panels are reused between rounds, so the scale is put back to full size.
    _roundRewardsUI->GetGameObject().GetTransform().SetLocalScale({1, 1, 1});
    _roundRewardsUI->Setup(*_manager, _parts.chestTransformPlaceholder, _emitCurrency);
}

void TasksManagerUI::UpdateRoundProgress() {
    // Hidden without a round reward, and once the day's last round has paid it.
    const bool hidden = !_manager->HasRoundReward() || (_manager->IsRoundRewardCollected() && !_manager->HasNextRound());
    SetShown(_parts.roundRewardPanel, !hidden);
    if (hidden || !_parts.roundProgress) return;
    // The bar counts tasks: with 2 of 3 collected it stands at 2 of a maximum of 3.
    _parts.roundProgress->SetMaxValue(static_cast<float>(_manager->CurrentTasks().size()));
    _parts.roundProgress->SetValue(static_cast<float>(_manager->CollectedTasksCount()));
}

void TasksManagerUI::UpdateTimerLabel() {
    if (!_parts.timerLabel) return;
    // The cycle "ends" while rewards are uncollected or another round follows today. Only after
    // the last round does the label announce new tasks.
    _parts.timerLabel->SetText(!_manager->AreTasksRewardsCollected() || _manager->HasNextRound() ? "Ends in:" : "New Tasks in:");
}

void TasksManagerUI::UpdateTimer() {
    // The real time left: whole hours, however many, and minutes.
    if (_manager && _parts.timer)
        _parts.timer->SetText(DailyCountdownText(_manager->CurrentCycleEndDate() - TaskProgress::LocalNow()));
}

bool TasksManagerUI::IsRoundRewardDue() const {
    return _manager->HasRoundReward() && _manager->AreTasksRewardsCollected() && !_manager->IsRoundRewardCollected();
}

void TasksManagerUI::PlayRoundReward() {
    // OnShown and OnTaskCollected can both find the reward due, so a running sequence is not
    // started again.
    if (!_roundRewardsUI || _roundRewardsUI->IsPlaying()) return;
    // The sequence can outlast this component, so the callback checks the reference before using
    // it.
    _roundRewardsUI->PlayRewardReceivingSequence([this, alive = Engine::Ref<Engine::Component>(this)] {
        if (alive.Get()) DestroyRoundProgressPanel();
    });
}

void TasksManagerUI::OnShown() {
    _isHiding = false;
    if (!_manager) return;
    CreateRoundProgressPanel();
    // Catches a reward that fell due before the popup was fully shown or while it was hiding.
    if (IsRoundRewardDue()) PlayRoundReward();
}

void TasksManagerUI::OnTaskCollected() {
    UpdateRoundProgress();
    UpdateTimerLabel();
    // While the popup hides nothing is started. The reward stays due, and the next OnShown plays
    // it.
    if (IsRoundRewardDue() && !_isHiding) PlayRoundReward();
}

void TasksManagerUI::DestroyRoundProgressPanel() {
    UpdateRoundProgress();
    if (_roundRewardsUI) _roundRewardsUI->GetGameObject().SetActive(false);
    // Clearing the pointer lets CreateRoundProgressPanel pick the chest for the next round.
    _roundRewardsUI = nullptr;
}

} // namespace Frostmere::Runtime::Features::Quests::UI
