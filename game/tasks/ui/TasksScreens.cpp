/*
 * Drives the tasks popups: a daily tab with a chest for each finished round, a weekly board with
 * day tabs and a milestone track, and a screen that settles a past week. The screens hold no task
 * state of their own; they bind rows to the tasks of a manager or service and bind again when it
 * signals new ones. A weekly claim goes from its row to the track, where the points fly, land in
 * shares and settle before crossed milestones are claimed one reward screen at a time. While that
 * runs, refreshes, tab switches and closing are held back. Construct has to come before a tab is
 * enabled, because OnEnable does nothing without its manager or controller.
 */
#include "game/tasks/ui/TasksScreens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/tasks/TasksManager.h"
#include "game/tasks/ui/TasksManagerUI.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UiTweens.h"
#include "game/ui/layout/LayoutTween.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Frostmere::Runtime::Features::Quests::UI {

namespace {

// A null object is skipped, so the screens can pass optional parts of their layout without
// checking them first.
void SetShown(Engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

Engine::TweenManager* TweensOf(const Engine::Component& c) { return Frostmere::UI::Tweens::Of(c); }

} // namespace

// The level index counts from zero and the activation level from one, hence the added 1: with an
// activation level of 10, index 8 gives 9 and stays off, index 9 gives 10 and turns tickets on. A
// missing config or tracker counts as off.
bool TicketsActive(const TicketsFeatureConfig* tickets, const ILevelsProgressionTracker* levels) {
    return tickets && levels && tickets->IsTicketsFeatureEnabled() &&
           levels->OverallLevelIndex() + 1 >= tickets->TicketsFeatureActivationLevel();
}

// ---- round reward -------------------------------------------------------------------------

void TaskManagerRoundRewardsUI::Setup(TasksManager& manager, Engine::RectTransform* chestTransform,
                                      std::function<void(Currency&, int, Engine::RectTransform&)> emitCurrency) {
    _manager = &manager;
    _emitCurrency = std::move(emitCurrency);
    auto* notifier = chestTransform
                         ? chestTransform->GetGameObject().GetComponent<Game::Runtime::UI::RectTransformChangeNotifier>()
                         : nullptr;
    // Both copiers get their target before the forced update at the end of this method, so that
    // the update finds them already following the placeholder. Without a placeholder the notifier
    // is null and they are given no target.
    for (auto* copier : {_parts.chestCopier, _parts.startPointCopier}) {
        if (!copier) continue;
        copier->SetTargetField(notifier);
        if (copier->IsActiveAndEnabled()) copier->SetTarget(notifier);
    }
    // The chest and the start point snap onto the placeholder now, against a fresh layout (the
    // panel may just have been shown).
    if (auto* own = Engine::RectTransform::Of(GetGameObject())) Game::Runtime::UI::ForceLayoutRebuild(*own);
    if (notifier) notifier->ForceUpdate(true);
}

Engine::Vector3 TaskManagerRoundRewardsUI::GetCatmullRomPoint(float t) const { return CatmullRomPoint(_pathPoints, t); }

// Returns false, and never calls onComplete, when a sequence is already running or the round has
// no reward left to receive. On true, onComplete runs once through Finish. In the branch without
// animation that happens before this method returns, so a caller must be ready for an immediate
// callback.
bool TaskManagerRoundRewardsUI::PlayRewardReceivingSequence(std::function<void()> onComplete) {
    if (_playing || !_manager || _manager->IsRoundRewardReceivingOngoing() || _manager->IsRoundRewardCollected() ||
        !_manager->HasRoundReward())
        return false;
    _playing = true;
    _onComplete = std::move(onComplete);
    SetShown(_parts.particles, true);
    const TasksRound* round = _manager->CurrentRound();
    if (_parts.rewardAmount && round) _parts.rewardAmount->SetText(std::to_string(round->rewardAmount));
    auto* tweens = TweensOf(*this);
    auto* chestRect = _parts.chest ? Engine::RectTransform::Of(*_parts.chest) : nullptr;
    // The round is looked up when the grant runs and before ReceiveRoundReward is called, so the
    // currency sent flying is that of the round being received. Nothing is emitted when the
    // manager refuses the grant.
    auto grant = [this] {
        const TasksRound* current = _manager->CurrentRound();
        if (_manager->ReceiveRoundReward() && current && current->rewardCurrency && _emitCurrency && _parts.reward)
            _emitCurrency(*current->rewardCurrency, current->rewardAmount, *_parts.reward);
    };
    // A Catmull-Rom curve takes four control points for one segment, so a shorter path gives the
    // chest nothing to fly along.
    if (!tweens || _parts.path.size() < 4 || !chestRect) {
        // Nothing to animate with: the reward is granted all the same.
        grant();
        Finish();
        return true;
    }
    Engine::GameObject* chest = _parts.chest;
    const Engine::Ref<Engine::Object> target(chest);
    _sequence = tweens->MakeSequence();
    if (_parts.fade) _sequence.Append(Frostmere::UI::Tweens::Alpha(*tweens, *_parts.fade, 0.0f, _fadeDuration));
    // The chest leaves its placeholder; the layout keeps it wherever the flight puts it.
    _sequence.AppendCallback([this] {
        // The copier has to be off before the flight, or it would go on pulling the chest to the
        // placeholder while the tween moves it. The path is sampled here and not when the sequence
        // is built, so it uses where the points stand after the fade.
        if (_parts.chestCopier) _parts.chestCopier->SetEnabled(false);
        _pathPoints.clear();
        for (auto* point : _parts.path)
            if (point) _pathPoints.push_back(point->GetTransform().Position());
        _flying = true;
    });
    // This is the length of the sequence so far, which depends on whether there was a fade. Timing
    // the sound from it keeps the sound 0.1 seconds behind the start of the flight in both cases.
    const float flightStart = _sequence.Duration();
    _sequence.InsertCallback(flightStart + 0.1f, [this] { AudioExtension::Play(_wooshSound); });
    // One value running from 0 to 1 drives both position and scale. The linear ease keeps it the
    // plain fraction of the flight time, so the shape of the movement comes from the path and
    // _scaleCurve alone.
    _sequence.Append(tweens
                         ->To<float>([] { return 0.0f; },
                                     [this, chestRect](const float& t) {
                                         Game::Runtime::UI::SetWorldPosition(*chestRect, GetCatmullRomPoint(t));
                                         const float scale = _scaleCurve ? _scaleCurve(t) : 1.0f;
                                         chestRect->GetTransform().SetLocalScale({scale, scale, scale});
                                     },
                                     1.0f, _flightDuration)
                         .SetEase(Engine::Ease::Linear)
                         .SetTarget(target));
    // The end of the flight is set outright, since _scaleCurve need not return 1 at its end and
    // the punch that follows should start from the normal scale.
    _sequence.AppendCallback([this, chestRect] {
        Game::Runtime::UI::SetWorldPosition(*chestRect, GetCatmullRomPoint(1));
        chestRect->GetTransform().SetLocalScale({1, 1, 1});
        _flying = false;
    });
    // Taken before the punch is appended, so the pop sound lands 0.825 seconds after the chest
    // begins to open. The grant is appended after the punch and so waits for the chest animation
    // to end.
    const float opening = _sequence.Duration();
    _sequence.Append(Frostmere::UI::Tweens::PunchScale(*tweens, *chest, {0.3f, 0.3f, 0.3f}, _chestAnimationDuration));
    _sequence.InsertCallback(opening + 0.825f, [this] { AudioExtension::Play(_popSound); });
    _sequence.AppendCallback(grant);
    _sequence.AppendInterval(2.0f);
    // Back onto the placeholder.
    _sequence.AppendCallback([this] {
        // The copier is switched on again before the fade back in, so the chest is back under the
        // layout's control when the rest of the panel reappears.
        if (_parts.chestCopier) _parts.chestCopier->SetEnabled(true);
    });
    if (_parts.fade) _sequence.Append(Frostmere::UI::Tweens::Alpha(*tweens, *_parts.fade, 1.0f, _fadeDuration));
    // However the sequence ends, the round is let go, so the next round can start.
    _sequence.OnKill([this, alive = Engine::Ref<Engine::Component>(this)] {
        // The kill may arrive after this component has gone, so the captured pointer is used only
        // while the reference still resolves.
        if (alive.Get()) Finish();
    });
    _sequence.SetTarget(Engine::Ref<Engine::Object>(&GetGameObject()));
    return true;
}

// Reached from the sequence's kill, from the branch without animation and from OnDestroy. The
// _playing check lets the first of them through and turns the others into no-ops, so the manager
// is told once per run. The callback comes last, when the flags are already reset and it may look
// at or restart this panel.
void TaskManagerRoundRewardsUI::Finish() {
    if (!_playing) return;
    _playing = false;
    _flying = false;
    SetShown(_parts.particles, false);
    if (_parts.fade) _parts.fade->SetAlpha(1);
    // The copier is fetched through its own reference and checked, because this can run during
    // teardown, when the object may already be gone.
    if (auto* copier = _chestCopier.Get()) copier->SetEnabled(true);
    if (_manager) _manager->FinishRoundRewardSequence();
    if (auto done = std::move(_onComplete)) done();
}

// Killing the sequence may already have led to Finish through its kill callback. The direct call
// covers the case where that callback no longer finds the component alive, so the manager is not
// left with a round marked as ongoing.
void TaskManagerRoundRewardsUI::OnDestroy() {
    _sequence.Kill();
    Finish();
}

// ---- daily tab ----------------------------------------------------------------------------

void DailyTasksScreen::SetParts(const Parts& parts, RowFactory rows) {
    _parts = parts;
    _rows = std::move(rows);
}

void DailyTasksScreen::Construct(TasksManager& manager, const TicketsFeatureConfig* tickets,
                                 const ILevelsProgressionTracker& levels, TaskUI::Claim claim,
                                 std::function<void(Currency&, int, Engine::RectTransform&)> emitCurrency) {
    _manager = &manager;
    _tickets = tickets;
    _levels = &levels;
    _claim = std::move(claim);
    _emitCurrency = std::move(emitCurrency);
    // A new round frees the old tasks, also while this tab is away: its rows let go of them.
    _lifetime = manager.OnTasksSetup.Add([this] {
        // While the tab is active, the handler added in OnEnable repopulates it, which releases
        // the old rows as well. This one is needed only when that handler is disconnected.
        if (GetGameObject().ActiveInHierarchy()) return;
        for (auto* row : _pool) row->Release();
    });
    SetShown(_parts.roundRewardsDefault ? &_parts.roundRewardsDefault->GetGameObject() : nullptr, false);
    SetShown(_parts.roundRewardsAmplified ? &_parts.roundRewardsAmplified->GetGameObject() : nullptr, false);
}

void DailyTasksScreen::Show() { GetGameObject().SetActive(true); }

void DailyTasksScreen::Hide() {
    // Set before the object is deactivated, so a task collected during the hiding does not start
    // the chest sequence on a tab that is going away. OnEnable clears it.
    _isHiding = true;
    GetGameObject().SetActive(false);
}

void DailyTasksScreen::OnEnable() {
    if (!_manager) return;
    _isHiding = false;
    // Dropping the old connections first keeps a repeated enable from handling each notice twice.
    _connections.clear();
    _connections.push_back(_manager->OnTaskCollected.Add([this](Task&) { OnTaskCollected(); }));
    _connections.push_back(_manager->OnTasksSetup.Add([this] { OnTasksSetup(); }));
    Populate();
    CreateRoundProgressPanel();
    UpdateRoundProgress();
    SetShown(_parts.nextRoundTooltipPanel, _manager->HasNextRound());
    if (_parts.scroll) _parts.scroll->SetNormalizedPosition(1, 1);
    _counting = true;
    _sinceTimerRefresh = 0;
    RefreshTimer();
}

void DailyTasksScreen::OnDisable() {
    _connections.clear();
    _counting = false;
}

void DailyTasksScreen::OnDestroy() {
    _connections.clear();
    _lifetime.Release();
    if (_coordinator) _coordinator->Dispose();
}

void DailyTasksScreen::Update() {
    if (!_counting) return;
    _sinceTimerRefresh += GetRuntime().GetTime().DeltaTime();
    if (_sinceTimerRefresh < 1) return;
    // The remainder beyond one second is thrown away, so the ticks drift slightly. The text does
    // not, because RefreshTimer works out the time left from the clock instead of counting down.
    _sinceTimerRefresh = 0;
    RefreshTimer();
}

// Hands out pooled rows in order: the first _taken entries are in use, and a new row is made only
// when the pool runs out. With 3 pooled rows and 5 tasks, three are reused and two are created.
// Moving each row to the last place makes the order on screen follow the order of the calls.
// Populate checks the factory and the holder beforehand.
TaskUI& DailyTasksScreen::TakeRow() {
    if (_taken == _pool.size()) _pool.push_back(&_rows(*_parts.holder));
    TaskUI& row = *_pool[_taken++];
    row.GetGameObject().SetActive(true);
    row.GetGameObject().SetAsLastSibling();
    return row;
}

// Each pooled row lets go of its task before the early return, so that an empty task list leaves
// no row pointing at a task of the previous round. It can be called repeatedly; the coordinator is
// made once and only cleared afterwards.
void DailyTasksScreen::Populate() {
    if (!_coordinator) _coordinator = MakeCoordinator<TaskUI>(*this, _parts);
    for (auto* row : _pool) {
        row->Release();
        row->GetGameObject().SetActive(false);
    }
    _taken = 0;
    _coordinator->Clear();
    if (!_rows || !_parts.holder || _manager->CurrentTasks().empty()) return;
    const bool tickets = TicketsActive(_tickets, _levels);
    const bool tasksAreNew = _manager->AreTasksNew();
    // The sort works on a local list, so the order the manager keeps is not changed by how the
    // rows are displayed.
    std::vector<Task*> tasks = _manager->CurrentTasks();
    TaskRowSortOrder::Sort(tasks);
    for (Task* task : tasks) {
        TaskUI& row = TakeRow();
        row.SetData(*task, _claim, tickets);
        _coordinator->Track(*task, row);
    }
    // The round counts as seen once its rows are laid out.
    _coordinator->Apply(true, [this, tasksAreNew] {
        if (tasksAreNew) _manager->ReviewTasks();
    });
}

void DailyTasksScreen::UpdateRoundProgress() {
    // The completed panel appears only when no further round follows. A collected reward with
    // another round to come still shows the progress panel, and a round without a reward shows
    // neither.
    const bool roundDone = _manager->HasRoundReward() && _manager->IsRoundRewardCollected() && !_manager->HasNextRound();
    const bool showProgress = _manager->HasRoundReward() && !roundDone;
    SetShown(_parts.roundRewardPanel, showProgress);
    SetShown(_parts.roundCompletedPanel, roundDone);
    if (showProgress && _parts.roundProgress) {
        _parts.roundProgress->SetMaxValue(static_cast<float>(_manager->CurrentTasks().size()));
        _parts.roundProgress->SetValue(static_cast<float>(_manager->CollectedTasksCount()));
    }
}

void DailyTasksScreen::RefreshTimer() {
    if (!_manager) return;
    // The real time left: whole hours, however many, and minutes.
    const TimeSpan left = _manager->CurrentCycleEndDate() - TaskProgress::LocalNow();
    if (_parts.timer) _parts.timer->SetText(DailyCountdownText(left));
    // The wording changes only when the player has nothing left to do in this cycle. With a next
    // round still waiting, the countdown goes on telling when the cycle ends, even if all current
    // rewards are collected.
    if (_parts.timerPrefix)
        _parts.timerPrefix->SetText(_manager->AreTasksRewardsCollected() && !_manager->HasNextRound() ? "New Tasks in:"
                                                                                                      : "Ends in:");
}

// Does nothing once a panel is bound, so it can be called from each refresh path. The first round
// of the day (index 0) uses the default panel and index 1 or higher the amplified one. A missing
// panel leaves the pointer null, and PlayRoundReward then does nothing.
void DailyTasksScreen::CreateRoundProgressPanel() {
    if (_roundRewardsUI || !_manager->HasRoundReward() || _manager->IsRoundRewardCollected()) return;
    _roundRewardsUI = _manager->DayRoundIndex() <= 0 ? _parts.roundRewardsDefault : _parts.roundRewardsAmplified;
    if (!_roundRewardsUI) return;
    _roundRewardsUI->GetGameObject().SetActive(true);
    _roundRewardsUI->GetGameObject().SetAsLastSibling();
    _roundRewardsUI->Setup(*_manager, _parts.chestTransformPlaceholder, _emitCurrency);
}

// The panel is only hidden, as it belongs to the layout. Clearing the pointer is what allows
// CreateRoundProgressPanel to choose again for the next round. Listeners are notified last, so the
// badges they refresh reflect the finished reward.
void DailyTasksScreen::DestroyRoundProgressPanel() {
    UpdateRoundProgress();
    if (_roundRewardsUI) _roundRewardsUI->GetGameObject().SetActive(false);
    _roundRewardsUI = nullptr;
    OnCollectStateChanged();
}

bool DailyTasksScreen::IsRoundRewardDue() const {
    return _manager && _manager->HasRoundReward() && _manager->AreTasksRewardsCollected() && !_manager->IsRoundRewardCollected();
}

void DailyTasksScreen::PlayRoundReward() {
    if (!_roundRewardsUI || _roundRewardsUI->IsPlaying()) return;
    _roundRewardsUI->PlayRewardReceivingSequence([this, alive = Engine::Ref<Engine::Component>(this)] {
        if (alive.Get()) DestroyRoundProgressPanel();
    });
}

// Catches a round reward that came due while the chest could not play, for instance because
// OnTaskCollected ran while the tab was hiding. The panel is created first, since PlayRoundReward
// needs one to play on.
void DailyTasksScreen::CheckPendingRoundReward() {
    if (!_manager) return;
    CreateRoundProgressPanel();
    if (IsRoundRewardDue()) PlayRoundReward();
}

// The progress and the notice come before the chest starts, so the bar already counts the task
// just collected when the sequence begins.
void DailyTasksScreen::OnTaskCollected() {
    UpdateRoundProgress();
    RefreshTimer();
    OnCollectStateChanged();
    if (IsRoundRewardDue() && !_isHiding) PlayRoundReward();
}

void DailyTasksScreen::OnTasksSetup() {
    Populate();
    CreateRoundProgressPanel();
    UpdateRoundProgress();
    SetShown(_parts.nextRoundTooltipPanel, _manager->HasNextRound());
    RefreshTimer();
    OnCollectStateChanged();
}

bool DailyTasksScreen::HasCollectibleRewards() const {
    // An empty list answers false at once, so the question whether all rewards are collected is
    // not put to a round that has no tasks.
    if (!_manager || _manager->CurrentTasks().empty()) return false;
    if (_manager->CompletedTasksCount() > 0) return true;
    return IsRoundRewardDue();
}

// ---- milestone tiers ----------------------------------------------------------------------

void WeeklyMilestoneTierWidget::SetParts(const Parts& parts) {
    _parts = parts;
    if (_parts.tap) _click = _parts.tap->OnClick.AddListener([this] { OnTap(); });
}

void WeeklyMilestoneTierWidget::OnDestroy() {
    _bounce.Kill();
    _click.Release();
}

// Binds the tier and sets its threshold text, but leaves its look as it was until the next
// Refresh; the track calls that after setting up all its tiers. It also ends the hold that a
// running claim puts on Refresh.
void WeeklyMilestoneTierWidget::Setup(int tierIndex, const WeeklyMilestoneReward& milestone, WeeklyTasksService& service,
                                      bool autoClaim, std::function<void(int)> claim,
                                      std::function<void(const Rewards::LiveOpsReward&, Engine::RectTransform*)> preview) {
    _tierIndex = tierIndex;
    _milestone = milestone;
    _service = &service;
    _autoClaim = autoClaim;
    _claim = std::move(claim);
    _preview = std::move(preview);
    _isPlayingCompleteSequence = false;
    if (_parts.threshold) _parts.threshold->SetText(std::to_string(milestone.Threshold));
}

WeeklyMilestoneTierWidget::Look WeeklyMilestoneTierWidget::ShownLook() const {
    // Claimed is tested first because the claimable flag can still be set while a claimed look is
    // already shown.
    if (_claimedShown) return Look::Claimed;
    return _isClaimable ? Look::Claimable : Look::Upcoming;
}

// Tiers up to and including the service's current index count as reached: with index 2, tiers 0 to
// 2 are reached and tier 3 is upcoming. During a claim the track decides the look, so this leaves
// the tier alone until SetPlayingClaim(false).
void WeeklyMilestoneTierWidget::Refresh() {
    if (_isPlayingCompleteSequence || !_service) return;
    const int reached = _service->CurrentTierIndex();
    const bool claimed = _service->IsMilestoneClaimed(_tierIndex);
    if (reached < _tierIndex || claimed) {
        StopCompleteBounceLoop();
        SetClaimedVisual(claimed);
        return;
    }
    if (_autoClaim && _claim) _claim(_tierIndex);
    else StartCompleteBounceLoop();
    SetClaimedVisual(false);
}

void WeeklyMilestoneTierWidget::SetClaimedVisual(bool isClaimed) {
    _claimedShown = isClaimed;
    SetShown(_parts.normalView, !isClaimed);
    SetShown(_parts.completeView, isClaimed);
    if (_parts.chestIcon && _parts.chestClaimedIcon) {
        SetShown(_parts.chestClaimedIcon, isClaimed);
        SetShown(_parts.chestIcon, !isClaimed);
    }
}

// Marks the tier claimable even when no bounce can be made, so the tap works without a chest icon
// or tweens. Calling it during a bounce sets the flag and the dot again but does not restart the
// loop.
void WeeklyMilestoneTierWidget::StartCompleteBounceLoop() {
    _isClaimable = true;
    if (_parts.dot) _parts.dot->SetColor({0, 1, 0, 1});
    auto* tweens = TweensOf(*this);
    if (!_parts.chestIcon || _bounce.IsActive() || !tweens) return;
    Engine::GameObject* chest = _parts.chestIcon;
    // The wobble is added to the angle the chest has now, so an icon that stands tilted swings
    // around that tilt.
    const float rest = Frostmere::UI::Tweens::AngleZ(*chest);
    _bounce = tweens->MakeSequence();
    _bounce.Append(tweens
                       ->To<float>([] { return 0.0f; },
                                   [this, chest, rest](const float& t) {
                                       // A sine with _completeBounceWobbleCount full swings,
                                       // fading out by the factor 1 - t. With 2 swings and an
                                       // angle of 10, t = 0.125 gives sin(π/2) = 1 times 0.875, so
                                       // 8.75 degrees. At t = 1 the factor is 0 and the chest is
                                       // back at its resting angle before the pause.
                                       const float angle = _completeBounceWobbleAngle *
                                                           std::sin(static_cast<float>(_completeBounceWobbleCount) * t * 2 *
                                                                    std::numbers::pi_v<float>) *
                                                           (1 - t);
                                       Frostmere::UI::Tweens::SetAngleZ(*chest, rest + angle);
                                   },
                                   1.0f, _completeBounceDuration)
                       .SetEase(Engine::Ease::Linear));
    _bounce.Join(Frostmere::UI::Tweens::PunchScale(*tweens, *chest, {0.3f, 0.3f, 0.3f}, _completeBounceDuration));
    _bounce.AppendInterval(_completeBounceInterval);
    // The loop has no end of its own and runs in real time, so it goes on while game time is
    // slowed or stopped. StopCompleteBounceLoop and OnDestroy are what end it here.
    _bounce.SetLoops(-1).SetClock(Engine::TweenClock::Real).SetTarget(Engine::Ref<Engine::Object>(chest));
}

// The flag and the dot are reset even if nothing bounces. A killed bounce leaves the chest
// wherever it was in the wobble or punch, which is why its angle and scale are put back by hand;
// without an active bounce the chest is not touched.
void WeeklyMilestoneTierWidget::StopCompleteBounceLoop() {
    _isClaimable = false;
    if (_parts.dot) _parts.dot->SetColor({0.5f, 0.5f, 0.5f, 1});
    if (!_bounce.IsActive()) return;
    _bounce.Kill();
    if (_parts.chestIcon) {
        Frostmere::UI::Tweens::SetAngleZ(*_parts.chestIcon, 0);
        _parts.chestIcon->GetTransform().SetLocalScale({1, 1, 1});
    }
}

// A claimable tier is claimed by a tap only when claiming is manual. Otherwise a tap previews the
// reward, as long as the milestone is unclaimed, so a reached tier in automatic mode shows its
// preview as well.
void WeeklyMilestoneTierWidget::OnTap() {
    if (_isPlayingCompleteSequence || !_service) return;
    if (_isClaimable && !_autoClaim) {
        if (_claim) _claim(_tierIndex);
        return;
    }
    if (!_service->IsMilestoneClaimed(_tierIndex) && _preview)
        _preview(_milestone.Reward, GetGameObject().GetComponent<Engine::RectTransform>());
}

// ---- milestone track ----------------------------------------------------------------------

void WeeklyMilestoneTrackWidget::Construct(Rewards::RewardGranterController& granter, IMilestoneRewardQueue& queue,
                                           Rewards::IRewardFlights* flights, const Engine::SpriteAtlas* sprites) {
    _granter = &granter;
    _queue = &queue;
    _flights = flights;
    _sprites = sprites;
}

void WeeklyMilestoneTrackWidget::Setup(const std::vector<WeeklyMilestoneReward>& milestones, WeeklyTasksService& service,
                                       Currency* weeklyCurrency, bool autoClaimMilestones) {
    // Assigning the connection replaces the one from an earlier Setup, so showing the board again
    // does not leave two subscriptions behind.
    _stateChanged = service.OnStateChanged.Add([this] { Refresh(); });
    _service = &service;
    _weeklyCurrency = weeklyCurrency;
    _autoClaimMilestones = autoClaimMilestones;
    for (auto* tier : _spawned) GetRuntime().Destroy(tier->GetGameObject());
    _spawned.clear();
    if (_parts.finalTier) _parts.finalTier->GetGameObject().SetActive(false);
    _finalTierInUse = false;
    // Keeps the divisor at 1 or more, also for an empty list or a last threshold of 0. Thresholds
    // of 50, 100 and 200 place the tiers at 0.25, 0.5 and 1 of the track.
    const std::int32_t last = milestones.empty() ? 1 : std::max(1, milestones.back().Threshold);
    for (std::size_t i = 0; i < milestones.size() && _tiers && _parts.tiersHolder; ++i) {
        // The last tier is the track's own, already standing at its end.
        const bool final = i + 1 == milestones.size() && _parts.finalTier;
        const float fraction = static_cast<float>(milestones[i].Threshold) / static_cast<float>(last);
        WeeklyMilestoneTierWidget& tier = final ? *_parts.finalTier : _tiers(*_parts.tiersHolder, static_cast<int>(i), fraction);
        tier.GetGameObject().SetActive(true);
        tier.Setup(
            static_cast<int>(i), milestones[i], service, autoClaimMilestones, [this](int t) { RequestTierClaim(t); },
            showPreview);
        // The final tier is left out of _spawned because the layout owns it and the next Setup
        // destroys what _spawned holds. As it comes last, the position of a widget in _spawned
        // still equals its tier index, which GetTierWidget relies on.
        if (final) _finalTierInUse = true;
        else _spawned.push_back(&tier);
    }
    Refresh();
}

// With four milestones and a final tier in use, indexes 0 to 2 come from _spawned and 3 is the
// final tier. Any other index, negative ones included, gives null, and callers have to check for
// it.
WeeklyMilestoneTierWidget* WeeklyMilestoneTrackWidget::GetTierWidget(int index) const {
    if (index >= 0 && index < static_cast<int>(_spawned.size())) return _spawned[static_cast<std::size_t>(index)];
    return _finalTierInUse && index == static_cast<int>(_spawned.size()) ? _parts.finalTier : nullptr;
}

// The points shown are kept apart from the service's total, because during a flight the label
// trails behind what has already been claimed. The slider runs from 0 to 1 and takes its fraction
// from the service, or 0 without one.
void WeeklyMilestoneTrackWidget::ShowPoints(std::int32_t points) {
    _displayedPoints = points;
    if (_parts.slider) {
        _parts.slider->SetMaxValue(1);
        _parts.slider->SetValue(_service ? _service->CalculateProgressFraction(points) : 0.0f);
    }
    if (_parts.currencyLabel) _parts.currencyLabel->SetText(std::to_string(points));
}

// Held back while points are flying: the service has the full total by then, and showing it would
// make the bar jump ahead of the icons. Settle calls this once the flights are over.
void WeeklyMilestoneTrackWidget::Refresh() {
    if (_isAnimatingCurrencyGain || !_service) return;
    ShowPoints(_service->WeeklyPoints());
    for (auto* tier : _spawned) tier->Refresh();
    if (_finalTierInUse) _parts.finalTier->Refresh();
}

// Tier claims run one at a time: each is queued with its claim mark in one committed step and
// shown on top; the next starts when that reward screen has closed.
void WeeklyMilestoneTrackWidget::RequestTierClaim(int tier) {
    // With automatic claiming, a refresh may ask for the same tier again while it still waits, so
    // a tier already in the queue is not added twice.
    if (std::find(_claimQueue.begin(), _claimQueue.end(), tier) != _claimQueue.end()) return;
    _claimQueue.push_back(tier);
    RunNextClaim();
}

// Starts at most one claim that opens a reward screen and then returns; the claim's own callback
// calls this again for the next. Batches go before single tiers. A batch or tier that yields
// nothing is passed over in the same call, so it cannot block the queue.
void WeeklyMilestoneTrackWidget::RunNextClaim() {
    // A claim changes the service, whose notice asks for more claims: they wait their turn.
    if (_claimRunning) return;
    while (!_batchClaims.empty()) {
        const std::vector<int> tiers = _batchClaims.front();
        _batchClaims.erase(_batchClaims.begin());
        if (RunBatchClaim(tiers)) return;
    }
    while (!_claimQueue.empty()) {
        const int tier = _claimQueue.front();
        _claimQueue.pop_front();
        Rewards::LiveOpsReward reward;
        const Rewards::RewardTransactionInfo transaction("weekly_tasks_milestone", "weekly_tasks_popup",
                                                         fmt::format("milestone_tier_{}", tier), "Weekly Tasks Milestone");
        // The tier is marked before the claim is tried, because the claim changes the service and
        // the refresh that follows would otherwise alter this tier's look halfway through.
        if (auto* widget = GetTierWidget(tier)) {
            widget->SetPlayingClaim(true);
            widget->StartCompleteBounceLoop();
        }
        // Set before TryClaimMilestone, whose change notice can lead back into RunNextClaim
        // through a tier's refresh. That inner call has to find a claim running and leave its tier
        // in the queue.
        _claimRunning = true;
        if (!_service || !_queue || !_service->TryClaimMilestone(tier, reward, _queue, &transaction)) {
            _claimRunning = false;
            if (auto* widget = GetTierWidget(tier)) {
                // Not claimable after all (a bad entry): shown as it stands, never asked again here.
                widget->StopCompleteBounceLoop();
                widget->SetPlayingClaim(false);
                widget->SetClaimedVisual(_service && _service->IsMilestoneClaimed(tier));
            }
            continue;
        }
        // Runs when the granter is done, possibly after the track was destroyed, so it checks
        // _alive before touching any member.
        auto done = [this, alive = std::weak_ptr<bool>(_alive), tier] {
            if (alive.expired()) return;
            _claimRunning = false;
            if (auto* w = GetTierWidget(tier)) {
                w->StopCompleteBounceLoop();
                w->SetPlayingClaim(false);
                w->SetClaimedVisual(true);
            }
            // Sent after the running flag is cleared and before the next claim starts, so that a
            // listener sees the state between two claims. The week reset screen uses this notice
            // to update its buttons.
            OnCurrencyGainSettled();
            RunNextClaim();
        };
        if (_granter) _granter->CheckPendingRewards(done, {}, true, true);
        else done();
        return;
    }
}

// Runs the claim at once and lets only the display follow later. The animating flag is raised
// first, because the claim itself triggers a service notice and Refresh must not show the new
// total yet. Several calls may overlap; they share one settle at the end.
void WeeklyMilestoneTrackWidget::ClaimWithAnimation(const std::function<std::int32_t()>& tryClaim,
                                                    Engine::RectTransform* fromRect) {
    _isAnimatingCurrencyGain = true;
    // Only the first flight of an overlapping group records where the group began. Later ones keep
    // that value, so Settle sees each tier crossed since the start. Without a service, -1 stands
    // for no tier reached.
    if (_pendingFlightCount == 0)
        _batchStartTierIndex = _lastBouncedTierIndex = _service ? _service->CalculateTierIndex(_displayedPoints) : -1;
    const std::int32_t amount = tryClaim ? tryClaim() : 0;
    // Nothing was claimed, so no icon will land. The display is released here only if no other
    // flight is under way; otherwise that flight's end does it.
    if (amount <= 0) {
        if (_pendingFlightCount == 0) {
            _isAnimatingCurrencyGain = false;
            Refresh();
            OnCurrencyGainSettled();
        }
        return;
    }
    ++_pendingFlightCount;
    // At least one icon is used even if the currency asks for none, because the points are shown
    // only when icons land.
    const int icons = std::max(1, _weeklyCurrency ? _weeklyCurrency->GetCountToSpawn(amount) : 1);
    // Shared by the icons of this one flight: the first number counts those landed, the second
    // holds the points already shown for them. It lives on the heap because the callbacks outlast
    // this call.
    auto landed = std::make_shared<std::pair<int, std::int32_t>>(0, 0);
    // With nothing to fly from, to or with, the icons are landed in a row right here and the
    // flight is ended normally, so points, bounces and settling take the same path as with an
    // animation.
    if (!_flights || !fromRect || !_parts.currencyIcon) {
        for (int i = 0; i < icons; ++i) OnIconLanded(amount, icons, landed);
        OnFlightEnded();
        return;
    }
    Rewards::FlightOptions options;
    options.callbackPerObject = [this, alive = std::weak_ptr<bool>(_alive), amount, icons, landed] {
        if (!alive.expired()) OnIconLanded(amount, icons, landed);
    };
    const Engine::Sprite* sprite = _sprites ? _sprites->Find(_weeklyCurrency && !_weeklyCurrency->Icon().empty()
                                                                 ? _weeklyCurrency->Icon()
                                                                 : "star")
                                            : nullptr;
    // The lambda takes its values as parameters and captures nothing. Parameters are kept in the
    // coroutine's frame, while captures would live in this temporary lambda and be gone when the
    // flight resumes it.
    [](WeeklyMilestoneTrackWidget* self, std::weak_ptr<bool> alive, Engine::Task<void> flight) -> Engine::Task<void> {
        co_await std::move(flight);
        if (!alive.expired()) self->OnFlightEnded();
    }(this, _alive, _flights->LaunchFlightAsync(sprite, *fromRect, *_parts.currencyIcon, icons, std::move(options)))
                                                                                                      .Forget();
}

// LandedShare gives the total due after so many icons, so only the difference to the last share is
// added. Were the shares 3, 6 and 10, the label would rise by 3, 3 and 4. Adding to
// _displayedPoints instead of setting it lets overlapping flights count up together.
void WeeklyMilestoneTrackWidget::OnIconLanded(std::int32_t amount, int icons,
                                              std::shared_ptr<std::pair<int, std::int32_t>> progress) {
    progress->first += 1;
    const std::int32_t share = LandedShare(progress->first, amount, icons);
    ShowPoints(_displayedPoints + share - progress->second);
    progress->second = share;
    if (auto* tweens = TweensOf(*this); tweens && _parts.currencyIcon) {
        auto& icon = _parts.currencyIcon->GetGameObject();
        // Icons can land faster than a punch lasts, so the scale is reset first. A new punch would
        // otherwise start from a half-finished one and the size could creep.
        icon.GetTransform().SetLocalScale({1, 1, 1});
        Frostmere::UI::Tweens::PunchScale(*tweens, icon, {0.25f, 0.25f, 0.25f}, 0.3f)
            .SetClock(Engine::TweenClock::Real)
            .SetTarget(Engine::Ref<Engine::Object>(&icon));
    }
    if (!_service) return;
    // One share can cross several tiers, so the loop steps through each: from tier 0 to points
    // worth tier 2, tiers 1 and 2 both start bouncing. It goes by the points displayed, so a tier
    // reacts when the bar reaches it and not when the service does.
    while (_lastBouncedTierIndex < _service->CalculateTierIndex(_displayedPoints)) {
        ++_lastBouncedTierIndex;
        if (auto* tier = GetTierWidget(_lastBouncedTierIndex)) tier->StartCompleteBounceLoop();
    }
}

// Only the last of the overlapping flights goes on to settle: with two in the air, the first to
// end lowers the count to 1 and returns. The animating flag stays up through the delay that
// follows, which runs in real time.
void WeeklyMilestoneTrackWidget::OnFlightEnded() {
    if (--_pendingFlightCount > 0) return;
    _pendingFlightCount = 0;
    auto* tweens = TweensOf(*this);
    if (!tweens) {
        Settle();
        return;
    }
    _settle = tweens->DelayedCall(
        _postFlightDelay,
        [this, alive = std::weak_ptr<bool>(_alive)] {
            if (!alive.expired()) Settle();
        },
        Engine::TweenClock::Real);
}

// The flag has to fall first, or the Refresh below would return without doing anything. The batch
// is started before that Refresh, so that its tiers are already handled together when the widgets
// would ask for claims of their own.
void WeeklyMilestoneTrackWidget::Settle() {
    _isAnimatingCurrencyGain = false;
    if (_autoClaimMilestones && _service) {
        // The tiers the batch crossed are claimed together, on one reward screen, in their turn.
        std::vector<int> crossed;
        // Starts one above the tier the batch began on. From tier 0 to points worth tier 2, tiers
        // 1 and 2 are considered, and those the service refuses are left out.
        for (int tier = _batchStartTierIndex + 1; tier <= _service->CalculateTierIndex(_displayedPoints); ++tier)
            if (_service->CanClaimMilestone(tier)) crossed.push_back(tier);
        if (!crossed.empty()) {
            _batchClaims.push_back(std::move(crossed));
            RunNextClaim();
        }
    }
    Refresh();
    OnCurrencyGainSettled();
}

// Returns true when a claim went through and its reward is being shown, in which case the queue
// goes on from the callback. False means nothing was claimed and the tiers are already reset, so
// the caller can take the next entry at once.
bool WeeklyMilestoneTrackWidget::RunBatchClaim(const std::vector<int>& tiers) {
    const Rewards::RewardTransactionInfo transaction("weekly_tasks_milestone", "weekly_tasks_popup", "milestone_track_progress",
                                                     "Weekly Tasks Milestone");
    for (int tier : tiers)
        if (auto* widget = GetTierWidget(tier)) {
            widget->SetPlayingClaim(true);
            widget->StartCompleteBounceLoop();
        }
    const std::vector<int> claimed = _service && _queue ? _service->TryClaimMilestones(tiers, _queue, &transaction)
                                                        : std::vector<int>{};
    // Each tier's look is read back from the service, because the claim may have succeeded for
    // some of the tiers and not for others. It works on a copy of the list, as it may run after
    // this call has returned.
    auto settleTiers = [this, tiers] {
        for (int tier : tiers)
            if (auto* w = GetTierWidget(tier)) {
                w->StopCompleteBounceLoop();
                w->SetPlayingClaim(false);
                w->SetClaimedVisual(_service && _service->IsMilestoneClaimed(tier));
            }
    };
    if (claimed.empty()) {
        settleTiers();
        return false;
    }
    _claimRunning = true;
    auto done = [this, alive = std::weak_ptr<bool>(_alive), settleTiers] {
        if (alive.expired()) return;
        _claimRunning = false;
        settleTiers();
        OnCurrencyGainSettled();
        RunNextClaim();
    };
    if (_granter) _granter->CheckPendingRewards(done, {}, true, true);
    else done();
    return true;
}

// The connection is made in Setup and not on enable, so a track that was disabled hears of changes
// again only after another Setup. The weekly board's Show makes that call each time.
void WeeklyMilestoneTrackWidget::OnDisable() { _stateChanged.Release(); }

// Dropping _alive comes first: the callbacks of flights, reward screens and the settle delay hold
// weak references to it and do nothing once it has expired.
void WeeklyMilestoneTrackWidget::OnDestroy() {
    _alive.reset();
    _settle.Kill();
    _stateChanged.Release();
}

// ---- weekly board -------------------------------------------------------------------------

void WeeklyDayTab::SetParts(const Parts& parts) {
    _parts = parts;
    if (_parts.button)
        _click = _parts.button->_onClick.AddListener([this] {
            if (_onClicked) _onClicked(_dayIndex);
        });
}

void WeeklyDayTab::OnDestroy() { _click.Release(); }

// The listener added in SetParts reads the index and the callback at the moment of the press, so
// Setup can be repeated without connecting again. Day index 0 is labelled 1.
void WeeklyDayTab::Setup(int dayIndex, std::function<void(int)> onClicked) {
    _dayIndex = dayIndex;
    _onClicked = std::move(onClicked);
    if (_parts.dayLabel) _parts.dayLabel->SetText(std::to_string(dayIndex + 1));
}

void WeeklyDayTab::Refresh(bool isSelected, State state, bool hasClaimableTask, bool isFullyClaimed) {
    _selected = isSelected;
    _state = state;
    SetShown(_parts.selectedFace, isSelected);
    SetShown(_parts.notificationDot, hasClaimableTask);
    SetShown(_parts.lockedState, state == State::Locked);
    SetShown(_parts.unlockedState, state == State::Unlocked);
    SetShown(_parts.completedState, state == State::Completed);
    SetShown(_parts.claimedCheckbox, isFullyClaimed);
}

void WeeklyTasksScreen::SetParts(const Parts& parts, RowFactory rows) {
    _parts = parts;
    _rows = std::move(rows);
}

void WeeklyTasksScreen::Construct(WeeklyTasksController& controller, const TicketsFeatureConfig*,
                                  std::function<void(const Task&)> refreshShownBalance) {
    _controller = &controller;
    _refreshShownBalance = std::move(refreshShownBalance);
    // A new week frees the old tasks, also while the board is away: its rows let go of them.
    _lifetime = controller.Service().OnTasksRebuilt.Add([this] {
        if (GetGameObject().ActiveInHierarchy()) return;
        for (auto* row : _pool) row->Release();
    });
}

// The object is activated first, since the track drops its connection when disabled and is set up
// again here. The day chosen earlier is shown again; only before any choice does the board open on
// the current day.
void WeeklyTasksScreen::Show() {
    GetGameObject().SetActive(true);
    if (!_controller) return;
    for (std::size_t d = 0; d < _parts.dayTabs.size(); ++d)
        if (_parts.dayTabs[d]) _parts.dayTabs[d]->Setup(static_cast<int>(d), [this](int day) { ShowDay(day); });
    if (_parts.milestoneTrack) {
        static const std::vector<WeeklyMilestoneReward> none;
        const auto& milestones = _controller->Config().Milestones();
        // The last argument turns automatic claiming off: on this board the player taps a reached
        // tier. The week reset screen passes true. A config without milestones gives an empty
        // track.
        _parts.milestoneTrack->Setup(milestones ? *milestones : none, _controller->Service(),
                                     _controller->Config().WeeklyCurrency(), false);
    }
    ShowDay(_hasSelectedDay ? _shownDayIndex : _controller->GetCurrentDayIndex());
}

void WeeklyTasksScreen::Hide() { GetGameObject().SetActive(false); }

void WeeklyTasksScreen::OnEnable() {
    if (!_controller) return;
    _connections.clear();
    _connections.push_back(_controller->Service().OnStateChanged.Add([this] {
        RefreshDayTabs();
        OnCollectStateChanged();
    }));
    // A rebuild replaces the tasks the rows are bound to, so the shown day is bound anew. A plain
    // state change keeps the same tasks and needs only the tabs and badges.
    _connections.push_back(_controller->Service().OnTasksRebuilt.Add([this] {
        ShowDay(_shownDayIndex);
        OnCollectStateChanged();
    }));
    _sinceTimerRefresh = 0;
    RefreshTimer();
}

void WeeklyTasksScreen::OnDisable() { _connections.clear(); }

void WeeklyTasksScreen::OnDestroy() {
    _connections.clear();
    _lifetime.Release();
    if (_coordinator) _coordinator->Dispose();
}

void WeeklyTasksScreen::Update() {
    _sinceTimerRefresh += GetRuntime().GetTime().DeltaTime();
    if (_sinceTimerRefresh < 1) return;
    _sinceTimerRefresh = 0;
    RefreshTimer();
}

void WeeklyTasksScreen::RefreshTimer() {
    if (_parts.timer && _controller) _parts.timer->SetText(WeeklyCountdownText(_controller->TimeUntilWeekEnd()));
}

WeeklyTaskUI& WeeklyTasksScreen::TakeRow() {
    if (_taken == _pool.size()) _pool.push_back(&_rows(*_parts.holder));
    WeeklyTaskUI& row = *_pool[_taken++];
    row.GetGameObject().SetActive(true);
    row.GetGameObject().SetAsLastSibling();
    return row;
}

// An index outside the week is moved to the nearest day, so -1 shows the first. The rows of the
// previous day are released before new ones are taken. A service that is not initialized yet gives
// an empty day instead of an error.
void WeeklyTasksScreen::ShowDay(int dayIndex) {
    if (!_controller || !_rows || !_parts.holder) return;
    if (!_coordinator) _coordinator = MakeCoordinator<WeeklyTaskUI>(*this, _parts);
    _shownDayIndex = std::clamp(dayIndex, 0, DaysPerWeek - 1);
    _hasSelectedDay = true;
    for (auto* row : _pool) {
        row->Release();
        row->GetGameObject().SetActive(false);
    }
    _taken = 0;
    _coordinator->Clear();
    auto& service = _controller->Service();
    std::vector<Task*> tasks = service.IsInitialized() ? service.GetTasksForDay(_shownDayIndex) : std::vector<Task*>{};
    TaskRowSortOrder::Sort(tasks);
    for (Task* task : tasks) {
        WeeklyTaskUI& row = TakeRow();
        row.SetData(
            *task, _shownDayIndex, service, [c = _controller] { return c->GetCurrentDayIndex(); },
            [this, task](WeeklyTaskUI::ClaimFunction claim, Engine::RectTransform* from) {
                // In both branches the claim itself has run by the time they end, as
                // ClaimWithAnimation calls it straight away and delays only the display. The
                // balance refresh below therefore already sees its result.
                if (!_parts.milestoneTrack) {
                    claim();
                } else {
                    _parts.milestoneTrack->ClaimWithAnimation(claim, from);
                }
                if (_refreshShownBalance) _refreshShownBalance(*task);
            });
        _coordinator->Track(*task, row);
    }
    _coordinator->Apply(true);
    if (_parts.scroll) _parts.scroll->SetNormalizedPosition(1, 1);
    RefreshDayTabs();
}

// The current day itself is open: with current day 2, days 0 to 2 are unlocked or completed and
// day 3 is locked. The lock is tested first, so a future day never shows as completed.
WeeklyDayTab::State WeeklyTasksScreen::GetDayTabState(int day, int current) const {
    if (current < day) return WeeklyDayTab::State::Locked;
    return _controller->Service().IsDayFullyCompleted(day) ? WeeklyDayTab::State::Completed : WeeklyDayTab::State::Unlocked;
}

void WeeklyTasksScreen::RefreshDayTabs() {
    if (!_controller || !_controller->Service().IsInitialized()) return;
    const int current = _controller->GetCurrentDayIndex();
    auto& service = _controller->Service();
    for (std::size_t d = 0; d < _parts.dayTabs.size(); ++d) {
        const int day = static_cast<int>(d);
        if (_parts.dayTabs[d])
            _parts.dayTabs[d]->Refresh(day == _shownDayIndex, GetDayTabState(day, current),
                                       service.HasClaimableRewardForDay(day, current), service.IsDayFullyClaimed(day));
    }
}

bool WeeklyTasksScreen::HasCollectibleRewards() const {
    return _controller && _controller->Service().IsInitialized() &&
           _controller->Service().HasClaimableReward(_controller->GetCurrentDayIndex());
}

bool WeeklyTasksScreen::IsClaimAnimationPlaying() const {
    return _parts.milestoneTrack && _parts.milestoneTrack->IsAnimatingCurrencyGain();
}

// ---- tasks popup --------------------------------------------------------------------------

void WeeklyTasksPopup::Awake() {
    PopupBase::Awake();
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, [this](const GameStateChangedEvent& e) {
        // Leaving the menu closes an open popup and notes that it was open. Back in the menu, only
        // a popup with that note is shown again, and the note is cleared so it happens once.
        if (e.state != GameState::Menu) {
            if (!IsActive()) return;
            _reopenOnMenu = true;
            Close();
        } else if (_reopenOnMenu) {
            _reopenOnMenu = false;
            PopupBase::Show();
        }
    }));
    _connections.push_back(
        EventBus<WeeklyTasksUnlockedEvent>::Register(this, [this](const WeeklyTasksUnlockedEvent&) { RefreshTabs(); }));
    if (_parts.daily) _connections.push_back(_parts.daily->OnCollectStateChanged.Add([this] { RefreshNotifications(); }));
    if (_parts.weekly) _connections.push_back(_parts.weekly->OnCollectStateChanged.Add([this] { RefreshNotifications(); }));
    if (_parts.dailyButton)
        _connections.push_back(_parts.dailyButton->_onClick.AddListener([this] {
            if (_currentState != ScreenState::Daily) ShowDaily();
        }));
    if (_parts.weeklyButton)
        _connections.push_back(_parts.weeklyButton->_onClick.AddListener([this] {
            if (_currentState != ScreenState::Weekly) ShowWeeklyDay();
        }));
    if (_parts.closeButton) _connections.push_back(_parts.closeButton->_onClick.AddListener([this] { Close(); }));
}

void WeeklyTasksPopup::OnDestroy() {
    PopupBase::OnDestroy();
    _connections.clear();
}

void WeeklyTasksPopup::RefreshTabs() { SetShown(_parts.tabs, _weeklyTasksController && _weeklyTasksController->IsUnlocked()); }

// _currentState outlives closing, so the popup opens on the tab used last. The weekly tasks are
// marked as reviewed whichever tab that is.
void WeeklyTasksPopup::OnShow() {
    PopupBase::OnShow();
    RefreshTabs();
    if (_weeklyTasksController && _weeklyTasksController->Service().IsInitialized())
        _weeklyTasksController->Service().MarkReviewed();
    if (_currentState == ScreenState::Weekly) ShowWeeklyDay();
    else ShowDaily();
}

// Starts a round reward that was already due when the popup opened. ShowDaily does the same for a
// tab switch inside an open popup.
void WeeklyTasksPopup::OnShown() {
    if (_currentState == ScreenState::Daily && _parts.daily) _parts.daily->CheckPendingRoundReward();
}

void WeeklyTasksPopup::OnHide() {
    if (_parts.daily) _parts.daily->OnStartHiding();
    if (hideTooltip) hideTooltip();
}

void WeeklyTasksPopup::MarkShownTab(bool daily) {
    // Both tabs stay raised and pressable (a press on the shown one does nothing): a pressed-in,
    // greyed tab read as the one not shown.
    SetShown(_parts.dailySelected, daily);
    SetShown(_parts.weeklySelected, !daily);
    SetShown(_parts.dailyDim, !daily);
    SetShown(_parts.weeklyDim, daily);
}

// Refused while points are still landing, because switching would hide the weekly board in the
// middle of its animation. The new state is set only after that check, so a refused switch leaves
// tab and state matching.
void WeeklyTasksPopup::ShowDaily() {
    if (ClaimAnimationPlaying()) return;
    _currentState = ScreenState::Daily;
    MarkShownTab(true);
    if (hideTooltip) hideTooltip();
    if (_parts.weekly) _parts.weekly->Hide();
    if (_parts.daily) _parts.daily->Show();
    for (auto* o : _parts.dailyOnly) SetShown(o, true);
    for (auto* o : _parts.weeklyOnly) SetShown(o, false);
    RefreshNotifications();
    if (IsActive() && _parts.daily) _parts.daily->CheckPendingRoundReward();
}

void WeeklyTasksPopup::ShowWeeklyDay() {
    if (ClaimAnimationPlaying()) return;
    _currentState = ScreenState::Weekly;
    MarkShownTab(false);
    if (hideTooltip) hideTooltip();
    if (_parts.daily) _parts.daily->Hide();
    if (_parts.weekly) _parts.weekly->Show();
    for (auto* o : _parts.weeklyOnly) SetShown(o, true);
    for (auto* o : _parts.dailyOnly) SetShown(o, false);
    RefreshNotifications();
}

void WeeklyTasksPopup::RefreshNotifications() {
    SetShown(_parts.dailyNotification, _parts.daily && _parts.daily->HasCollectibleRewards());
    SetShown(_parts.weeklyNotification, _parts.weekly && _parts.weekly->HasCollectibleRewards());
}

// The request is dropped, not postponed, while a claim animates, so a caller cannot take the popup
// as closed after this.
void WeeklyTasksPopup::Close() {
    if (ClaimAnimationPlaying()) return;
    PopupBase::Close();
}

// ---- daily-only popup ---------------------------------------------------------------------

void DailyTasksPopup::SetParts(TasksManagerUI* screen, Frostmere::UI::TweenButton* close) {
    _screen = screen;
    _close = close;
}

void DailyTasksPopup::Awake() {
    PopupBase::Awake();
    if (_close) _closeClick = _close->_onClick.AddListener([this] { Close(); });
}

void DailyTasksPopup::OnShown() {
    if (_screen) _screen->OnShown();
}

void DailyTasksPopup::OnHide() {
    if (_screen) _screen->OnStartHiding();
}

// ---- week reset ---------------------------------------------------------------------------

void WeeklyTasksResetScreen::SetParts(const Parts& parts, RowFactory rows) {
    _parts = parts;
    _rows = std::move(rows);
}

void WeeklyTasksResetScreen::Awake() {
    PopupBase::Awake();
    if (_parts.closeButton) _buttons.push_back(_parts.closeButton->_onClick.AddListener([this] { Close(); }));
    if (_parts.claimAllButton) _buttons.push_back(_parts.claimAllButton->_onClick.AddListener([this] { ClaimAll(); }));
}

void WeeklyTasksResetScreen::OnDestroy() {
    PopupBase::OnDestroy();
    _buttons.clear();
    _subscriptions.clear();
    if (_coordinator) _coordinator->Dispose();
}

// The order matters: with automatic claiming, setting up the track can claim at once and send
// notices. The subscriptions must exist by then to catch them, and _hasClaimedManually must
// already be false, or such a notice could close the screen before the player has done anything.
void WeeklyTasksResetScreen::ShowFor(WeeklyTasksService& service, const std::vector<WeeklyMilestoneReward>& milestones,
                                     Currency* weeklyCurrency, std::function<void()> onAcknowledged) {
    _subscriptions.clear();
    _service = &service;
    _onAcknowledged = std::move(onAcknowledged);
    _hasClaimedManually = false;
    _subscriptions.push_back(service.OnStateChanged.Add([this] { OnServiceChanged(); }));
    if (_parts.milestoneTrack) {
        _subscriptions.push_back(_parts.milestoneTrack->OnCurrencyGainSettled.Add([this] { OnServiceChanged(); }));
        _parts.milestoneTrack->Setup(milestones, service, weeklyCurrency, true);
    }
    Populate();
    UpdateButtons();
    SetShownReason("auto");
    PopupBase::Show("auto");
}

// Rows are destroyed and made anew on each call, unlike the pooled rows of the two tabs. One is
// made only for a task that is completed and still unclaimed.
void WeeklyTasksResetScreen::Populate() {
    if (!_coordinator) _coordinator = MakeCoordinator<WeeklyTaskUI>(*this, _parts);
    for (auto* row : _coordinator->Rows()) {
        // Put away at once, so its placeholder leaves the layout before the row is gone.
        row->GetGameObject().SetActive(false);
        GetRuntime().Destroy(row->GetGameObject());
    }
    _coordinator->Clear();
    if (!_rows || !_parts.holder || !_service) return;
    for (Task* task : _service->GetUnclaimedCompletedTasks()) {
        WeeklyTaskUI& row = _rows(*_parts.holder);
        row.GetGameObject().SetActive(true);
        // Every row counts as reached: the week is over.
        row.SetData(
            *task, 0, *_service, [] { return std::numeric_limits<std::int32_t>::max(); },
            [this, task](WeeklyTaskUI::ClaimFunction claim, Engine::RectTransform* from) {
                _hasClaimedManually = true;
                auto checked = [this, task, claim = std::move(claim)]() -> std::int32_t {
                    const std::int32_t points = claim();
                            // A completed task that will not claim is left behind, not waited on.
                    if (task->progress.State() == TaskState::Completed) {
                        Engine::Log::Warning("[WeeklyTasksResetScreen] Task {} could not be claimed; dropped.",
                                             task->definition.id);
                        // This takes the task out of the completed state, so that one failing
                        // claim does not keep the screen waiting for it and the close button
                        // locked.
                        task->progress.SetState(TaskState::Collected);
                    }
                    if (_refreshShownBalance) _refreshShownBalance(*task);
                    return points;
                };
                if (_parts.milestoneTrack) _parts.milestoneTrack->ClaimWithAnimation(checked, from);
                else checked();
                OnServiceChanged();
            });
        _coordinator->Track(*task, row);
    }
    _coordinator->Apply(true);
}

// A milestone counts only if it can really be claimed. An entry listed as unclaimed but refused by
// the service would otherwise keep the screen from ever closing.
bool WeeklyTasksResetScreen::HasUnclaimed() {
    if (!_service) return false;
    if (!_service->GetUnclaimedCompletedTasks().empty()) return true;
    for (int index : _service->GetUnclaimedMilestoneIndices()) {
        if (_service->CanClaimMilestone(index)) return true;
    }
    return false;
}

// At most one button is enabled: none while points fly or a claim runs, claim all while something
// is left, close when nothing is.
void WeeklyTasksResetScreen::UpdateButtons() {
    const bool unclaimed = HasUnclaimed();
    const bool animating = _parts.milestoneTrack &&
                           (_parts.milestoneTrack->IsAnimatingCurrencyGain() || _parts.milestoneTrack->IsClaiming());
    _claimAllEnabled = !animating && unclaimed;
    _closeEnabled = !animating && !unclaimed;
    if (_parts.claimAllButton) _parts.claimAllButton->SetInteractable(_claimAllEnabled);
    if (_parts.closeButton) _parts.closeButton->SetInteractable(_closeEnabled);
}

void WeeklyTasksResetScreen::OnServiceChanged() {
    // A task that completed while the screen shows gets its row, or it could never be claimed.
    const bool animating = _parts.milestoneTrack &&
                           (_parts.milestoneTrack->IsAnimatingCurrencyGain() || _parts.milestoneTrack->IsClaiming());
    // Not done during an animation, because Populate destroys the rows and a flight may have
    // started from one of them. The notice sent when the points have settled brings the check
    // round again.
    if (_service && _coordinator && !animating) {
        const auto rows = _coordinator->Rows();
        for (Task* task : _service->GetUnclaimedCompletedTasks()) {
            if (std::none_of(rows.begin(), rows.end(), [task](WeeklyTaskUI* row) { return row->BoundTask() == task; })) {
                // One missing task is enough, since this rebuilds the rows for all of them; the
                // list compared against is outdated afterwards.
                Populate();
                break;
            }
        }
    }
    UpdateButtons();
    // After a manual claim each notice tries to close. Close refuses while something is unclaimed
    // or still animating, so the screen goes away by itself on the notice that finds everything
    // settled.
    if (_hasClaimedManually) Close();
}

// Counts as a manual claim even when no row is left, so the screen may then close by itself.
// Flights that overlap form one batch on the track, and the tiers they cross together are claimed
// on a single reward screen.
void WeeklyTasksResetScreen::ClaimAll() {
    _hasClaimedManually = true;
    if (!_coordinator) return;
    for (auto* row : _coordinator->Rows()) row->TryClaim();
    OnServiceChanged();
}

// The button state is computed afresh, so the decision does not rest on an older notice. The
// callback is moved out and cleared explicitly, as a moved-from function has no defined content,
// which makes it run at most once per ShowFor. It comes last, when the popup is closed and a new
// ShowFor from inside it would not be undone.
void WeeklyTasksResetScreen::Close() {
    UpdateButtons();
    if (!_closeEnabled) return;
    auto acknowledged = std::move(_onAcknowledged);
    _onAcknowledged = nullptr;
    _subscriptions.clear();
    PopupBase::Close();
    if (acknowledged) acknowledged();
}

} // namespace Frostmere::Runtime::Features::Quests::UI
