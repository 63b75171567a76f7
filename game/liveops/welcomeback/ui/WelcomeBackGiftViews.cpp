/*
 * Turns the gift service's state into what the pads show, and runs the visible side of a claim. A
 * refresh goes down from the popup through the tracker to the pads, which lay out the day's
 * rewards and fire state events. A tap goes the other way: the popup either closes or raises its
 * claim signal, and the listener then calls back for the two pad steps. Their completion callback
 * is moved down the same chain and run at once wherever a link is absent, so a claim does not
 * stall. Parts must be assigned before Awake, and the granter injected before Setup.
 */
#include "game/liveops/welcomeback/ui/WelcomeBackGiftViews.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/economy/rewards/ui/RewardWidgets.h"
#include "game/ui/UiTweens.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Frostmere::Runtime::Features::WelcomeBackGift::UI {

using Rewards::RewardPresentation;
using Rewards::RewardType;
namespace Tweens = Frostmere::UI::Tweens;

namespace {

void SetShown(const Engine::Ref<Engine::GameObject>& object, bool value) {
    if (auto* o = object.Get()) o->SetActive(value);
}

bool Shown(const Engine::Ref<Engine::GameObject>& object) { return object.Get() && object.Get()->ActiveSelf(); }

} // namespace

// ---- Day pad ----

void WelcomeBackGiftDaySlotWidget::SetParts(const Parts& parts) {
    _dayLabel = Engine::Ref<Engine::Text>(parts.dayLabel);
    _claimableState = Engine::Ref<Engine::GameObject>(parts.claimableState);
    _claimedState = Engine::Ref<Engine::GameObject>(parts.claimedState);
    _rewardsContainer = Engine::Ref<Rewards::LiveOpsRewardEntryWidget>(parts.rewardsContainer);
    _autoTripleBadge = Engine::Ref<Engine::GameObject>(parts.autoTripleBadge);
    _autoTripleDurationLabel = Engine::Ref<Engine::Text>(parts.autoTripleDurationLabel);
    _noRewardIcon = Engine::Ref<Engine::GameObject>(parts.noRewardIcon);
}

void WelcomeBackGiftDaySlotWidget::Setup(int dayNumber, const WelcomeBackGiftDayReward* dayReward, bool isClaimed,
                                         bool isClaimable) {
    // The tracker passes null for a day the service has no entry for; throwing first leaves this
    // pad as it was.
    if (!dayReward) throw std::logic_error(fmt::format("[WBG] No reward track entry configured for day {}.", dayNumber));
    if (auto* label = _dayLabel.Get()) label->SetText(fmt::format("DAY {}", dayNumber));
    SetState(isClaimed, isClaimable);
    LayOutRewards(dayNumber, *dayReward);
}

// Sorts the day's groups into plain entries for the container and one Auto x3 entry for the badge.
// A chest of three rewards, a normal group of two and an Auto x3 entry give three shown entries
// plus the badge.
void WelcomeBackGiftDaySlotWidget::LayOutRewards(int dayNumber, const WelcomeBackGiftDayReward& dayReward) {
    // Kept in a member because its address goes to the container below, so the list outlives this
    // call.
    _shown = LiveOpsReward{RewardPresentation::Normal, Rewards::ChestType::None, {}};
    std::optional<RewardEntry> autoTriple;
    for (const auto& group : dayReward.Rewards()) {
        if (group.Rewards.empty()) throw std::logic_error(fmt::format("[WBG] Day {} has an empty reward group.", dayNumber));
        if (group.Presentation == RewardPresentation::Chest) {
            // A chest hides its contents: one entry stands for the group, with the first reward's
            // type and the group's chest type. That is why an empty group is refused above, as
            // front() needs an element.
            _shown.Rewards.push_back(RewardEntry{group.Rewards.front().Type, 1, 0, group.ChestType});
            continue;
        }
        for (const auto& entry : group.Rewards) {
            // The badge has room for one entry, so with several the last one wins.
            if (entry.Type == RewardType::AutoTripleRewards) autoTriple = entry;
            else _shown.Rewards.push_back(entry);
        }
    }
    // A day with just an Auto x3 entry has an empty list but still a reward, so the icon stays
    // hidden.
    SetShown(_noRewardIcon, _shown.Rewards.empty() && !autoTriple);
    if (!_shown.Rewards.empty()) {
        auto* container = _rewardsContainer.Get();
        if (!container)
            throw std::logic_error(
                fmt::format("[WBG] Day {} has rewards but its pad has no rewards container assigned.", dayNumber));
        // Until Bind has supplied the granter the container is left alone, so Inject has to come
        // before the first Setup.
        if (_rewardGranterService) container->Setup(&_shown, *_rewardGranterService, false, {}, false);
    }
    if (autoTriple && !_autoTripleBadge.Get())
        throw std::logic_error(
            fmt::format("[WBG] Day {} has an Auto x3 reward but its pad has no Auto x3 badge assigned.", dayNumber));
    SetShown(_autoTripleBadge, autoTriple.has_value());
    if (autoTriple)
        if (auto* label = _autoTripleDurationLabel.Get()) label->SetText(autoTriple->DurationLabel());
    // Applied again after SetState because the rewards container has been set up since then.
    ApplyTints();
}

// Claimed wins over claimable, so a pad given both flags shows as claimed. Events are queued for
// what changed, except on the first call, which queues both so that the starting look is played
// too.
void WelcomeBackGiftDaySlotWidget::SetState(bool isClaimed, bool isClaimable) {
    const bool claimable = isClaimable && !isClaimed;
    if (!_hasState) {
        _stateEventPending = _autoRewardStateEventPending = true;
    } else {
        if (isClaimed != _isClaimed) _autoRewardStateEventPending = true;
        if (claimable != _isClaimable) _stateEventPending = true;
    }
    _hasState = true;
    _isClaimed = isClaimed;
    _isClaimable = claimable;
    SetShown(_claimedState, isClaimed);
    SetShown(_claimableState, claimable);
    ApplyTints();
    Dispatch();
}

void WelcomeBackGiftDaySlotWidget::ApplyTints() {
    std::vector<Rewards::RewardPadStateTint*> tints;
    GetGameObject().GetComponentsInChildren(tints, true);
    for (auto* tint : tints) tint->SetClaimable(_isClaimable);
}

// An inactive pad keeps its pending flags, so the change is not lost and plays once the pad is
// active. Each flag is cleared before its callbacks run, so a callback that leads back here does
// not fire the same event again.
void WelcomeBackGiftDaySlotWidget::Dispatch() {
    if (!GetGameObject().ActiveInHierarchy()) return;
    if (_stateEventPending) {
        _stateEventPending = false;
        if (_isClaimable) _onClaimableShown();
        else _onClaimableHidden();
    }
    if (_autoRewardStateEventPending) {
        _autoRewardStateEventPending = false;
        if (_isClaimed) _onAutoRewardClaimedShown();
        else _onAutoRewardIdleShown();
    }
}

// Both events are replayed whenever the pad is enabled, even if nothing changed. Before the first
// SetState there is no state to play.
void WelcomeBackGiftDaySlotWidget::OnEnable() {
    if (!_hasState) return;
    _stateEventPending = _autoRewardStateEventPending = true;
    ApplyTints();
    Dispatch();
}

void WelcomeBackGiftDaySlotWidget::OnDestroy() {
    _hookWait.Kill();
    // A step cut short by the pad going away ends the wait.
    if (auto done = std::move(_hookDone)) done();
}

bool WelcomeBackGiftDaySlotWidget::AutoTripleShown() const { return Shown(_autoTripleBadge); }
bool WelcomeBackGiftDaySlotWidget::NoRewardShown() const { return Shown(_noRewardIcon); }
const std::string& WelcomeBackGiftDaySlotWidget::AutoTripleLabel() const {
    // Static, so the returned reference stays valid when there is no label.
    static const std::string none;
    return _autoTripleDurationLabel.Get() ? _autoTripleDurationLabel.Get()->GetText() : none;
}

// Starts one claim step. A step still waiting is ended first, its timer killed and its callback
// run, so its caller is not left hanging. The hook's own callback fires at the start; the duration
// alone decides when done runs.
void WelcomeBackGiftDaySlotWidget::PlayHook(const WelcomeBackGiftAnimationHook& hook, Done done) {
    _hookWait.Kill();
    if (auto previous = std::move(_hookDone)) previous();
    if (hook.OnPlay()) hook.OnPlay()();
    auto* tweens = Tweens::Of(*this);
    // With no duration or no tween manager, done runs before this call returns, so callers must be
    // ready for an immediate answer.
    if (hook.Duration() <= 0 || !tweens) {
        if (done) done();
        return;
    }
    _hookDone = std::move(done);
    _hookWait = tweens->DelayedCall(
        hook.Duration(),
        [this] {
            // Moved to a local first, so a callback that starts the next step can store its own.
            // OnDestroy kills this timer, which keeps the captured pad valid.
            if (auto finished = std::move(_hookDone)) finished();
        },
        Engine::TweenClock::Real);
}

// ---- Tracker ----

void WelcomeBackGiftDayTrackerWidget::SetSlots(std::vector<WelcomeBackGiftDaySlotWidget*> slots) {
    _daySlots.clear();
    for (auto* s : slots) _daySlots.emplace_back(s);
}

WelcomeBackGiftDaySlotWidget* WelcomeBackGiftDayTrackerWidget::Slot(int i) const {
    // A negative index, one past the end and a pad that is gone all give null, so callers need one
    // check.
    return i >= 0 && static_cast<std::size_t>(i) < _daySlots.size() ? _daySlots[static_cast<std::size_t>(i)].Get() : nullptr;
}

void WelcomeBackGiftDayTrackerWidget::Refresh(IWelcomeBackGiftService& service) {
    constexpr int count = WelcomeBackGiftService::CycleDaysCount;
    // Thrown before any pad is touched; the popup's Refresh catches it.
    if (_daySlots.size() != count)
        throw std::logic_error(fmt::format(
            "[WBG] WelcomeBackGiftDayTrackerWidget expects exactly {} day slots, but {} are assigned.", count, _daySlots.size()));
    const int current = service.CurrentDayIndex();
    const bool claimable = service.IsRewardClaimableToday();
    const auto flags = service.ClaimedDays();
    for (int i = 0; i < count; ++i) {
        auto* slot = Slot(i);
        if (!slot) continue;
        // Stays null when the service throws out_of_range, and the pad's Setup then throws with
        // the day number. If that happens at index 5, pads 1 to 5 are already updated while 6 and
        // 7 keep their old look.
        const WelcomeBackGiftDayReward* reward = nullptr;
        try {
            reward = &service.GetRewardForDay(i);
        } catch (const std::out_of_range&) {
        }
        // Indexes count from 0 and day labels from 1. ClaimedDays can be empty, for instance
        // before the service has state, so absent flags count as unclaimed.
        slot->Setup(i + 1, reward, static_cast<std::size_t>(i) < flags.size() && flags[static_cast<std::size_t>(i)],
                    i == current && claimable);
    }
}

void WelcomeBackGiftDayTrackerWidget::PlayAfterTapAnimation(int dayIndex, Done done) {
    // The callback is moved only when a pad exists; otherwise it is run here so the claim goes on.
    if (auto* slot = Slot(dayIndex)) slot->PlayAfterTapAnimation(std::move(done));
    else if (done) done();
}

void WelcomeBackGiftDayTrackerWidget::PlayAfterRewardScreenAnimation(int dayIndex, Done done) {
    if (auto* slot = Slot(dayIndex)) slot->PlayAfterRewardScreenAnimation(std::move(done));
    else if (done) done();
}

// ---- Popup ----

void WelcomeBackGiftPopup::SetParts(WelcomeBackGiftDayTrackerWidget* tracker, Engine::Button* tapArea,
                                    Engine::GameObject* tapToClaim) {
    _dayTrackerWidget = Engine::Ref<WelcomeBackGiftDayTrackerWidget>(tracker);
    _tapArea = Engine::Ref<Engine::Button>(tapArea);
    _tapToClaimContainer = Engine::Ref<Engine::GameObject>(tapToClaim);
}

void WelcomeBackGiftPopup::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    const auto& granter = container.Resolve<Rewards::RewardGranterService>();
    std::vector<WelcomeBackGiftDaySlotWidget*> pads;
    GetGameObject().GetComponentsInChildren(pads, true);
    for (auto* pad : pads) pad->Bind(granter);
}

void WelcomeBackGiftPopup::Awake() {
    PopupBase::Awake();
    // The listener captures this, so its connection is kept and dropped in OnDestroy. The tap area
    // must be assigned by now, or taps are not heard.
    if (auto* tap = _tapArea.Get()) _connections.push_back(tap->OnClick.AddListener([this] { HandleTap(); }));
}

void WelcomeBackGiftPopup::OnDestroy() {
    _connections.clear();
    _closeDelay.Kill();
    PopupBase::OnDestroy();
}

// One tap area serves two ends: claim when today's reward is open, close otherwise. The claim
// itself is left to whoever listens to the signal.
void WelcomeBackGiftPopup::HandleTap() {
    if (!_service || !_service->IsRewardClaimableToday()) {
        Close();
        return;
    }
    _onClaimPressed();
}

void WelcomeBackGiftPopup::Setup(IWelcomeBackGiftService& service) {
    _service = &service;
    Refresh();
}

void WelcomeBackGiftPopup::Refresh() {
    // Outside the try block, so a wrong call order reaches the caller, while track errors below
    // are caught.
    if (!_service) throw std::logic_error("[WBG] WelcomeBackGiftPopup.Setup must be called before Refresh.");
    try {
        if (auto* tracker = _dayTrackerWidget.Get()) tracker->Refresh(*_service);
    } catch (const std::logic_error& e) {
        // A track the pads cannot show is logged; the popup still opens and can be closed.
        Engine::Log::ErrorOnce(e.what(), "{}", e.what());
    }
    // Runs after a caught track error too, since the hint depends on the service and not on the
    // pads.
    SetShown(_tapToClaimContainer, _service->IsRewardClaimableToday());
}

void WelcomeBackGiftPopup::SetInteractable(bool value) {
    _isBusy = !value;
    if (auto* tap = _tapArea.Get()) tap->SetInteractable(value);
}

void WelcomeBackGiftPopup::Close() {
    // Also stops a delayed close: if the popup is still busy when the delay ends, that close is
    // dropped and not retried. SetInteractable(true) must therefore come before the delay runs
    // out.
    if (_isBusy) return;
    PopupBase::Close();
}

void WelcomeBackGiftPopup::PlayAfterTapAnimation(int dayIndex, Done done) {
    // Hidden at once, since the tap has been taken and the hint would invite another.
    SetShown(_tapToClaimContainer, false);
    if (auto* tracker = _dayTrackerWidget.Get()) tracker->PlayAfterTapAnimation(dayIndex, std::move(done));
    else if (done) done();
}

void WelcomeBackGiftPopup::PlayAfterRewardScreenAnimation(int dayIndex, Done done) {
    if (auto* tracker = _dayTrackerWidget.Get()) tracker->PlayAfterRewardScreenAnimation(dayIndex, std::move(done));
    else if (done) done();
}

// A second call restarts the wait. Without a tween manager the popup closes right away.
void WelcomeBackGiftPopup::CloseAfterDelay() {
    _closeDelay.Kill();
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        if (IsShowing()) Close();
        return;
    }
    _closeDelay = tweens->DelayedCall(
        _closeDelayAfterClaim,
        [this] {
            // The player may have closed the popup during the wait, so it is checked again.
            if (IsShowing()) Close();
        },
        Engine::TweenClock::Real);
}

bool WelcomeBackGiftPopup::IsShowing() const { return GetGameObject().ActiveInHierarchy(); }

bool WelcomeBackGiftPopup::HintShown() const { return Shown(_tapToClaimContainer); }

} // namespace Frostmere::Runtime::Features::WelcomeBackGift::UI
