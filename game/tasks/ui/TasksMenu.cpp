/*
 * Runs the menu's side of the tasks feature: the tutorial hint, the button that opens the popup,
 * the badge on it, and the toasts during play. Each component listens to events and works out its
 * display again from current state. For toasts, TasksNotificationsManager feeds task events into
 * its queue, takes the next toast when no view is busy, and gives it to one of four content views.
 * The view animates in and out and then calls back, which frees the slot for the next toast. Views
 * have to be assigned before the manager's Construct, which prepares them.
 */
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
#include "game/shell/audio/AudioExtension.h"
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
    // With nothing stored yet the key reads false, so a new player sees the hint.
    if (_tutorialView) _tutorialView->SetActive(!LocalStorage::GetBool(TUTORIAL_KEY, false));
}

void TasksTutorial::Dismiss() {
    // The choice is stored, so the hint stays away in later sessions. Both tapping the button and
    // reviewing the tasks lead here.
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

void TasksButton::Construct(const IAttemptTracker& attempts, Frostmere::UI::PopupManager& popups, WeeklyTasksController& weekly,
                            const Levels::ITimeLimitedEventLevelsManager& events) {
    _attemptTracker = &attempts;
    _events = &events;
    _popupManager = &popups;
    _weeklyTasksController = &weekly;
    Refresh();
}

void TasksButton::Awake() {
    _connections.push_back(EventBus<TimeLimitedEventLevelStartedEvent>::Register(
        this, [this](const TimeLimitedEventLevelStartedEvent&) { Refresh(); }));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, [this](const GameStateChangedEvent& e) {
        // Attempts add up during runs, so coming back to the menu is the moment to check the
        // threshold again.
        if (e.state == GameState::Menu) Refresh();
    }));
}

void TasksButton::Refresh() {
    // Construct sets all the services together, so testing the tracker covers the events manager
    // used below too.
    if (!_button || !_attemptTracker) return;
    // A running time-limited event hides the button whatever the number of attempts.
    _button->SetActive(_attemptTracker->TotalAttempts() >= _attemptsThreshold && !_events->IsEventActive());
}

void TasksButton::OpenTasksPopup() {
    // The hint goes as soon as the button is tapped, even if no popup can be opened yet.
    if (_tasksTutorial) _tasksTutorial->Dismiss();
    if (!_popupManager || !_weeklyTasksController) return;
    // The choice depends on the weekly feature being enabled, not on the IsActive test that the
    // badge uses.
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
    // If the object was enabled before its managers arrived, OnEnable returned early, so it is run
    // again here.
    if (GetGameObject().ActiveInHierarchy()) OnEnable();
}

void TasksAttentionNotification::OnEnable() {
    if (!_dailyManager || !_weeklyTasksController) return;
    // OnEnable can run twice, once from the engine and once from Construct. Emptying the list
    // first avoids a double subscription.
    _connections.clear();
    auto update = [this] { UpdateNotification(); };
    _connections.push_back(_dailyManager->OnTasksReview.Add(update));
    _connections.push_back(_dailyManager->OnTasksSetup.Add(update));
    _connections.push_back(_dailyManager->OnTaskCompleted.Add([this](Task&) { UpdateNotification(); }));
    _connections.push_back(_dailyManager->OnTaskCollected.Add([this](Task&) { UpdateNotification(); }));
    _connections.push_back(_dailyManager->OnRoundCompleted.Add(update));
    // The badges report their own changes as well, so one switched from elsewhere is set right
    // again.
    if (_dailyNotification)
        _connections.push_back(_dailyNotification->OnStateUpdated.Add([this](bool) { UpdateNotification(); }));
    if (_dailyNotificationNew)
        _connections.push_back(_dailyNotificationNew->OnStateUpdated.Add([this](bool) { UpdateNotification(); }));
    _connections.push_back(_weeklyTasksController->Service().OnStateChanged.Add(update));
    _connections.push_back(
        EventBus<WeeklyTasksUnlockedEvent>::Register(this, [this](const WeeklyTasksUnlockedEvent&) { UpdateNotification(); }));
    _connections.push_back(
        EventBus<WeeklyTasksWeekResetEvent>::Register(this, [this](const WeeklyTasksWeekResetEvent&) { UpdateNotification(); }));
    UpdateNotification();
}

// Needs both managers; UpdateNotification checks them before calling.
TasksBadgeFacts TasksAttentionNotification::Facts() const {
    TasksBadgeFacts f;
    auto& weekly = *_weeklyTasksController;
    f.weeklyEnabled = weekly.IsEnabled();
    // The weekly service is questioned only once it is initialized. Until then its facts keep
    // their false defaults.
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
    // Without the first test an empty board would count as fully collected, since 0 equals 0.
    f.dailyAllCollected = f.dailyHasTasks && daily.CollectedTasksCount() == static_cast<int>(daily.CurrentTasks().size());
    return f;
}

void TasksAttentionNotification::UpdateNotification() {
    if (!_dailyManager || !_weeklyTasksController || _updating) return;
    // Playing or stopping a badge reports back; the nested pass would decide the same.
    _updating = true;
    _shown = DecideTasksBadge(Facts());
    // Acts only on a change, so a badge that is already playing is not restarted by each event.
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

namespace Content {

void TaskNotificationContent::Init() {
    _rectTransform = Engine::RectTransform::Of(GetGameObject());
    // The position in the scene is where the toast comes to rest. It has to be read here, before
    // Show moves the view away.
    if (_rectTransform) _targetPosition = _rectTransform->AnchoredPosition();
    GetGameObject().SetActive(false);
}

// Straight up from the anchors by half the view's width, less the top edge's offset.
void TaskNotificationContent::UpdateOutOfScreenPosition() {
    if (!_rectTransform) return;
    const float w = _rectTransform->SizeDelta().x;
    const float t = _rectTransform->OffsetMax().y;
    // A width of 400 and a top offset of -30 give y = 200 + 30 = 230.
    _outOfScreenPosition = {0, 0.5f * w - t};
}

void TaskNotificationContent::Setup(Task& task) {
    if (_icon && _sprites) {
        const auto* sprite = _sprites->Find(task.definition.icon);
        // An icon name the atlas doesn't know falls back to the star.
        _icon->SetSprite(sprite ? sprite : _sprites->Find("star"));
    }
}

void TaskNotificationContent::Show(Task& task, std::function<void()> onHide) {
    _showing = true;
    if (!_rectTransform) _rectTransform = Engine::RectTransform::Of(GetGameObject());
    Setup(task);
    AudioExtension::Play(_sound);
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    // Without tweens the toast is skipped, but the callback still runs; otherwise the manager
    // would wait for this view forever.
    if (!tweens || !_rectTransform) {
        GetGameObject().SetActive(false);
        _showing = false;
        if (onHide) onHide();
        return;
    }
    const auto& a = _animSettings;
    _rectTransform->SetAnchoredPosition(_outOfScreenPosition);
    GetGameObject().GetTransform().SetLocalScale({a.StartScale.x, a.StartScale.y, 1});
    GetGameObject().SetActive(true);
    // Stops an animation left from an earlier toast before both would move the same transform.
    _sequence.Kill();
    _sequence = tweens->MakeSequence();
    _sequence.Append(Frostmere::UI::Tweens::Anchored(*tweens, *_rectTransform, _targetPosition, a.MoveDuration)
                         .SetEase(Engine::Ease::OutBack));
    // Take a MoveDuration of 0.4 and a ratio of 0.5. The squash starts at 0.2 and lasts 0.1, the
    // move ends at 0.4, and the return to full size runs from 0.4 to 0.5.
    _sequence.Insert(a.MoveDuration / 2,
                     Frostmere::UI::Tweens::Scale(*tweens, GetGameObject(), {a.ImpactSquash.x, a.ImpactSquash.y, 1},
                                                  a.SquashPhaseRatio * a.MoveDuration / 2));
    _sequence.Append(
        Frostmere::UI::Tweens::Scale(*tweens, GetGameObject(), {1, 1, 1}, (1 - a.SquashPhaseRatio) * a.MoveDuration / 2));
    _sequence.AppendInterval(_showDuration);
    // Once the toast has been held for its show time, Hide takes over the callback and calls it at
    // the end.
    _sequence.AppendCallback([this, onHide = std::move(onHide)]() mutable { Hide(std::move(onHide)); });
    _sequence.SetClock(Engine::TweenClock::Real).SetTarget(Engine::Ref<Engine::Object>(&GetGameObject()));
}

void TaskNotificationContent::Hide(std::function<void()> onHide) {
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    auto finish = [this, onHide = std::move(onHide)] {
        GetGameObject().SetActive(false);
        // The flag and the object are reset before the callback, because the callback may show
        // this same view again at once. Done afterwards, they would hide the new toast.
        _showing = false;
        if (onHide) onHide();
    };
    // Started from the show sequence's last step: a sequence of its own.
    _sequence = tweens->MakeSequence();
    _sequence.Append(Frostmere::UI::Tweens::Anchored(*tweens, *_rectTransform, _outOfScreenPosition, _animSettings.MoveDuration)
                         .SetEase(Engine::Ease::InSine));
    _sequence.AppendCallback(std::move(finish));
    _sequence.SetClock(Engine::TweenClock::Real).SetTarget(Engine::Ref<Engine::Object>(&GetGameObject()));
}

void CompletionContent::Init() {
    TaskNotificationContent::Init();
    // The title set in the scene serves as the text for one completion, and is kept because Setup
    // overwrites the label.
    if (_titleLabel) _singleTitle = _titleLabel->GetText();
}

void CompletionContent::Setup(Task& task) {
    TaskNotificationContent::Setup(task);
    // A count of 1 shows the scene's title; from 2 on the number is put into the format for
    // several.
    _shownTitle = _count < 2 ? _singleTitle : fmt::format(fmt::runtime(std::string(_multipleTitleFormat)), _count);
    if (_titleLabel) _titleLabel->SetText(_shownTitle);
    // The count holds for one toast. The manager sets it before Show, and without that the next
    // toast speaks of a single task.
    _count = 1;
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (!_checkMark || !tweens) return;
    // Its own tint, hidden (the sprite is drawn white and tinted here).
    if (!_checkTint) _checkTint = _checkMark->GetColor();
    _checkMark->SetColor({_checkTint->r, _checkTint->g, _checkTint->b, 0});
    _checkMark->GetGameObject().GetTransform().SetLocalScale({_initialScale, _initialScale, _initialScale});
    _checkSequence.Kill();
    _checkSequence = tweens->MakeSequence();
    // The view arrives after one MoveDuration and is back at full size at most half of one later,
    // so the check mark appears on a toast at rest.
    _checkSequence.AppendInterval(_animSettings.MoveDuration * 1.5f);
    _checkSequence.Append(Frostmere::UI::Tweens::GraphicAlpha(*tweens, *_checkMark, 1, _fadeDuration));
    _checkSequence.Join(Frostmere::UI::Tweens::Scale(*tweens, _checkMark->GetGameObject(), {1, 1, 1}, _scaleDuration)
                            .SetEase(Engine::Ease::OutBack));
    _checkSequence.SetTarget(Engine::Ref<Engine::Object>(&_checkMark->GetGameObject()));
}

void CompletionContent::OnDestroy() {
    // The check mark has its own sequence apart from the base's, so it is stopped here first.
    _checkSequence.Kill();
    TaskNotificationContent::OnDestroy();
}

void ProgressContent::Setup(Task& task) {
    TaskNotificationContent::Setup(task);
    if (_titleLabel) _titleLabel->SetText(task.definition.DescriptionFormatted());
    const float current = task.progress.Value();
    const float satisfy = task.progress.SatisfyValue();
    const float ratio = satisfy > 0 ? current / satisfy : 0.0f;
    const LabelParams* style = nullptr;
    // The first entry whose threshold is reached wins, so the list has to run from high to low.
    // With 0.75, 0.5 and 0, a ratio of 0.6 takes the 0.5 entry.
    for (const auto& entry : _labelsTypes)
        if (entry.Threshold <= ratio) {
            style = &entry;
            break;
        }
    // A ratio below all thresholds uses the first entry.
    if (!style && !_labelsTypes.empty()) style = &_labelsTypes.front();
    if (_bottomLabel) {
        std::string text;
        // An empty list would make size() - 1 wrap around to a huge index.
        if (style && !style->Phrases.empty()) {
            // Both bounds of the distribution are inclusive, hence the last index and not the
            // size.
            const auto& phrase =
                style->Phrases[std::uniform_int_distribution<std::size_t>(0, style->Phrases.size() - 1)(_random)];
            text = fmt::format("<size={0}%>{1}</size>", style->Size, phrase);
            _bottomLabel->SetColor(style->Color);
        }
        // Without a phrase this clears the text left by the previous toast.
        _bottomLabel->SetText(text);
    }
    if (!_progress) return;
    _progress->SetMaxValue(satisfy);
    // The bar begins at the value the player last saw and grows to the present one: from 3 to 5 of
    // 10, say.
    _progress->SetValue(_startValue);
    _fill.Kill();
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (!tweens) {
        _progress->SetValue(current);
        return;
    }
    Frostmere::UI::ProgressBar* bar = _progress;
    const float from = _startValue;
    _fill = tweens->MakeSequence();
    // The same delay as the check mark's, so the bar fills after the toast has settled.
    _fill.AppendInterval(_animSettings.MoveDuration * 1.5f);
    _fill.Append(Frostmere::UI::Tweens::Count(
                     *tweens, from, current, _animationDuration, [bar](float v) { bar->SetValue(v); }, this)
                     .SetEase(Engine::Ease::InSine));
    _fill.SetTarget(Engine::Ref<Engine::Object>(&GetGameObject()));
}

void ProgressContent::OnDestroy() {
    _fill.Kill();
    TaskNotificationContent::OnDestroy();
}

} // namespace Content

// Wires the queue's conditions, the board events and the views. The services are kept as pointers
// and must outlive this component.
void TasksNotificationsManager::Construct(TasksManager& daily, WeeklyTasksController& weekly, const IAttemptTracker& attempts,
                                          const ILevelsProgressionTracker& levels,
                                          const Levels::ITimeLimitedEventLevelsManager& events) {
    _daily = &daily;
    _weekly = &weekly;
    _levels = &levels;
    const IAttemptTracker* attemptsPtr = &attempts;
    const Levels::ITimeLimitedEventLevelsManager* eventsPtr = &events;
    // The callback outlives this call, so it copies the pointers. No toast is queued until the
    // attempt count has passed 1, nor during a time-limited event.
    _queue.canShow = [attemptsPtr, eventsPtr] { return attemptsPtr->TotalAttempts() > 1 && !eventsPtr->IsEventActive(); };
    _queue.tooEarlyOnFirstLevel = [this] {
        // Holds back completions for the first four seconds of real time after the first level has
        // loaded. Progress toasts do not ask this.
        return _levels->OverallLevelIndex() == 0 && GetRuntime().GetTime().RealSeconds() - _levelLoadedAt < 4.0;
    };
    _levelLoaded = EventBus<LevelLoadingEndEvent>::Register(
        this, [this](const LevelLoadingEndEvent&) { _levelLoadedAt = GetRuntime().GetTime().RealSeconds(); });
    // Kept apart from the connections OnEnable makes: the boards can rebuild while this component
    // is disabled, and the queue must still let go of their old tasks.
    _lifetime.push_back(daily.OnTasksSetup.Add([this] { RememberBoards(); }));
    _lifetime.push_back(weekly.Service().OnTasksRebuilt.Add([this] { RememberBoards(); }));
    for (Content::TaskNotificationContent* view : {static_cast<Content::TaskNotificationContent*>(_views.progress),
                                                   static_cast<Content::TaskNotificationContent*>(_views.weeklyProgress),
                                                   static_cast<Content::TaskNotificationContent*>(_views.completion),
                                                   static_cast<Content::TaskNotificationContent*>(_views.weeklyCompletion)})
        if (view) view->Init();
    // Follows Init, which finds the rect transforms that the positions are worked out from.
    UpdateOutOfScreenPosition();
    if (GetGameObject().ActiveInHierarchy()) OnEnable();
}

std::string TasksNotificationsManager::ProgressKey(const Task& task, bool weekly) {
    // The prefix keeps a daily and a weekly task with the same id from sharing one remembered
    // value.
    return (weekly ? "weekly:" : "daily:") + task.definition.id;
}

// The boards free their old tasks when they rebuild: nothing may wait for one of them, and the
// bars of the next progress toasts start from the values of the new boards.
void TasksNotificationsManager::RememberBoards() {
    std::set<Task*> alive;
    // Old entries go first, so a new task that reuses an id starts from its own value.
    _shownProgress.clear();
    for (Task* task : _daily->CurrentTasks()) {
        alive.insert(task);
        _shownProgress[ProgressKey(*task, false)] = task->progress.Value();
    }
    if (_weekly->Service().IsInitialized())
        for (Task* task : _weekly->Service().GetAllTasks()) {
            alive.insert(task);
            _shownProgress[ProgressKey(*task, true)] = task->progress.Value();
        }
    // Comes after both boards have been gathered. A set with just one of them would drop the other
    // board's waiting toasts.
    _queue.Retain(alive);
}

void TasksNotificationsManager::OnEnable() {
    if (!_daily || !_weekly) return;
    _connections.clear();
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, [this](const GameStateChangedEvent& e) {
        // Stored first, because TryShowNext reads it to decide which progress toasts may appear.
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
    // The queued toasts themselves stay and can show after the component is enabled again.
    _deferredShowNext = false;
}

void TasksNotificationsManager::Update() {
    if (!_deferredShowNext) return;
    // Cleared before the call, since TryShowNext does nothing while the flag is set.
    _deferredShowNext = false;
    TryShowNext();
}

void TasksNotificationsManager::UpdateOutOfScreenPosition() {
    if (_views.progress) _views.progress->UpdateOutOfScreenPosition();
    if (_views.weeklyProgress) _views.weeklyProgress->UpdateOutOfScreenPosition();
    if (_views.completion) _views.completion->UpdateOutOfScreenPosition();
    if (_views.weeklyCompletion) _views.weeklyCompletion->UpdateOutOfScreenPosition();
    TryShowNext();
}

void TasksNotificationsManager::TryShowNext() {
    // One toast is on screen at a time. A pending weekly merge also holds everything back until
    // the next Update.
    if (_currentContent || _deferredShowNext) return;
    // Next removes the toast from the queue, so one whose view is not assigned is dropped below.
    auto toast = _queue.Next(_currentState);
    if (!toast) return;
    Content::TaskNotificationContent* view = nullptr;
    if (toast->completion) {
        auto* completion = toast->weekly ? _views.weeklyCompletion : _views.completion;
        // Must come before Show, whose Setup turns the count into the title.
        if (completion) completion->SetCount(toast->count);
        view = completion;
    } else {
        auto* progress = toast->weekly ? _views.weeklyProgress : _views.progress;
        if (progress) {
            // try_emplace leaves a remembered value alone and starts an unknown task at 0. If 2
            // was shown last and the task is now at 5, the bar starts at 2 and 5 is remembered for
            // the next toast.
            const auto shown = _shownProgress.try_emplace(ProgressKey(*toast->task, toast->weekly), 0.0f).first;
            progress->SetStartValue(shown->second);
            shown->second = toast->task->progress.Value();
        }
        view = progress;
    }
    if (!view) return;
    // Set before Show, because a view that cannot animate calls back from inside it. Set
    // afterwards, the slot would stay taken with nothing on screen.
    _currentContent = view;
    view->Show(*toast->task, [this, alive = Engine::Ref<Engine::Component>(this)] {
        // The view may finish after this component is gone, so the reference is checked first.
        if (!alive.Get()) return;
        _currentContent = nullptr;
        TryShowNext();
    });
}

} // namespace Frostmere::Runtime::Features::Quests::UI
