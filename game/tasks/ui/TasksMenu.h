#pragma once
// The tasks' presence outside their popups: the main menu's tasks button with its badge and
// first-time pointer, and the toasts that slide in when a task completes or moves on.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/tween/Tween.h"
#include "game/tasks/ui/TaskScreenRules.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {
class Image;
class RectTransform;
class SpriteAtlas;
class Text;
} // namespace Engine

namespace Frostmere {
class IAttemptTracker;
class ILevelsProgressionTracker;
} // namespace Frostmere

namespace Frostmere::UI {
class AttentionNotification;
class PopupManager;
class ProgressBar;
class TweenButton;
} // namespace Frostmere::UI

namespace Frostmere::Runtime::Features::LiveOps::WeeklyTasks {
class WeeklyTasksController;
}

namespace Frostmere::Runtime::Features::Quests {
class TasksManager;
}

namespace Frostmere::Runtime::Features::Quests::UI {

// The pointer at the tasks button until the player has looked at the tasks once.
class TasksTutorial final : public Engine::Component {
public:
    static constexpr const char* TUTORIAL_KEY = "quests_tutorial";
    const char* TypeName() const override { return "TasksTutorial"; }
    void SetView(Engine::GameObject* view) { _tutorialView = view; }
    void UpdateUI();
    void Dismiss();
    void Awake() override { UpdateUI(); }
    void OnEnable() override;
    void OnDisable() override { _reviewed.Release(); }

private:
    Engine::GameObject* _tutorialView = nullptr;
    Engine::Connection _reviewed;
};

// The tasks button: shown from the second launch on, hidden while an event level is played.
// Its object stays active and shows or hides the button it holds.
class TasksButton final : public Engine::Component {
public:
    const char* TypeName() const override { return "TasksButton"; }
    void SetParts(Engine::GameObject* button, Frostmere::UI::TweenButton* tap, TasksTutorial* tutorial);
    void Construct(const IAttemptTracker& attempts, Frostmere::UI::PopupManager& popups,
                   LiveOps::WeeklyTasks::WeeklyTasksController& weekly);
    void Refresh();
    void OpenTasksPopup();
    int _attemptsThreshold = 2;

    void Awake() override;
    void OnEnable() override { Refresh(); }
    void OnDestroy() override {
        _connections.clear();
        _tapClick.Release();
    }

private:
    Engine::GameObject* _button = nullptr;
    Frostmere::UI::TweenButton* _tap = nullptr;
    TasksTutorial* _tasksTutorial = nullptr;
    const IAttemptTracker* _attemptTracker = nullptr;
    Frostmere::UI::PopupManager* _popupManager = nullptr;
    LiveOps::WeeklyTasks::WeeklyTasksController* _weeklyTasksController = nullptr;
    std::vector<Engine::Connection> _connections;
    Engine::Connection _tapClick;
};

// The button's badge: plain when something can be claimed, "new" for tasks not yet seen.
class TasksAttentionNotification final : public Engine::Component {
public:
    const char* TypeName() const override { return "TasksAttentionNotification"; }
    void SetBadges(Frostmere::UI::AttentionNotification* plain, Frostmere::UI::AttentionNotification* fresh);
    void Construct(TasksManager& daily, LiveOps::WeeklyTasks::WeeklyTasksController& weekly);
    void UpdateNotification();
    TasksBadge Shown() const { return _shown; }
    TasksBadgeFacts Facts() const;

    void OnEnable() override;
    void OnDisable() override { _connections.clear(); }

private:
    Frostmere::UI::AttentionNotification* _dailyNotification = nullptr;
    Frostmere::UI::AttentionNotification* _dailyNotificationNew = nullptr;
    TasksManager* _dailyManager = nullptr;
    LiveOps::WeeklyTasks::WeeklyTasksController* _weeklyTasksController = nullptr;
    TasksBadge _shown = TasksBadge::None;
    bool _updating = false;
    std::vector<Engine::Connection> _connections;
};

// One toast view: slides in from above the screen, rests, slides back out (in real time).
class TaskNotificationContent final : public Engine::Component {
public:
    const char* TypeName() const override { return "TaskNotificationContent"; }
    struct Parts {
        Engine::Image* icon = nullptr;
        Engine::Text* title = nullptr;
        Engine::Text* bottom = nullptr;           // progress toasts: the encouragement
        Frostmere::UI::ProgressBar* progress = nullptr; // progress toasts
        Engine::Image* checkMark = nullptr;       // completion toasts
    };
    void SetParts(const Parts& parts, const Engine::SpriteAtlas* sprites) {
        _parts = parts;
        _sprites = sprites;
    }
    void Init();
    void Show(Task& task, int count, std::function<void()> onHide);
    bool IsShowing() const { return _showing; }
    const std::string& ShownTitle() const { return _shownTitle; }

    float _moveDuration = 0.5f;
    float _showDuration = 2;
    std::string _singleTitle = "TASK COMPLETED!";
    std::string _multipleTitleFormat = "{0} TASKS";
    std::vector<std::string> _phrases{"KEEP GOING!", "ALMOST THERE!", "NICE!"};

    void OnDestroy() override { _sequence.Kill(); }

private:
    Parts _parts;
    const Engine::SpriteAtlas* _sprites = nullptr;
    Engine::Vector2 _targetPosition{0, 0}, _outOfScreenPosition{0, 0};
    Engine::Sequence _sequence;
    bool _showing = false;
    std::string _shownTitle;
};

// Collects completions and milestones of both boards and shows them one toast at a time.
class TasksNotificationsManager final : public Engine::Component {
public:
    const char* TypeName() const override { return "TasksNotificationsManager"; }
    struct Views {
        TaskNotificationContent* progress = nullptr;
        TaskNotificationContent* weeklyProgress = nullptr;
        TaskNotificationContent* completion = nullptr;
        TaskNotificationContent* weeklyCompletion = nullptr;
    };
    void SetViews(const Views& views) { _views = views; }
    void Construct(TasksManager& daily, LiveOps::WeeklyTasks::WeeklyTasksController& weekly, const IAttemptTracker& attempts,
                   const ILevelsProgressionTracker& levels);
    void TryShowNext();
    TaskNotificationContent* Current() const { return _currentContent; }
    TaskToastQueue& Queue() { return _queue; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Views _views;
    TaskToastQueue _queue;
    GameState _currentState = GameState::Menu;
    TaskNotificationContent* _currentContent = nullptr;
    bool _deferredShowNext = false;
    double _levelLoadedAt = -1000;
    TasksManager* _daily = nullptr;
    LiveOps::WeeklyTasks::WeeklyTasksController* _weekly = nullptr;
    const ILevelsProgressionTracker* _levels = nullptr;
    std::vector<Engine::Connection> _connections;
    std::vector<Engine::Connection> _lifetime;
    Engine::Connection _levelLoaded;
};

} // namespace Frostmere::Runtime::Features::Quests::UI
