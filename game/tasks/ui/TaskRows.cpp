/*
 * Drives the daily and weekly task rows: a task is bound to a row's parts, its progress signals
 * redraw the row, and a press on the claim button starts a claim. SetParts has to come before
 * SetData, because binding reads the parts and the sprite atlas. After that each progress signal
 * goes through OnProgress to the row's own redraw, which reads the state again and reports through
 * _stateChanged, the signal the coordinator sorts by. The daily row runs its claim function
 * directly, while the weekly row hands out a closure that may run later. Rows can be reused, so
 * each binding first undoes the last.
 */
#include "game/tasks/ui/TaskRows.h"
#include "engine/ui/Canvas.h"
#include "engine/tween/TweenManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/utility/MetricSystemUtility.h"
#include "game/tasks/WeeklyTasksService.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UiTweens.h"
#include "game/ui/WidgetAnimations.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace Frostmere::Runtime::Features::Quests::UI {

namespace {

void Show(Engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// The sprite of a task's reward: the currency's own icon, a chest for a chest.
std::string RewardSprite(const TaskRewardDefinition& reward) {
    // A currency reward whose currency is not found, or has no icon name, falls back to the coin.
    if (reward.PaysCurrency())
        return reward.GetCurrency() && !reward.GetCurrency()->Icon().empty() ? reward.GetCurrency()->Icon() : "coin";
    return "chest";
}

} // namespace

void TaskRowBase::SetParts(const TaskRowParts& parts, const Engine::SpriteAtlas* sprites) {
    _parts = parts;
    _sprites = sprites;
    // The click connection belongs to the row, not to the task: Unbind leaves it in place, so a
    // pooled row needs no new SetParts.
    if (_parts.claimButton) _click = _parts.claimButton->_onClick.AddListener([this] { OnClaimPressed(); });
}

void TaskRowBase::OnDestroy() {
    _appearTween.Kill();
    // The units listener captures this row, so it must be removed before the row goes.
    Unbind();
    _click.Release();
}

Engine::RectTransform* TaskRowBase::RewardIconRect() const {
    return _parts.rewardIcon ? _parts.rewardIcon->GetRectTransform() : nullptr;
}

void TaskRowBase::Bind(Task& task) {
    // Without this a reused row would keep redrawing on the signals of its former task.
    Unbind();
    _task = &task;
    // All three signals share one handler. It reads the state afresh, so it does not matter which
    // of them arrives first or whether one change raises two.
    _taskConnections.push_back(task.progress.OnUpdated.Add([this] { OnProgress(); }));
    _taskConnections.push_back(task.progress.OnCompleted.Add([this] { OnProgress(); }));
    _taskConnections.push_back(task.progress.OnCollected.Add([this] { OnProgress(); }));
    if (_parts.icon && _sprites) {
        const auto* sprite = _sprites->Find(task.definition.icon);
        // An icon name the atlas does not know shows the star.
        _parts.icon->SetSprite(sprite ? sprite : _sprites->Find("star"));
    }
    SetDescription(task.definition.DescriptionFormatted());
    if (_parts.progress) {
        _parts.progress->SetValue(0);
        _parts.progress->SetMaxValue(static_cast<float>(task.definition.satisfyValue));
    }
}

// Leaves _task set; Release clears it as well. A zero _unitsListener means that nothing is
// waiting.
void TaskRowBase::Unbind() {
    _taskConnections.clear();
    if (_unitsListener) Utility::MetricSystemUtility::RemoveOnInitialized(_unitsListener);
    _unitsListener = 0;
}

// Speeds read in the player's units; before the country is known the text is set again once it is.
void TaskRowBase::SetDescription(const std::string& text) {
    if (_parts.description) _parts.description->SetText(LocalizeUnits(text, Utility::MetricSystemUtility::IsImperial()));
    // One listener at most waits per row, and it holds its own copy of the text. A new text
    // therefore needs an Unbind first, as Bind does, or the waiting listener would bring the older
    // one back.
    if (Utility::MetricSystemUtility::IsInitialized() || _unitsListener) return;
    _unitsListener = Utility::MetricSystemUtility::AddOnInitialized([this, text] {
        Utility::MetricSystemUtility::RemoveOnInitialized(_unitsListener);
        _unitsListener = 0;
        if (_parts.description) _parts.description->SetText(LocalizeUnits(text, Utility::MetricSystemUtility::IsImperial()));
    });
}

void TaskRowBase::ShowReward(const std::string& sprite, const std::string& text) {
    _rewardSprite = sprite;
    _rewardText = text;
    // Kept in a field so that the shown scale can be read even on a row without an icon part.
    _rewardScale = RewardIconScale(text, _rewardIconScale, _rewardIconScaleMin, _rewardIconScaleMax);
    if (_parts.rewardLabel) {
        _parts.rewardLabel->SetText(text);
        // An empty text hides the label, as for the star and the reserve chest.
        _parts.rewardLabel->GetGameObject().SetActive(!text.empty());
    }
    if (_parts.rewardIcon) {
        if (_sprites) _parts.rewardIcon->SetSprite(_sprites->Find(sprite));
        _parts.rewardIcon->GetGameObject().GetTransform().SetLocalScale({_rewardScale, _rewardScale, 1});
    }
}

// Needs a bound task. A task without a reward shows the star and no amount.
void TaskRowBase::ShowTaskReward() {
    const auto& reward = _task->definition.rewardDefinition;
    if (!reward) {
        ShowReward("star", {});
        return;
    }
    ShowReward(RewardSprite(*reward), reward->GetAmountText());
}

// All three views follow the same state, so at most one of them is on.
void TaskRowBase::ShowLook(TaskState state) {
    Show(_parts.normalView, state == TaskState::Uncompleted);
    Show(_parts.completedView, state == TaskState::Completed);
    Show(_parts.collectedView, state == TaskState::Collected);
}

LayoutTweenElement& TaskRowBase::TweenElement() {
    // Looked up once and kept. Callers get a reference, so a row without the element throws here.
    if (!_tweenElement) _tweenElement = GetGameObject().GetComponent<LayoutTweenElement>();
    if (!_tweenElement) throw std::logic_error("a task row needs its layout tween element");
    return *_tweenElement;
}

void TaskRowBase::Appear(int index, Engine::RectTransform& target, std::function<void()> onComplete) {
    auto* rect = GetGameObject().GetComponent<Engine::RectTransform>();
    if (!rect) return;
    const Engine::Vector2 to = target.AnchoredPosition();
    // With the target at x 40 the row starts at -960 and slides right to 40.
    rect->SetAnchoredPosition({to.x - SlideOffset, to.y});
    _appearTween.Kill();
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    // Without a tween manager the row jumps to its place and still reports completion, because the
    // coordinator enables the row's layout tween in that callback.
    if (!tweens) {
        rect->SetAnchoredPosition(to);
        if (onComplete) onComplete();
        return;
    }
    // The delay grows by 0.1 s per row: row 0 starts at 0.1 s, row 3 at 0.4 s. With the default
    // duration of 0.1 s each row sets off as the one before it lands.
    _appearTween = Frostmere::UI::Tweens::Anchored(*tweens, *rect, to, _appearDuration)
                       .SetEase(_appearEase, _appearOvershootStrength)
                       .SetDelay(static_cast<float>(index) * 0.1f + 0.1f)
                       .SetTarget(Engine::Ref<Engine::Object>(&GetGameObject()));
    if (onComplete) _appearTween.OnComplete(std::move(onComplete));
}

void TaskUI::SetData(Task& task, Claim claim, bool isTicketsFeatureActive) {
    Bind(task);
    _claim = std::move(claim);
    _useReserveReward = false;
    // Makes the first redraw report its look, yet play no shine for a task that was already
    // completed when bound.
    _shownLookKnown = false;
    const auto& reward = task.definition.rewardDefinition;
    const Currency* currency = reward ? reward->GetCurrency() : nullptr;
    // The same flag picks the shown reward here and is passed to the claim, so that what is shown
    // and what is granted agree.
    if (currency && currency->ID() == Currencies::TicketsId && !isTicketsFeatureActive) _useReserveReward = true;
    if (_useReserveReward) ShowReward(_reserveReward, {});
    else ShowTaskReward();
    UpdateProgress();
}

void TaskUI::SetAlpha(float alpha, float duration, float delay) {
    _alphaSequence.Kill();
    Engine::CanvasGroup* group = _parts.group;
    if (!group) return;
    // Taps switch at once, not at the end of the fade: a row fading out stops taking them from the
    // start.
    group->SetInteractable(alpha > 0);
    group->SetBlocksRaycasts(alpha > 0);
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    if (!tweens || (delay <= 0 && duration <= 0)) {
        group->SetAlpha(alpha);
        return;
    }
    _alphaSequence = tweens->MakeSequence();
    // A delay of 0.5 with no duration waits half a second and then sets the alpha in one step
    // through the callback.
    if (delay > 0) _alphaSequence.AppendInterval(delay);
    if (duration > 0) _alphaSequence.Append(Frostmere::UI::Tweens::Alpha(*tweens, *group, alpha, duration));
    else _alphaSequence.AppendCallback([group, alpha] { group->SetAlpha(alpha); });
    _alphaSequence.SetTarget(Engine::Ref<Engine::Object>(&GetGameObject()));
}

void TaskUI::OnEnable() {
    // The component can be enabled before SetData has given it a task.
    if (_task) UpdateProgress();
}

void TaskUI::OnDisable() {}

void TaskUI::UpdateProgress() {
    if (!_task) return;
    // Rounded down, so 2.7 of 3 shows as 2 and the bar is not full too early.
    if (_parts.progress) _parts.progress->SetValue(std::floor(_task->progress.Value()));
    const TaskState state = _task->progress.State();
    const bool changed = !_shownLookKnown || state != _shownLook;
    ShowLook(state);
    // Shines only when the row itself sees the task become completed, not on later redraws in that
    // state.
    if (state == TaskState::Completed && changed && _shownLookKnown && _parts.shine) _parts.shine->Play();
    // Stored before the signal goes out, so a listener that causes another redraw does not see the
    // same change twice.
    _shownLookKnown = true;
    _shownLook = state;
    // A claimed row reports on every call; the others when their look changes.
    if (changed || state == TaskState::Collected) _stateChanged(state);
}

void TaskUI::onClickReward() {
    // Whether the task may be claimed is left to the claim function; a refusal leaves the row as
    // it is.
    if (!_task || !_claim) return;
    if (_claim(*_task, _useReserveReward, RewardIconRect())) UpdateProgress();
}

void WeeklyTaskUI::SetData(Task& task, int dayIndex, LiveOps::WeeklyTasks::WeeklyTasksService& service,
                           std::function<int()> getCurrentDayIndex, ClaimRequest onClaimRequested) {
    Bind(task);
    _dayIndex = dayIndex;
    _service = &service;
    _getCurrentDayIndex = std::move(getCurrentDayIndex);
    _onClaimRequested = std::move(onClaimRequested);
    // Forgetting the last state makes the Refresh below report even if the new task is in the same
    // state as the old one.
    _lastState.reset();
    if (_parts.progress) _parts.progress->SetValue(task.progress.Value());
    // The row shows what its claim pays: the weekly claim grants the task's own reward.
    ShowTaskReward();
    Refresh();
}

// Day indices count from zero: a row of day 2 is locked while the current day is 1, and its label
// then reads day 3. Without a day function the row is unlocked.
bool WeeklyTaskUI::IsLocked() const { return _getCurrentDayIndex && _getCurrentDayIndex() < _dayIndex; }

float WeeklyTaskUI::ContentAlpha() const { return _parts.group ? _parts.group->Alpha() : 1.0f; }

void WeeklyTaskUI::Refresh() {
    if (!_task) return;
    if (_parts.progress) _parts.progress->SetValue(_task->progress.Value());
    const TaskState state = _task->progress.State();
    ShowLook(state);
    const bool locked = IsLocked();
    Show(_parts.claimLockOverlay, state == TaskState::Completed && locked);
    if (_parts.claimButton) _parts.claimButton->SetInteractable(state == TaskState::Completed && !locked);
    _claimLabelText = locked ? fmt::format("CLAIM ON DAY {}!", _dayIndex + 1) : std::string("CLAIM REWARD!");
    if (_parts.claimLabel) _parts.claimLabel->SetText(_claimLabelText);
    if (_parts.group) _parts.group->SetAlpha(locked ? _lockedDayContentAlpha : 1.0f);
    // The visuals above are redone on each call, since the lock can open with a new day while the
    // state stays the same; listeners hear only of state changes.
    if (_lastState && *_lastState == state) return;
    _lastState = state;
    _stateChanged(state);
}

void WeeklyTaskUI::OnEnable() {
    if (_task) Refresh();
}

void WeeklyTaskUI::RequestClaim() {
    if (!_onClaimRequested) return;
    // Taken before the request goes out, because the claim may run after the row has moved.
    Engine::RectTransform* source = FlightSourceSnapshot();
    _onClaimRequested(
        [this, alive = Engine::Ref<Engine::Component>(this), from = Engine::Ref<Engine::RectTransform>(source)] {
            // A destroyed row claims nothing and gives 0. If only the snapshot has gone, the claim
            // still runs, with a null emit rect.
            return alive.Get() ? TryClaimAndGetPointsDelta(from.Get()) : 0;
        },
        source);
}

// A stand-in for the reward icon that stays where the icon was when the claim was pressed, also
// when the row is re-sorted or pooled while the icons fly; it goes after five seconds.
Engine::RectTransform* WeeklyTaskUI::FlightSourceSnapshot() {
    Engine::RectTransform* icon = RewardIconRect();
    if (!icon) return nullptr;
    Engine::GameObject* holder = &GetGameObject();
    while (holder->Parent()) holder = holder->Parent();
    // The nearest root canvas above the row wins; the topmost ancestor found before serves only
    // when there is none.
    for (Engine::GameObject* o = &GetGameObject(); o; o = o->Parent())
        if (auto* canvas = o->GetComponent<Engine::Canvas>(); canvas && canvas->IsRootCanvas()) {
            holder = o;
            break;
        }
    // Made under the icon at zero offset to take its position, then moved to the holder so that it
    // no longer follows the row.
    auto& snapshot = icon->GetGameObject().CreateChild("ClaimFlightSourceSnapshot");
    auto& rect = snapshot.AddComponent<Engine::RectTransform>();
    rect.SetSizeDelta(icon->Size());
    snapshot.GetTransform().SetLocalPosition({0, 0, 0});
    snapshot.SetParent(holder, true);
    Engine::Ref<Engine::GameObject> ref(&snapshot);
    if (auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>())
        tweens->DelayedCall(
            5.0f,
            [ref] {
                // The snapshot may have gone before the timer ends, for example along with its
                // canvas.
                if (auto* o = ref.Get()) Engine::Destroy(*o);
            },
            Engine::TweenClock::Real);
    else Engine::Destroy(snapshot);
    return &rect;
}

void WeeklyTaskUI::TryClaim() {
    if (_task && _task->progress.State() == TaskState::Completed) RequestClaim();
}

std::int32_t WeeklyTaskUI::TryClaimAndGetPointsDelta(const Engine::RectTransform* emitRect) {
    // The lock is tested again here because the claim can run later than the press, and ClaimTask
    // is given no day.
    if (!_task || !_service || IsLocked()) return 0;
    const std::int32_t before = _service->WeeklyPoints();
    if (!_service->ClaimTask(_task, emitRect)) return 0;
    // Points going from 120 to 145 give 25. A result of 0 can mean a refused claim or one that
    // earned no points.
    return _service->WeeklyPoints() - before;
}

} // namespace Frostmere::Runtime::Features::Quests::UI
