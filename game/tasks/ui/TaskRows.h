#pragma once
// Task rows: one task with its icon, description, progress, reward and three looks (in progress,
// claimable, claimed). The daily row claims through the daily manager, the weekly row hands its
// claim to the milestone track. The coordinator orders a list's rows, slides new ones in and
// re-sorts the list 1 s after the last change of a row's look.
#include "engine/async/FlowSlot.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "game/tasks/TaskModel.h"
#include "game/tasks/ui/TaskScreenRules.h"
#include "game/ui/layout/LayoutTween.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <functional>
#include <string>
#include <vector>

namespace Engine {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class SpriteAtlas;
class Text;
} // namespace Engine

namespace Frostmere::UI {
class ProgressBar;
class ShineTween;
class TweenButton;
} // namespace Frostmere::UI

namespace Frostmere::Runtime::Features::LiveOps::WeeklyTasks {
class WeeklyTasksService;
}

namespace Frostmere::Runtime::Features::Quests::UI {

// The parts of a row, made by the screens' builder.
struct TaskRowParts {
    Engine::GameObject* content = nullptr; // the row's body
    Engine::Image* icon = nullptr;
    Engine::Text* description = nullptr;
    Frostmere::UI::ProgressBar* progress = nullptr;
    Engine::Image* rewardIcon = nullptr;
    Engine::Text* rewardLabel = nullptr;
    Engine::GameObject* normalView = nullptr;
    Engine::GameObject* completedView = nullptr;
    Engine::GameObject* collectedView = nullptr;
    Frostmere::UI::TweenButton* claimButton = nullptr;
    Frostmere::UI::ShineTween* shine = nullptr;
    Engine::GameObject* claimLockOverlay = nullptr; // weekly rows
    Engine::Text* claimLabel = nullptr;             // weekly rows
    Engine::CanvasGroup* group = nullptr;
};

using Frostmere::Game::Runtime::UI::LayoutTweenElement;
using Frostmere::Game::Runtime::UI::LayoutTweenGroup;

class ITweenableTaskRow {
public:
    virtual ~ITweenableTaskRow() = default;
    virtual TaskState State() const = 0;
    virtual LayoutTweenElement& TweenElement() = 0;
    virtual CallbackList<TaskState>& StateChanged() = 0;
    virtual void Appear(int index, Engine::RectTransform& target, std::function<void()> onComplete) = 0;
};

// What both rows share: binding, the reward look, the slide-in.
class TaskRowBase : public Engine::Component, public ITweenableTaskRow {
public:
    static constexpr float SlideOffset = 1000;
    void SetParts(const TaskRowParts& parts, const Engine::SpriteAtlas* sprites);
    TaskState State() const override { return _task ? _task->progress.State() : TaskState::Uncompleted; }
    LayoutTweenElement& TweenElement() override;
    CallbackList<TaskState>& StateChanged() override { return _stateChanged; }
    void Appear(int index, Engine::RectTransform& target, std::function<void()> onComplete) override;
    Task* BoundTask() const { return _task; }
    // Back to the pool: the row lets go of its task, which may be freed before the row is taken again.
    void Release() {
        Unbind();
        _task = nullptr;
    }
    // The reward as the row shows it: the icon's sprite name, the amount text and the icon scale.
    const std::string& ShownRewardSprite() const { return _rewardSprite; }
    const std::string& ShownRewardText() const { return _rewardText; }
    float ShownRewardScale() const { return _rewardScale; }
    Engine::RectTransform* RewardIconRect() const;
    Engine::GameObject* NormalView() const { return _parts.normalView; }
    Engine::GameObject* CompletedView() const { return _parts.completedView; }
    Engine::GameObject* CollectedView() const { return _parts.collectedView; }

    float _rewardIconScale = 0.9f;
    float _rewardIconScaleMin = 0.3f, _rewardIconScaleMax = 0.7f;
    float _appearDuration = 0.1f;
    Engine::Ease _appearEase = Engine::Ease::OutQuad;
    float _appearOvershootStrength = 1;

    void OnDestroy() override;

protected:
    void Bind(Task& task);
    void Unbind();
    void SetDescription(const std::string& text);
    void ShowReward(const std::string& sprite, const std::string& text);
    void ShowTaskReward();
    void ShowLook(TaskState state);
    virtual void OnProgress() = 0;
    virtual void OnClaimPressed() = 0;

    TaskRowParts _parts;
    const Engine::SpriteAtlas* _sprites = nullptr;
    Task* _task = nullptr;
    CallbackList<TaskState> _stateChanged;
    std::vector<Engine::Connection> _taskConnections;
    Engine::Connection _click;
    Engine::Tween _appearTween;
    LayoutTweenElement* _tweenElement = nullptr;
    std::string _rewardSprite, _rewardText;
    float _rewardScale = 1;
    int _unitsListener = 0; // waiting for the player's unit system
};

// A daily row. Its claim grants the task's reward and marks it collected in one committed step
// (the screen hands the claim in); with tickets not active yet a tickets reward is replaced by
// the reserve chest, shown and granted alike.
class TaskUI final : public TaskRowBase {
public:
    // The row hands in its reward icon: a currency flies from there to the bar.
    using Claim = std::function<bool(Task&, bool useReserveReward, Engine::RectTransform* emitRect)>;
    const char* TypeName() const override { return "TaskUI"; }
    void SetData(Task& task, Claim claim, bool isTicketsFeatureActive);
    void onClickReward();
    // Fades the whole row; it takes taps only while it shows.
    void SetAlpha(float alpha, float duration, float delay);
    bool UsesReserveReward() const { return _useReserveReward; }
    std::string _reserveReward = "chest";

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override {
        _alphaSequence.Kill();
        TaskRowBase::OnDestroy();
    }

protected:
    void OnProgress() override { UpdateProgress(); }
    void OnClaimPressed() override { onClickReward(); }

private:
    void UpdateProgress();
    Claim _claim;
    Engine::Sequence _alphaSequence;
    bool _useReserveReward = false;
    bool _shownLookKnown = false;
    TaskState _shownLook = TaskState::Uncompleted;
};

// A weekly row: claimable only from its day on; its claim goes to the milestone track, which
// flies the points it added.
class WeeklyTaskUI final : public TaskRowBase {
public:
    using ClaimFunction = std::function<std::int32_t()>;
    using ClaimRequest = std::function<void(ClaimFunction, Engine::RectTransform* from)>;
    const char* TypeName() const override { return "WeeklyTaskUI"; }
    void SetData(Task& task, int dayIndex, LiveOps::WeeklyTasks::WeeklyTasksService& service,
                 std::function<int()> getCurrentDayIndex, ClaimRequest onClaimRequested);
    void Refresh();
    void TryClaim();
    // The claim with its coins flying from `emitRect` (the row's snapshot of its reward icon).
    std::int32_t TryClaimAndGetPointsDelta(const Engine::RectTransform* emitRect = nullptr);
    bool IsLocked() const;
    const std::string& ClaimLabel() const { return _claimLabelText; }
    float ContentAlpha() const;
    float _lockedDayContentAlpha = 0.7f;

    void OnEnable() override;

protected:
    void OnProgress() override { Refresh(); }
    void OnClaimPressed() override { RequestClaim(); }

private:
    void RequestClaim();
    Engine::RectTransform* FlightSourceSnapshot();
    int _dayIndex = 0;
    LiveOps::WeeklyTasks::WeeklyTasksService* _service = nullptr;
    std::function<int()> _getCurrentDayIndex;
    ClaimRequest _onClaimRequested;
    std::optional<TaskState> _lastState;
    std::string _claimLabelText;
};

// Orders a list's rows by their state. The rows follow placeholders in the group's layout:
// new rows slide in one after another, and 1 s (game time) after the last change of a row's
// look the placeholders are re-sorted and the rows glide to their new places.
template <typename TRow>
class TaskRowsTweenCoordinator {
public:
    static constexpr float SortDelay = 1;
    TaskRowsTweenCoordinator(Engine::TweenManager* tweens, LayoutTweenGroup& tweenGroup, Engine::RectTransform& content)
        : _tweens(tweens), _tweenGroup(&tweenGroup), _content(&content) {}
    ~TaskRowsTweenCoordinator() { Dispose(); }

    void Track(Task& task, TRow& row) {
        for (const auto& info : _order)
            if (info.row == &row) throw std::logic_error("row tracked twice");
        row.TweenElement().IsTweenEnabled = false;
        RowInfo info{&task, &row, {}};
        info.connection = row.StateChanged().Add([this, t = &task](TaskState) { OnStateChanged(*t); });
        _order.push_back(std::move(info));
    }
    // Lays the rows out in display order; new rows slide in. Starting again cancels the last.
    void Apply(bool rowsAreNew, std::function<void()> onApplied = {}) {
        _apply.Start([this, rowsAreNew, onApplied = std::move(onApplied)](Engine::CancellationToken token) {
            return ApplyAsync(rowsAreNew, std::move(onApplied), std::move(token));
        });
    }
    void SortVisual() {
        Sort();
        for (std::size_t i = 0; i < _sorted.size(); ++i) {
            LayoutTweenElement& element = _sorted[i]->row->TweenElement();
            if (auto* placeholder = element.TargetRectTransform())
                placeholder->GetGameObject().SetSiblingIndex(static_cast<int>(i));
            // A row on its way is drawn over the others until it arrives.
            if (std::find(_changingState.begin(), _changingState.end(), _sorted[i]->task) != _changingState.end())
                _sorted[i]->row->GetGameObject().SetAsLastSibling();
        }
        _changingState.clear();
    }
    void Clear() {
        _order.clear();
        _sorted.clear();
        _changingState.clear();
    }
    void Dispose() {
        _delayedSort.Kill();
        _apply.Cancel();
        Clear();
    }
    std::vector<TRow*> Rows() const {
        std::vector<TRow*> rows;
        for (const auto& info : _order) rows.push_back(info.row);
        return rows;
    }
    // Rows in the order last laid out.
    std::vector<TRow*> SortedRows() const {
        std::vector<TRow*> rows;
        for (const auto* info : _sorted) rows.push_back(info->row);
        return rows;
    }
    bool HasPendingSort() const { return _delayedSort.IsActive(); }

private:
    struct RowInfo {
        Task* task;
        TRow* row;
        Engine::Connection connection;
    };
    void Sort() {
        _sorted.clear();
        for (auto& info : _order) _sorted.push_back(&info);
        std::stable_sort(_sorted.begin(), _sorted.end(), [](const RowInfo* a, const RowInfo* b) {
            return TaskRowSortOrder::GetOrder(a->row->State()) < TaskRowSortOrder::GetOrder(b->row->State());
        });
    }
    Engine::Task<void> ApplyAsync(bool rowsAreNew, std::function<void()> onApplied, Engine::CancellationToken token) {
        Sort();
        std::vector<LayoutTweenElement*> elements;
        for (std::size_t i = 0; i < _sorted.size(); ++i) {
            LayoutTweenElement& element = _sorted[i]->row->TweenElement();
            // A row taken again from a pool keeps its placeholder; a new one gets it at its own place.
            if (auto* placeholder = element.TargetRectTransform())
                placeholder->GetGameObject().SetSiblingIndex(static_cast<int>(i));
            else _sorted[i]->row->GetGameObject().SetSiblingIndex(static_cast<int>(i));
        }
        for (auto& info : _order) elements.push_back(&info.row->TweenElement());
        auto setup = [rowsAreNew](LayoutTweenElement& element) {
            Frostmere::Game::Runtime::UI::RectTransformData data(*element.TargetRectTransform());
            // New rows wait outside the list on the left for their slide-in.
            if (rowsAreNew) data.anchoredPosition.x -= TaskRowBase::SlideOffset;
            else element.IsTweenEnabled = true;
            return data;
        };
        auto init = _tweenGroup->InitializeAsync(std::move(elements), *_content, setup, token);
        co_await init;
        if (rowsAreNew)
            for (std::size_t i = 0; i < _sorted.size(); ++i) {
                TRow& row = *_sorted[i]->row;
                LayoutTweenElement* element = &row.TweenElement();
                if (auto* placeholder = element->TargetRectTransform())
                    row.Appear(static_cast<int>(i), *placeholder, [element = Engine::Ref<LayoutTweenElement>(element)] {
                        if (auto* e = element.Get()) e->IsTweenEnabled = true;
                    });
            }
        if (onApplied) onApplied();
    }
    void OnStateChanged(Task& task) {
        _changingState.push_back(&task);
        _delayedSort.Kill();
        if (_tweens) _delayedSort = _tweens->DelayedCall(SortDelay, [this] { SortVisual(); });
        else SortVisual();
    }
    Engine::TweenManager* _tweens;
    LayoutTweenGroup* _tweenGroup;
    Engine::RectTransform* _content;
    std::vector<RowInfo> _order;
    std::vector<RowInfo*> _sorted;
    std::vector<Task*> _changingState;
    Engine::Tween _delayedSort;
    Engine::FlowSlot _apply;
};

} // namespace Frostmere::Runtime::Features::Quests::UI
