#pragma once
// The tasks' presence outside their popups: the main menu's tasks button with its badge and
// first-time pointer, and the toasts that slide in when a task completes or moves on.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/tween/Tween.h"
#include "game/tasks/ui/TaskScreenRules.h"
#include "game/ui/IVisibilityNode.h"

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Engine {
class Image;
class RectTransform;
class SpriteAtlas;
class Text;
} // namespace Engine

namespace Frostmere {
class AudioClipAsset;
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

namespace Frostmere::Runtime::Features::Levels {
class ITimeLimitedEventLevelsManager;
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
class TasksButton final : public Engine::Component, public Frostmere::UI::IVisibilityNode {
public:
    const char* TypeName() const override { return "TasksButton"; }
    void SetParts(Engine::GameObject* button, Frostmere::UI::TweenButton* tap, TasksTutorial* tutorial);
    void Construct(const IAttemptTracker& attempts, Frostmere::UI::PopupManager& popups,
                   LiveOps::WeeklyTasks::WeeklyTasksController& weekly, const Levels::ITimeLimitedEventLevelsManager& events);
    void Refresh() override;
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
    const Levels::ITimeLimitedEventLevelsManager* _events = nullptr;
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

namespace Content {

// A toast view: slides in from above the screen, rests, slides back out (in real time).
class TaskNotificationContent : public Engine::Component {
public:
    struct WindowAnimationSettings {
        float MoveDuration = 0.5f;
        Engine::Vector2 StartScale{0.8f, 1.1f};
        Engine::Vector2 ImpactSquash{1.0125f, 0.975f};
        float SquashPhaseRatio = 0.4f;
    };
    void SetIcon(Engine::Image* icon, const Engine::SpriteAtlas* sprites) {
        _icon = icon;
        _sprites = sprites;
    }
    virtual void Init();
    void UpdateOutOfScreenPosition();
    void Show(Task& task, std::function<void()> onHide);
    bool IsShowing() const { return _showing; }
    Engine::Vector2 OutOfScreenPosition() const { return _outOfScreenPosition; }
    Engine::Vector2 TargetPosition() const { return _targetPosition; }

    WindowAnimationSettings _animSettings;
    float _showDuration = 2;
    AudioClipAsset* _sound = nullptr;

    void OnDestroy() override { _sequence.Kill(); }

protected:
    // The base sets the icon.
    virtual void Setup(Task& task);

private:
    void Hide(std::function<void()> onHide);
    Engine::Image* _icon = nullptr;
    const Engine::SpriteAtlas* _sprites = nullptr;
    Engine::RectTransform* _rectTransform = nullptr;
    Engine::Vector2 _targetPosition{0, 0}, _outOfScreenPosition{0, 0};
    Engine::Sequence _sequence;
    bool _showing = false;
};

// A completed task, with a check mark that pops in; weekly completions may stand for several.
class CompletionContent final : public TaskNotificationContent {
public:
    const char* TypeName() const override { return "CompletionContent"; }
    void SetParts(Engine::Image* checkMark, Engine::Text* titleLabel) {
        _checkMark = checkMark;
        _titleLabel = titleLabel;
    }
    void Init() override;
    void SetCount(int count) { _count = count; }
    const std::string& ShownTitle() const { return _shownTitle; }

    std::string _multipleTitleFormat = "{0} TASKS";
    float _fadeDuration = 0.2f;
    float _scaleDuration = 0.4f;
    float _initialScale = 0.8f;

    void OnDestroy() override;

protected:
    void Setup(Task& task) override;

private:
    Engine::Image* _checkMark = nullptr;
    std::optional<Engine::Color> _checkTint;
    Engine::Text* _titleLabel = nullptr;
    std::string _singleTitle;
    std::string _shownTitle;
    int _count = 1;
    Engine::Sequence _checkSequence;
};

// A task that moved on: its bar fills from what the last toast showed, with a word of cheer.
class ProgressContent final : public TaskNotificationContent {
public:
    struct LabelParams {
        float Threshold = 0;
        Engine::Color Color = Engine::Color::FromRgba8(0xFFC33BFF);
        std::vector<std::string> Phrases;
        int Size = 100;
    };
    const char* TypeName() const override { return "ProgressContent"; }
    void SetParts(Engine::Text* titleLabel, Engine::Text* bottomLabel, Frostmere::UI::ProgressBar* progress) {
        _titleLabel = titleLabel;
        _bottomLabel = bottomLabel;
        _progress = progress;
    }
    // Where the next toast's bar starts: what the last toast of that task showed (its owner keeps it).
    void SetStartValue(float value) { _startValue = value; }
    float StartValue() const { return _startValue; }

    std::vector<LabelParams> _labelsTypes;
    float _animationDuration = 1;

    void OnDestroy() override;

protected:
    void Setup(Task& task) override;

private:
    Engine::Text* _titleLabel = nullptr;
    Engine::Text* _bottomLabel = nullptr;
    Frostmere::UI::ProgressBar* _progress = nullptr;
    float _startValue = 0;
    Engine::Sequence _fill;
    std::mt19937 _random{std::random_device{}()};
};

} // namespace Content

// Collects completions and milestones of both boards and shows them one toast at a time.
class TasksNotificationsManager final : public Engine::Component {
public:
    const char* TypeName() const override { return "TasksNotificationsManager"; }
    struct Views {
        Content::ProgressContent* progress = nullptr;
        Content::ProgressContent* weeklyProgress = nullptr;
        Content::CompletionContent* completion = nullptr;
        Content::CompletionContent* weeklyCompletion = nullptr;
    };
    void SetViews(const Views& views) { _views = views; }
    void Construct(TasksManager& daily, LiveOps::WeeklyTasks::WeeklyTasksController& weekly, const IAttemptTracker& attempts,
                   const ILevelsProgressionTracker& levels, const Levels::ITimeLimitedEventLevelsManager& events);
    void TryShowNext();
    Content::TaskNotificationContent* Current() const { return _currentContent; }
    void UpdateOutOfScreenPosition();
    TaskToastQueue& Queue() { return _queue; }
    // The progress last shown per task, by board and task id: tasks are rebuilt on every return
    // to the menu and a new one may take a freed one's address.
    const std::map<std::string, float>& ShownProgress() const { return _shownProgress; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    static std::string ProgressKey(const Task& task, bool weekly);
    void RememberBoards();

    Views _views;
    TaskToastQueue _queue;
    std::map<std::string, float> _shownProgress;
    GameState _currentState = GameState::Menu;
    Content::TaskNotificationContent* _currentContent = nullptr;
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
