/*
 * Turns daily login display data into what the popup shows, and plays its claim, unlock and
 * bar-fill animations. Refresh calls run downwards, from the popup through the two trackers to the
 * slots, while presses climb back up through callback lists. Days are drawn as soon as data
 * arrives, but a scheduled milestone update waits until the popup has been shown. A look given to
 * an inactive slot is held as a pending trigger and applied in OnEnable. Claim animations take a
 * completion callback, which runs at once when nothing can be animated, so a caller can chain its
 * next step on it.
 */
#include "game/liveops/daily/ui/DailyLoginRewardViews.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/liveops/ui/ScheduledOfferViews.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/Extensions.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <chrono>

namespace Frostmere::Runtime::Features::DailyLoginReward::UI {

using Rewards::RewardEntry;
using Rewards::RewardPresentation;
namespace Tweens = Frostmere::UI::Tweens;

namespace {

// A null object is skipped, which lets the widgets below treat their parts as optional.
void Show(const Engine::Ref<Engine::GameObject>& object, bool value) {
    if (auto* o = object.Get()) o->SetActive(value);
}

// Resolved rewards take precedence over those in the slot's Reward. Both the sprite names and the
// amounts are read through here, so index i means the same entry in both lists.
const std::vector<RewardEntry>& EntriesOf(const DailyLoginRewardDaySlot& slot) {
    return slot.ResolvedRewards ? *slot.ResolvedRewards : slot.Reward.Reward().Rewards;
}

} // namespace

// ---- Reward slot ----

void DailyLoginRewardDailyRewardSlotWidget::SetParts(Engine::Image* icon, Engine::Text* amount) {
    _icon = Engine::Ref<Engine::Image>(icon);
    _amount = Engine::Ref<Engine::Text>(amount);
}

// With a null atlas, or a name the atlas does not have, the icon keeps its current sprite while
// the amount is still written.
void DailyLoginRewardDailyRewardSlotWidget::Setup(const Engine::SpriteAtlas* sprites, const std::string& sprite,
                                                  const std::string& amount) {
    _sprite = sprite;
    if (auto* icon = _icon.Get(); icon && sprites)
        if (const auto* found = sprites->Find(sprite)) icon->SetSprite(found);
    if (auto* text = _amount.Get()) text->SetText(amount);
}

// Only the alpha channel changes, so icon and text keep their own colours. The casts give both a
// common base pointer, and a missing part is skipped as null.
void DailyLoginRewardDailyRewardSlotWidget::SetAlpha(float alpha) {
    for (Engine::Graphic* g : {static_cast<Engine::Graphic*>(_icon.Get()), static_cast<Engine::Graphic*>(_amount.Get())})
        if (g) {
            auto c = g->GetColor();
            c.a = alpha;
            g->SetColor(c);
        }
}

// ---- Claimed state ----

void DailyLoginRewardClaimedStateWidget::SetParts(std::vector<DailyLoginRewardDailyRewardSlotWidget*> slots,
                                                  Engine::GameObject* checkmark, const Engine::SpriteAtlas* atlas) {
    _atlas = atlas;
    // Cleared first so that a second call replaces the slots instead of adding to them.
    _rewardSlots.clear();
    for (auto* s : slots) _rewardSlots.emplace_back(s);
    _checkmark = Engine::Ref<Engine::GameObject>(checkmark);
}

bool DailyLoginRewardClaimedStateWidget::CheckmarkShown() const {
    const auto* c = _checkmark.Get();
    return c && c->ActiveSelf();
}

// Works in two passes: the first collects sprite and amount pairs, the second fills the widgets in
// order and hides the rest. With two entries and three widgets, widgets 0 and 1 are filled and
// widget 2 is switched off. Entries beyond the number of widgets are not shown.
void DailyLoginRewardClaimedStateWidget::Setup(const DailyLoginRewardDaySlot& slot, const std::vector<std::string>& rewardSprites,
                                               bool showClaimedPresentation) {
    std::vector<std::pair<std::string, std::string>> shown; // sprite, amount
    // The sprite list may be shorter than the entries; a missing index gives an empty name instead
    // of a read past the end.
    auto sprite = [&](std::size_t i) { return i < rewardSprites.size() ? rewardSprites[i] : std::string(); };
    if (slot.Reward.Reward().Presentation == RewardPresentation::Chest) {
        // A chest keeps its contents out of sight: one widget with the first sprite and a fixed
        // amount of 1, whatever the entries hold.
        shown.emplace_back(sprite(0), "1");
    } else {
        const auto& entries = EntriesOf(slot);
        for (std::size_t i = 0; i < entries.size() && i < _rewardSlots.size(); ++i)
            shown.emplace_back(sprite(i), Frostmere::Extensions::FormatIdleNumber(entries[i].Amount));
    }
    for (std::size_t i = 0; i < _rewardSlots.size(); ++i) {
        auto* s = _rewardSlots[i].Get();
        if (!s) continue;
        s->GetGameObject().SetActive(i < shown.size());
        if (i < shown.size()) s->Setup(_atlas, shown[i].first, shown[i].second);
        // Set in both cases, because widgets are reused and one faded by an earlier claimed look
        // has to return to full alpha.
        s->SetAlpha(showClaimedPresentation ? ClaimedAlpha : 1.0f);
    }
    Show(_checkmark, showClaimedPresentation);
}

// ---- Day slot ----

void DailyLoginRewardDaySlotWidget::SetParts(const Parts& parts) {
    _stateLocked = Engine::Ref<Engine::GameObject>(parts.stateLocked);
    _lockedDayLabel = Engine::Ref<Engine::Text>(parts.lockedDayLabel);
    _stateClaimed = Engine::Ref<Engine::GameObject>(parts.stateClaimed);
    _claimedStateWidget = Engine::Ref<DailyLoginRewardClaimedStateWidget>(parts.claimedStateWidget);
    _stateClaimable = Engine::Ref<Engine::GameObject>(parts.stateClaimable);
    _claimableOverlayDayLabel = Engine::Ref<Engine::Text>(parts.claimableOverlayDayLabel);
    _claimButton = Engine::Ref<Engine::Button>(parts.claimButton);
}

// The button must already be assigned through SetParts, since a slot without one at this point
// gets no click listener.
void DailyLoginRewardDaySlotWidget::Awake() {
    if (auto* b = _claimButton.Get()) _click = b->OnClick.AddListener([this] { _onClaimPressed(); });
}

// The click listener captures this, so its connection is dropped before the widget is gone.
void DailyLoginRewardDaySlotWidget::OnDestroy() { _click = {}; }

// Besides drawing the slot, this stores the data and sprites it was given, because
// PlayClaimAnimation redraws the slot from them when the claim is over.
void DailyLoginRewardDaySlotWidget::Refresh(const DailyLoginRewardDaySlot& slot, const std::vector<std::string>& rewardSprites) {
    _slot = slot;
    _sprites = rewardSprites;
    _state = slot.State;
    // All three states go off first, so each case below only switches on what it needs, whatever
    // was shown before.
    Show(_stateLocked, false);
    Show(_stateClaimed, false);
    Show(_stateClaimable, false);
    const std::string day = "DAY " + std::to_string(slot.DayNumber);
    if (auto* l = _lockedDayLabel.Get()) l->SetText(day);
    if (auto* l = _claimableOverlayDayLabel.Get()) l->SetText(day);
    auto* claimed = _claimedStateWidget.Get();
    switch (slot.State) {
    case DailyLoginRewardDayState::Claimed:
        // Stops the breathing and drops a trigger still waiting for OnEnable, which would
        // otherwise start it again on a day already claimed.
        ClearTriggers();
        Show(_stateClaimed, true);
        if (claimed) claimed->Setup(slot, rewardSprites, true);
        break;
    case DailyLoginRewardDayState::Claimable:
        // A claimable day shows its rewards through the claimed state's widget as well, without
        // fade or checkmark, and adds the claimable overlay.
        Show(_stateClaimed, true);
        if (claimed) claimed->Setup(slot, rewardSprites, false);
        Show(_stateClaimable, true);
        SetInteractable(true);
        SetTrigger(ClaimableTrigger);
        break;
    case DailyLoginRewardDayState::Locked:
        ClearTriggers();
        Show(_stateLocked, true);
        // The locked slot still shows what the day holds, dimmed.
        Show(_stateClaimed, true);
        if (claimed) claimed->Setup(slot, rewardSprites, false);
        break;
    }
}

void DailyLoginRewardDaySlotWidget::SetInteractable(bool value) {
    if (auto* b = _claimButton.Get()) b->SetInteractable(value);
}

// An inactive slot only remembers the request. A later request replaces the waiting one, so
// OnEnable plays just the newest.
void DailyLoginRewardDaySlotWidget::SetTrigger(const char* trigger) {
    if (!IsActiveAndEnabled()) {
        _pendingTrigger = trigger;
        return;
    }
    ApplyTrigger(trigger);
}

void DailyLoginRewardDaySlotWidget::ClearTriggers() {
    _pendingTrigger.clear();
    _lastTrigger.clear();
    _glow.Kill();
    // A breath stopped halfway may leave the slot slightly enlarged, so the scale goes back to 1.
    GetGameObject().GetTransform().SetLocalScale(Engine::Vector3(1.0f));
}

// The trigger is recorded before the tween manager is looked up, so LastTrigger is up to date even
// where nothing can move.
void DailyLoginRewardDaySlotWidget::ApplyTrigger(const std::string& trigger) {
    _lastTrigger = trigger;
    auto* tweens = Tweens::Of(*this);
    if (!tweens) return;
    if (trigger == ClaimableTrigger) {
        // Today's slot breathes until it is claimed.
        _glow.Kill();
        // Starting from exactly 1 keeps repeated refreshes from taking a half-grown slot as the
        // new resting size.
        GetGameObject().GetTransform().SetLocalScale(Engine::Vector3(1.0f));
        // One leg grows the slot from 1 to 1.06 in 0.6 seconds and the next brings it back, so a
        // full breath lasts 1.2 seconds. The loop has no end of its own and runs until _glow is
        // killed.
        _glow = Tweens::Scale(*tweens, GetGameObject(), Engine::Vector3(1.06f), 0.6f)
                    .SetEase(Engine::Ease::InOutSine)
                    .SetLoops(-1, Engine::LoopType::Yoyo)
                    .SetClock(Engine::TweenClock::Real);
    }
}

void DailyLoginRewardDaySlotWidget::OnEnable() {
    if (_pendingTrigger.empty()) return;
    // Taken out before it is applied, so one request plays once. The explicit clear is needed
    // because a moved-from string is not guaranteed to be empty.
    const std::string trigger = std::move(_pendingTrigger);
    _pendingTrigger.clear();
    ApplyTrigger(trigger);
}

void DailyLoginRewardDaySlotWidget::OnDisable() {
    // A stopped claim does not report its end.
    _claimRoutine.Kill();
    _glow.Kill();
}

// Plays the punch and then redraws the slot as claimed through Refresh. The new state lives in
// this view only; it comes from a copy of the last data, not from fresh data.
void DailyLoginRewardDaySlotWidget::PlayClaimAnimation(std::function<void()> onComplete) {
    auto* overlay = _stateClaimable.Get();
    auto* tweens = Tweens::Of(*this);
    // The claimable overlay must be showing for a claim to play. For a locked or already claimed
    // day the callback runs at once and the slot's look stays as it is.
    if (!overlay || !overlay->ActiveSelf() || !tweens || !IsActiveAndEnabled()) {
        if (onComplete) onComplete();
        return;
    }
    _claimRoutine.Kill();
    // Breath and punch both drive the scale. The breath is stopped and the scale reset first, or
    // the punch would start from a value such as 1.04 and fight with the loop.
    _glow.Kill();
    _lastTrigger = ClaimTrigger;
    GetGameObject().GetTransform().SetLocalScale(Engine::Vector3(1.0f));
    _claimRoutine = Tweens::PunchScale(*tweens, GetGameObject(), Engine::Vector3(0.25f), ClaimSeconds, 6)
                        .OnComplete([this, done = std::move(onComplete)] {
                            // The finished tween is let go before the redraw and the callback, so
                            // neither can reach it through the handle.
                            _claimRoutine = {};
                            // A copy is used because Refresh overwrites _slot. Passing _sprites
                            // makes Refresh assign that vector to itself, which leaves it
                            // unchanged.
                            DailyLoginRewardDaySlot claimed = _slot;
                            claimed.State = DailyLoginRewardDayState::Claimed;
                            Refresh(claimed, _sprites);
                            // Runs last, so the caller finds the slot already in its claimed look.
                            if (done) done();
                        });
}

// ---- Day tracker ----

void DailyLoginRewardDayTrackerWidget::SetSlots(std::vector<DailyLoginRewardDaySlotWidget*> slots) {
    _daySlots.clear();
    // The old connections go together with the old slots, so that presses are only taken from the
    // new list.
    _clicks.clear();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // A null slot still takes its place in the list, which keeps the captured index equal to
        // the day's position: the fourth slot reports 3 even if the second is missing.
        _daySlots.emplace_back(slots[i]);
        if (slots[i]) _clicks.push_back(slots[i]->OnClaimPressed().Add([this, i] { _onClaimPressed(static_cast<int>(i)); }));
    }
}

std::vector<std::string> DailyLoginRewardDayTrackerWidget::RewardSprites(const DailyLoginRewardDaySlot& slot) {
    const auto& group = slot.Reward.Reward();
    if (group.Presentation == RewardPresentation::Chest) return {"chest"};
    std::vector<std::string> sprites;
    // Duplicates are kept on purpose of order: two entries of one type give the name twice, so
    // sprite i stays level with amount i.
    for (const auto& entry : EntriesOf(slot)) sprites.push_back(ScheduledOffers::UI::RewardSpriteName(entry.Type));
    return sprites;
}

// Slots and days are paired by position up to the end of the shorter list. Slots beyond the last
// day keep their previous look.
void DailyLoginRewardDayTrackerWidget::Refresh(const std::vector<DailyLoginRewardDaySlot>& days) {
    for (std::size_t i = 0; i < _daySlots.size() && i < days.size(); ++i)
        if (auto* slot = _daySlots[i].Get()) slot->Refresh(days[i], RewardSprites(days[i]));
}

void DailyLoginRewardDayTrackerWidget::PlaySlotAnimation(int dayIndex, std::function<void()> onComplete) {
    // A negative index is turned away before the cast, which would make it a huge unsigned number.
    // Slot checks the upper end.
    auto* slot = dayIndex >= 0 ? Slot(static_cast<std::size_t>(dayIndex)) : nullptr;
    if (!slot) {
        if (onComplete) onComplete();
        return;
    }
    slot->PlayClaimAnimation(std::move(onComplete));
}

// Applies to slots in any state. A later Refresh of a claimable day switches that day's button on
// again, so a caller that wants it off must call this after refreshing.
void DailyLoginRewardDayTrackerWidget::SetClaimButtonsInteractable(bool value) {
    for (auto& s : _daySlots)
        if (auto* slot = s.Get()) slot->SetInteractable(value);
}

// ---- Milestone slot ----

void DailyLoginRewardMilestoneSlotWidget::SetParts(const Parts& parts) {
    _thresholdLabel = Engine::Ref<Engine::Text>(parts.thresholdLabel);
    _chest = Engine::Ref<Engine::GameObject>(parts.chest);
    _glow = Engine::Ref<Engine::GameObject>(parts.glow);
    _checkmark = Engine::Ref<Engine::GameObject>(parts.checkmark);
    _iconTapButton = Engine::Ref<Engine::Button>(parts.iconTapButton);
    _tooltipTarget = Engine::Ref<Engine::RectTransform>(parts.tooltipTarget);
    _tooltip = Engine::Ref<Rewards::RewardPreviewTooltipWidget>(parts.tooltip);
}

void DailyLoginRewardMilestoneSlotWidget::Awake() {
    if (auto* tap = _iconTapButton.Get()) _iconTap = tap->OnClick.AddListener([this] { HandleIconTap(); });
}

void DailyLoginRewardMilestoneSlotWidget::OnDestroy() { _iconTap.Release(); }

// The preview needs a tooltip, a target to place it at and the service given to Bind; if one is
// missing the tap does nothing. A collected milestone has no preview.
void DailyLoginRewardMilestoneSlotWidget::HandleIconTap() {
    auto* tooltip = _tooltip.Get();
    auto* target = _tooltipTarget.Get();
    if (!tooltip || !target || !_granterService || _slot.IsCollected) return;
    tooltip->Show(*target, _slot.Data.Reward(), *_granterService);
}

// Stored data and threshold label are updated in every case; only the change of look can be held
// back.
void DailyLoginRewardMilestoneSlotWidget::Refresh(const DailyLoginRewardMilestoneSlot& slot, bool suppressUnlockReveal) {
    _slot = slot;
    if (auto* label = _thresholdLabel.Get()) label->SetText(std::to_string(slot.Data.DayThreshold()));
    // The slot keeps its former look until the tracker calls PlayUnlockAnimation. A collected
    // milestone ignores the suppression, since it has no unlock left to reveal.
    if (!slot.IsCollected && suppressUnlockReveal) return;
    // Without this, a trigger left from an inactive spell could play on a later OnEnable and
    // override the look chosen here.
    _pendingTrigger.clear();
    // Collected is tested before unlocked, so a milestone with both flags set gets the checkmark
    // and not the glow.
    SetTrigger(slot.IsCollected ? SnapClaimedTrigger : slot.IsUnlocked ? SnapClaimableTrigger : SnapDefaultTrigger);
}

void DailyLoginRewardMilestoneSlotWidget::SetTrigger(const char* trigger) {
    if (!IsActiveAndEnabled()) {
        _pendingTrigger = trigger;
        return;
    }
    ApplyTrigger(trigger);
}

// Glow and checkmark are both set for every trigger, so no look depends on the one before. A
// trigger that is neither claimed nor claimable, such as SnapDefault, switches both off.
void DailyLoginRewardMilestoneSlotWidget::ApplyTrigger(const std::string& trigger) {
    _lastTrigger = trigger;
    const bool claimed = trigger == SnapClaimedTrigger;
    const bool claimable = trigger == SnapClaimableTrigger || trigger == ClaimableTrigger;
    Show(_glow, claimable);
    Show(_checkmark, claimed);
    // Only the plain Claimable trigger, which PlayUnlockAnimation sends, gets the punch. The Snap
    // variant gives the same glow without movement.
    if (auto* tweens = Tweens::Of(*this); tweens && trigger == ClaimableTrigger)
        _pulse = Tweens::PunchScale(*tweens, GetGameObject(), Engine::Vector3(0.3f), 0.4f, 6).SetClock(Engine::TweenClock::Real);
}

// An unlock that fell due while the slot was inactive is revealed here, once.
void DailyLoginRewardMilestoneSlotWidget::OnEnable() {
    if (_pendingTrigger.empty()) return;
    const std::string trigger = std::move(_pendingTrigger);
    _pendingTrigger.clear();
    ApplyTrigger(trigger);
}

void DailyLoginRewardMilestoneSlotWidget::OnDisable() {
    _claimRoutine.Kill();
    _pulse.Kill();
    // The unlock punch changes the scale, so a slot disabled in the middle of it would come back
    // at the wrong size without this.
    GetGameObject().GetTransform().SetLocalScale(Engine::Vector3(1.0f));
}

// Completion is reported at once if the slot is inactive or has no tween manager, and glow and
// checkmark are then left as they were.
void DailyLoginRewardMilestoneSlotWidget::PlayClaimAnimation(std::function<void()> onComplete) {
    auto* tweens = Tweens::Of(*this);
    if (!tweens || !IsActiveAndEnabled()) {
        if (onComplete) onComplete();
        return;
    }
    _claimRoutine.Kill();
    _lastTrigger = ClaimTrigger;
    _claimRoutine = Tweens::PunchRotation(*tweens, GetGameObject(), 18.0f, _claimAnimationDuration, 8)
                        .SetClock(Engine::TweenClock::Real)
                        .OnComplete([this, done = std::move(onComplete)] {
                            _claimRoutine = {};
                            // Glow and checkmark change places only at the end, so the slot still
                            // looks claimable while it shakes.
                            Show(_glow, false);
                            Show(_checkmark, true);
                            if (done) done();
                        });
}

// ---- Milestone tracker ----

void DailyLoginRewardMilestoneTrackerWidget::SetParts(std::vector<DailyLoginRewardMilestoneSlotWidget*> slots,
                                                      Frostmere::UI::WidthProgressBar* bar, Engine::Text* label) {
    _milestoneSlots.clear();
    for (auto* s : slots) _milestoneSlots.emplace_back(s);
    _progressBar = Engine::Ref<Frostmere::UI::WidthProgressBar>(bar);
    _progressLabel = Engine::Ref<Engine::Text>(label);
}

// Draws the milestones, then moves bar and label from animateFromProgress to milestoneProgress.
// Milestones crossed on the way are held back and revealed by StepFill when the bar reaches them.
void DailyLoginRewardMilestoneTrackerWidget::Refresh(const std::vector<DailyLoginRewardMilestoneSlot>& milestones,
                                                     int milestoneProgress, int animateFromProgress) {
    if (_milestoneSlots.size() != milestones.size())
        Engine::Log::Warning("[DLR] _milestoneSlots.Length ({}) != milestones.Length ({}). Check that the milestone slot "
                             "widgets are assigned in the popup.",
                             _milestoneSlots.size(), milestones.size());
    // Reveals left over from an interrupted fill are dropped; the loop below decides anew which
    // ones this fill owes.
    _pendingUnlocks.clear();
    const std::size_t n = std::min(_milestoneSlots.size(), milestones.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto* slot = _milestoneSlots[i].Get();
        if (!slot) continue;
        const auto& m = milestones[i];
        // Holds back an unlocked, uncollected milestone only if the bar starts below its
        // threshold. Going from 2 to 5, threshold 3 waits for the bar while threshold 2 is shown
        // claimable at once. If progress stays level or drops, nothing is held back.
        const bool suppress = animateFromProgress < milestoneProgress && m.IsUnlocked && !m.IsCollected &&
                              animateFromProgress < m.Data.DayThreshold();
        if (suppress) _pendingUnlocks.emplace_back(m.Data.DayThreshold(), static_cast<int>(i));
        slot->Refresh(m, suppress);
    }
    // An earlier fill still running would go on writing its own values over the bar and label set
    // here.
    _fillTween.Kill();
    if (auto* bar = _progressBar.Get()) bar->SetValue(static_cast<float>(animateFromProgress));
    auto* label = _progressLabel.Get();
    // With no distance to cover, bar and label already hold their final values and no tween is
    // started.
    if (animateFromProgress == milestoneProgress) {
        if (label) label->SetText(std::to_string(milestoneProgress));
        return;
    }
    if (label) label->SetText(std::to_string(animateFromProgress));
    auto* tweens = Tweens::Of(*this);
    if (!tweens) {
        // One step straight to the end value also plays every reveal whose threshold it reaches.
        StepFill(static_cast<float>(milestoneProgress));
        return;
    }
    _fillTween = Tweens::Count(
                     *tweens, static_cast<float>(animateFromProgress), static_cast<float>(milestoneProgress), _fillDuration,
                     [this](float v) { StepFill(v); }, this)
                     .SetEase(Engine::Ease::OutSine)
                     .SetClock(Engine::TweenClock::Real);
}

// The label shows a rounded number while the unlocks compare the exact value. On the way from 2 to
// 5 the label can read 3 at 2.6, but the milestone at 3 is revealed only once the value reaches 3.
void DailyLoginRewardMilestoneTrackerWidget::StepFill(float value) {
    if (auto* bar = _progressBar.Get()) bar->SetValue(value);
    if (auto* label = _progressLabel.Get()) label->SetText(std::to_string(Tweens::RoundHalfEven(value)));
    // Walks backwards because entries are erased inside the loop, and removing one shifts only
    // those already visited. Erasing also ensures that a reveal plays once, however many steps
    // follow.
    for (auto i = _pendingUnlocks.size(); i-- > 0;) {
        if (value < static_cast<float>(_pendingUnlocks[i].first)) continue;
        const auto index = static_cast<std::size_t>(_pendingUnlocks[i].second);
        if (auto* slot = index < _milestoneSlots.size() ? _milestoneSlots[index].Get() : nullptr) slot->PlayUnlockAnimation();
        _pendingUnlocks.erase(_pendingUnlocks.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// An index out of range or an empty slot completes at once, so a claim sequence waiting on the
// callback does not stall.
void DailyLoginRewardMilestoneTrackerWidget::PlayMilestoneSlotAnimation(int index, std::function<void()> onComplete) {
    auto* slot = index >= 0 && static_cast<std::size_t>(index) < _milestoneSlots.size()
                     ? _milestoneSlots[static_cast<std::size_t>(index)].Get()
                     : nullptr;
    if (!slot) {
        if (onComplete) onComplete();
        return;
    }
    slot->PlayClaimAnimation(std::move(onComplete));
}

// ---- Popup ----

void DailyLoginRewardPopup::SetParts(const Parts& parts) {
    _parts = parts;
    _dayTracker = Engine::Ref<DailyLoginRewardDayTrackerWidget>(parts.dayTracker);
    _milestoneTracker = Engine::Ref<DailyLoginRewardMilestoneTrackerWidget>(parts.milestoneTracker);
    _claimButton = Engine::Ref<Frostmere::UI::TweenButton>(parts.claimButton);
    _closeButton = Engine::Ref<Frostmere::UI::TweenButton>(parts.closeButton);
    _timerLabel = Engine::Ref<Utility::CountdownTimerLabel>(parts.timerLabel);
}

// SetParts has to come first: without a day tracker no connection for day presses is made.
void DailyLoginRewardPopup::Construct(const Engine::SpriteAtlas* sprites, const IDailyLoginRewardClock* clock) {
    _time = clock;
    if (auto* tracker = _dayTracker.Get()) {
        tracker->Setup(sprites);
        _connections.push_back(tracker->OnClaimPressed().Add([this](int i) { _onDayClaimPressed(i); }));
    }
}

void DailyLoginRewardPopup::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    Construct(container.Resolve<Frostmere::UI::ScreenKit>().Sprites(), &container.Resolve<IDailyLoginRewardClock>());
    std::vector<DailyLoginRewardMilestoneSlotWidget*> milestones;
    GetGameObject().GetComponentsInChildren(milestones, true);
    const auto& granter = container.Resolve<Rewards::RewardGranterService>();
    // Slots are found by searching the children, not through the tracker. Each keeps a pointer to
    // the service, which therefore has to outlive them.
    for (auto* slot : milestones) slot->Bind(granter);
}

// Like Construct, this relies on SetParts having assigned the buttons already.
void DailyLoginRewardPopup::Awake() {
    PopupBase::Awake();
    if (auto* claim = _claimButton.Get())
        _connections.push_back(claim->_onClick.AddListener([this] { _onClaimButtonPressed(); }));
    if (auto* close = _closeButton.Get()) _connections.push_back(close->_onClick.AddListener([this] { Close(); }));
}

// The listeners and the delayed catch-up capture this, so both are ended before the base class
// cleans up.
void DailyLoginRewardPopup::OnDestroy() {
    _connections.clear();
    _catchUpDelay.Kill();
    PopupBase::OnDestroy();
}

// SetClaimButtonsInteractable(false) may have left the button off during an earlier showing, so
// each new one starts with it on.
void DailyLoginRewardPopup::ResetForShow() {
    if (auto* claim = _claimButton.Get()) claim->SetInteractable(true);
}

// Covers the days and the button text only. Milestones go through RefreshMilestones, because their
// bar needs a starting value as well.
void DailyLoginRewardPopup::Refresh(const DailyLoginRewardDisplayData& data) {
    if (auto* tracker = _dayTracker.Get()) tracker->Refresh(data.Days);
    if (auto* claim = _claimButton.Get()) {
        // One claimable day is enough for the claim text; an empty day list counts as nothing to
        // claim.
        const bool claimable = std::any_of(data.Days.begin(), data.Days.end(),
                                           [](const auto& d) { return d.State == DailyLoginRewardDayState::Claimable; });
        claim->SetText(claimable ? "CLAIM" : "COME BACK TOMORROW");
    }
}

// Days are drawn right away, while the milestones wait for OnShown so that the bar fills in view.
// It must therefore be called before OnShown runs; a second call before then replaces the first.
void DailyLoginRewardPopup::SchedulePlainShowCatchUp(const DailyLoginRewardDisplayData& data, int animateMilestoneFromProgress) {
    Refresh(data);
    _pendingShowCatchUpData = data;
    _pendingShowCatchUpFromProgress = animateMilestoneFromProgress;
    _hasPendingShowCatchUp = true;
}

void DailyLoginRewardPopup::RefreshMilestones(const DailyLoginRewardDisplayData& data, int animateFromProgress) {
    if (auto* tracker = _milestoneTracker.Get()) tracker->Refresh(data.Milestones, data.MilestoneProgress, animateFromProgress);
}

void DailyLoginRewardPopup::SetClaimButtonsInteractable(bool value) {
    if (auto* tracker = _dayTracker.Get()) tracker->SetClaimButtonsInteractable(value);
    if (auto* claim = _claimButton.Get()) claim->SetInteractable(value);
}

void DailyLoginRewardPopup::PlaySlotAnimation(int dayIndex, std::function<void()> onComplete) {
    if (auto* tracker = _dayTracker.Get()) tracker->PlaySlotAnimation(dayIndex, std::move(onComplete));
    else if (onComplete) onComplete();
}

void DailyLoginRewardPopup::PlayMilestoneSlotAnimation(int index, std::function<void()> onComplete) {
    if (auto* tracker = _milestoneTracker.Get()) tracker->PlayMilestoneSlotAnimation(index, std::move(onComplete));
    else if (onComplete) onComplete();
}

bool DailyLoginRewardPopup::IsShownInScene() const { return GetGameObject().ActiveInHierarchy(); }

void DailyLoginRewardPopup::OnShow() {
    PopupBase::OnShow();
    if (auto* timer = _timerLabel.Get(); timer && _time) {
        const DateTime now = _time->UtcNow();
        // The day ends at midnight UTC, not local time. At 18:00 UTC the countdown starts at six
        // hours, or 21600 seconds; at exactly midnight it starts at a full day.
        const DateTime next = now.Date() + TimeSpan::FromDays(1);
        timer->StartCountdown(std::chrono::duration<double>((next - now).TotalSeconds()));
    }
}

void DailyLoginRewardPopup::RunPendingCatchUp() {
    if (!_hasPendingShowCatchUp) return;
    // The flag is lowered before the refresh, so if this is called by hand while the delay is
    // running, the delayed call finds nothing to do.
    _hasPendingShowCatchUp = false;
    auto data = std::move(_pendingShowCatchUpData);
    _pendingShowCatchUpData = {};
    RefreshMilestones(data, _pendingShowCatchUpFromProgress);
}

void DailyLoginRewardPopup::OnShown() {
    PopupBase::OnShown();
    if (!_hasPendingShowCatchUp) return;
    auto* tweens = Tweens::Of(*this);
    // Without a tween manager there is nothing to time the delay, so the catch-up is taken
    // immediately.
    if (!tweens) {
        RunPendingCatchUp();
        return;
    }
    // Keeps a single delayed catch-up waiting, even if the popup is shown again before the last
    // one fired.
    _catchUpDelay.Kill();
    _catchUpDelay = tweens->DelayedCall(_preMilestoneDelay, [this] { RunPendingCatchUp(); }, Engine::TweenClock::Real);
}

void DailyLoginRewardPopup::OnHide() {
    PopupBase::OnHide();
    std::vector<Rewards::RewardPreviewTooltipWidget*> tooltips;
    GetGameObject().GetComponentsInChildren(tooltips, true);
    // Tooltips are closed before listeners hear of the hiding, so an open preview does not outlast
    // the popup.
    for (auto* tooltip : tooltips) tooltip->Hide();
    _onHidden();
}

} // namespace Frostmere::Runtime::Features::DailyLoginReward::UI
