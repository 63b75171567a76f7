#include "game/tasks/ui/TasksMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/tasks/TasksManager.h"
#include "game/tasks/WeeklyTasksController.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UiTweens.h"

#include <fmt/format.h>

#include <random>
#include <set>

namespace Frostmere::Runtime::Features::Quests::UI {

using LiveOps::WeeklyTasks::WeeklyTasksController;

// ---- tutorial -----------------------------------------------------------------------------

void TasksTutorial::UpdateUI() {
    if (_tutorialView) _tutorialView->SetActive(!LocalStorage::GetBool(TUTORIAL_KEY, false));
}

void TasksTutorial::Dismiss() {
    LocalStorage::SetBool(TUTORIAL_KEY, true);
    if (_tutorialView) _tutorialView->SetActive(false);
}

void TasksTutorial::OnEnable() {
    UpdateUI();
    _reviewed = EventBus<TasksReviewedEvent>::Register(this, [this](const TasksReviewedEvent&) { Dismiss(); });
}

// ---- button -------------------------------------------------------------------------------

void TasksButton::SetParts(Engine::GameObject* button, Frostmere::UI::TweenButton* tap, TasksTutorial* tutorial) {
    _button = button;
    _tap = tap;
    _tasksTutorial = tutorial;
    if (_tap) _tapClick = _tap->_onClick.AddListener([this] { OpenTasksPopup(); });
}

void TasksButton::Construct(const IAttemptTracker& attempts, Frostmere::UI::PopupManager& popups, WeeklyTasksController& weekly) {
    _attemptTracker = &attempts;
    _popupManager = &popups;
    _weeklyTasksController = &weekly;
    Refresh();
}

void TasksButton::Awake() {
    _connections.push_back(EventBus<TimeLimitedEventLevelStartedEvent>::Register(
        this, [this](const TimeLimitedEventLevelStartedEvent&) { Refresh(); }));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, [this](const GameStateChangedEvent& e) {
        if (e.state == GameState::Menu) Refresh();
    }));
}

void TasksButton::Refresh() {
    if (!_button || !_attemptTracker) return;
    _button->SetActive(_attemptTracker->TotalAttempts() >= _attemptsThreshold &&
                       !Levels::ITimeLimitedEventLevelsManager::IsEventActive());
}

void TasksButton::OpenTasksPopup() {
    if (_tasksTutorial) _tasksTutorial->Dismiss();
    if (!_popupManager || !_weeklyTasksController) return;
    _popupManager->Enqueue(_weeklyTasksController->IsEnabled() ? "WeeklyTasks" : "DailyTasks");
}

// ---- badge --------------------------------------------------------------------------------

void TasksAttentionNotification::SetBadges(Frostmere::UI::AttentionNotification* plain,
                                           Frostmere::UI::AttentionNotification* fresh) {
    _dailyNotification = plain;
    _dailyNotificationNew = fresh;
}

void TasksAttentionNotification::Construct(TasksManager& daily, WeeklyTasksController& weekly) {
    _dailyManager = &daily;
    _weeklyTasksController = &weekly;
    if (GetGameObject().ActiveInHierarchy()) OnEnable();
}

void TasksAttentionNotification::OnEnable() {
    if (!_dailyManager || !_weeklyTasksController) return;
    _connections.clear();
    auto update = [this] { UpdateNotification(); };
    _connections.push_back(_dailyManager->OnTasksReview.Add(update));
    _connections.push_back(_dailyManager->OnTasksSetup.Add(update));
    _connections.push_back(_dailyManager->OnTaskCompleted.Add([this](Task&) { UpdateNotification(); }));
    _connections.push_back(_dailyManager->OnTaskCollected.Add([this](Task&) { UpdateNotification(); }));
    _connections.push_back(_dailyManager->OnRoundCompleted.Add(update));
    if (_dailyNotification) _connections.push_back(_dailyNotification->OnStateUpdated.Add([this](bool) { UpdateNotification(); }));
    if (_dailyNotificationNew)
        _connections.push_back(_dailyNotificationNew->OnStateUpdated.Add([this](bool) { UpdateNotification(); }));
    _connections.push_back(_weeklyTasksController->Service().OnStateChanged.Add(update));
    _connections.push_back(EventBus<WeeklyTasksUnlockedEvent>::Register(this, [this](const WeeklyTasksUnlockedEvent&) { UpdateNotification(); }));
    _connections.push_back(EventBus<WeeklyTasksWeekResetEvent>::Register(this, [this](const WeeklyTasksWeekResetEvent&) { UpdateNotification(); }));
    UpdateNotification();
}

TasksBadgeFacts TasksAttentionNotification::Facts() const {
    TasksBadgeFacts f;
    auto& weekly = *_weeklyTasksController;
    f.weeklyEnabled = weekly.IsEnabled();
    f.weeklyActive = weekly.IsActive() && weekly.Service().IsInitialized();
    if (f.weeklyActive) {
        f.weeklyIsNew = weekly.Service().IsNew();
        f.weeklyHasClaimable = weekly.Service().HasClaimableReward(weekly.GetCurrentDayIndex());
    }
    auto& daily = *_dailyManager;
    f.dailyHasTasks = !daily.CurrentTasks().empty();
    f.dailyAreNew = daily.AreTasksNew();
    f.dailyAreReviewed = daily.AreTasksReviewed();
    f.dailyCompleted = daily.CompletedTasksCount();
    f.dailyHasRoundReward = daily.HasRoundReward();
    f.dailyRoundRewardCollected = daily.IsRoundRewardCollected();
    f.dailyAllCollected = f.dailyHasTasks && daily.CollectedTasksCount() == static_cast<int>(daily.CurrentTasks().size());
    return f;
}

void TasksAttentionNotification::UpdateNotification() {
    if (!_dailyManager || !_weeklyTasksController || _updating) return;
    // Playing or stopping a badge reports back; the nested pass would decide the same.
    _updating = true;
    _shown = DecideTasksBadge(Facts());
    auto set = [](Frostmere::UI::AttentionNotification* badge, bool on) {
        if (!badge) return;
        const bool active = badge->GetGameObject().ActiveSelf();
        if (on && !active) badge->Play();
        else if (!on && active) badge->Stop();
    };
    set(_dailyNotificationNew, _shown == TasksBadge::New);
    set(_dailyNotification, _shown == TasksBadge::Plain);
    _updating = false;
}

// ---- toasts -------------------------------------------------------------------------------

void TaskNotificationContent::Init() {
    if (auto* rect = GetGameObject().GetComponent<Engine::RectTransform>()) {
        _targetPosition = rect->AnchoredPosition();
        // Straight up from its place, clear of the screen's top edge.
        _outOfScreenPosition = {_targetPosition.x, _targetPosition.y + rect->SizeDelta().y + 200};
        rect->SetAnchoredPosition(_outOfScreenPosition);
    }
    GetGameObject().SetActive(false);
}

void TaskNotificationContent::Show(Task& task, int count, std::function<void()> onHide) {
    _showing = true;
    if (_parts.icon && _sprites) {
        const auto* sprite = _sprites->Find(task.definition.icon);
        _parts.icon->SetSprite(sprite ? sprite : _sprites->Find("star"));
    }
    if (_parts.progress) {
        _parts.progress->SetMaxValue(std::max(1.0f, task.progress.SatisfyValue()));
        _parts.progress->SetValue(task.progress.Value());
        _shownTitle = task.definition.DescriptionFormatted();
        if (_parts.bottom && !_phrases.empty()) {
            static std::mt19937 pick(7);
            _parts.bottom->SetText(_phrases[std::uniform_int_distribution<std::size_t>(0, _phrases.size() - 1)(pick)]);
        }
    } else {
        _shownTitle = count < 2 ? _singleTitle : fmt::format(fmt::runtime(std::string(_multipleTitleFormat)), count);
        if (_parts.bottom) _parts.bottom->SetText(task.definition.DescriptionFormatted());
    }
    if (_parts.title) _parts.title->SetText(_shownTitle);
    auto* rect = GetGameObject().GetComponent<Engine::RectTransform>();
    GetGameObject().SetActive(true);
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    auto finish = [this, onHide = std::move(onHide)] {
        GetGameObject().SetActive(false);
        _showing = false;
        if (onHide) onHide();
    };
    if (!tweens || !rect) {
        finish();
        return;
    }
    rect->SetAnchoredPosition(_outOfScreenPosition);
    GetGameObject().GetTransform().SetLocalScale({0.8f, 1.1f, 1});
    _sequence.Kill();
    _sequence = tweens->MakeSequence();
    _sequence.Append(Frostmere::UI::Tweens::Anchored(*tweens, *rect, _targetPosition, _moveDuration).SetEase(Engine::Ease::OutBack));
    _sequence.Insert(_moveDuration / 2,
                     Frostmere::UI::Tweens::Scale(*tweens, GetGameObject(), {1.0125f, 0.975f, 1}, 0.4f * _moveDuration / 2));
    _sequence.Append(Frostmere::UI::Tweens::Scale(*tweens, GetGameObject(), {1, 1, 1}, 0.6f * _moveDuration / 2));
    _sequence.AppendInterval(_showDuration);
    _sequence.Append(Frostmere::UI::Tweens::Anchored(*tweens, *rect, _outOfScreenPosition, _moveDuration).SetEase(Engine::Ease::InSine));
    _sequence.AppendCallback(std::move(finish));
    _sequence.SetClock(Engine::TweenClock::Real).SetTarget(Engine::Ref<Engine::Object>(&GetGameObject()));
}

void TasksNotificationsManager::Construct(TasksManager& daily, WeeklyTasksController& weekly, const IAttemptTracker& attempts,
                                          const ILevelsProgressionTracker& levels) {
    _daily = &daily;
    _weekly = &weekly;
    _levels = &levels;
    const IAttemptTracker* attemptsPtr = &attempts;
    _queue.canShow = [attemptsPtr] {
        return attemptsPtr->TotalAttempts() > 1 && !Levels::ITimeLimitedEventLevelsManager::IsEventActive();
    };
    _queue.tooEarlyOnFirstLevel = [this] {
        return _levels->OverallLevelIndex() == 0 && GetRuntime().GetTime().RealSeconds() - _levelLoadedAt < 4.0;
    };
    _levelLoaded = EventBus<LevelLoadingEndEvent>::Register(this, [this](const LevelLoadingEndEvent&) {
        _levelLoadedAt = GetRuntime().GetTime().RealSeconds();
    });
    // The boards free their old tasks when they rebuild: nothing may wait for one of them.
    auto retain = [this] {
        std::set<Task*> alive(_daily->CurrentTasks().begin(), _daily->CurrentTasks().end());
        if (_weekly->Service().IsInitialized())
            for (Task* task : _weekly->Service().GetAllTasks()) alive.insert(task);
        _queue.Retain(alive);
    };
    _lifetime.push_back(daily.OnTasksSetup.Add(retain));
    _lifetime.push_back(weekly.Service().OnTasksRebuilt.Add(retain));
    for (auto* view : {_views.progress, _views.weeklyProgress, _views.completion, _views.weeklyCompletion})
        if (view) view->Init();
    if (GetGameObject().ActiveInHierarchy()) OnEnable();
}

void TasksNotificationsManager::OnEnable() {
    if (!_daily || !_weekly) return;
    _connections.clear();
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, [this](const GameStateChangedEvent& e) {
        _currentState = e.state;
        TryShowNext();
    }));
    _connections.push_back(_daily->OnTaskCompleted.Add([this](Task& t) {
        if (_queue.EnqueueCompletion(t)) TryShowNext();
    }));
    _connections.push_back(_daily->OnTaskMilestoneReached.Add([this](Task& t, float) {
        _queue.HandleMilestone(t);
        TryShowNext();
    }));
    auto& service = _weekly->Service();
    _connections.push_back(service.OnTaskCompleted.Add([this](Task& t) {
        // Completions of one kind in the same frame merge before the toast shows.
        if (_queue.HandleWeeklyCompletion(t)) _deferredShowNext = true;
    }));
    _connections.push_back(service.OnTaskMilestoneReached.Add([this](Task& t, float) {
        _queue.HandleWeeklyMilestone(t);
        TryShowNext();
    }));
}

void TasksNotificationsManager::OnDisable() {
    _connections.clear();
    _deferredShowNext = false;
}

void TasksNotificationsManager::Update() {
    if (!_deferredShowNext) return;
    _deferredShowNext = false;
    TryShowNext();
}

void TasksNotificationsManager::TryShowNext() {
    if (_currentContent || _deferredShowNext) return;
    auto toast = _queue.Next(_currentState);
    if (!toast) return;
    TaskNotificationContent* view = toast->completion ? (toast->weekly ? _views.weeklyCompletion : _views.completion)
                                                      : (toast->weekly ? _views.weeklyProgress : _views.progress);
    if (!view) return;
    _currentContent = view;
    view->Show(*toast->task, toast->count, [this, alive = Engine::Ref<Engine::Component>(this)] {
        if (!alive.Get()) return;
        _currentContent = nullptr;
        TryShowNext();
    });
}

} // namespace Frostmere::Runtime::Features::Quests::UI
