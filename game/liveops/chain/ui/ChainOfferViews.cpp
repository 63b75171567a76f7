/*
 * Shows a chain of offer steps on a small set of reused cards, with an animated lock over them.
 * The popup's slot order holds the cards from the current step onward, while the slot positions
 * belong to the places and stay fixed. A claim has two parts: the animator bursts the lock and
 * runs the backdrop, and the claim sequence fades out the front card, sends it to the back with a
 * later step, and slides the rest forward. When the cards have settled, the popup tells the
 * animator, which then brings in the next lock. Each part reports its end through a callback,
 * which may run before the starting call returns.
 */
#include "game/liveops/chain/ui/ChainOfferViews.h"

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParticleSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/config/DatabaseController.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/TimeFormatting.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/CurrencyLabel.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <stdexcept>

namespace {

std::chrono::duration<double> Seconds(Frostmere::TimeSpan span) { return std::chrono::duration<double>(span.TotalSeconds()); }

Engine::RectTransform* RectOf(Engine::Component* component) {
    return component ? component->GetGameObject().GetComponent<Engine::RectTransform>() : nullptr;
}

} // namespace

namespace Frostmere::Runtime::Features::ChainOffer::UI {

// ---- Step card ----

const ChainOfferStepWidget::BackgroundPalette& ChainOfferStepWidget::PaletteFor(ChainOfferStepColor color) {
    switch (color) {
    case ChainOfferStepColor::Yellow: return Yellow;
    case ChainOfferStepColor::Purple: return Purple;
    case ChainOfferStepColor::Blue: return Blue;
    case ChainOfferStepColor::None:
        throw std::logic_error("OfferEntry.Color is not set - assign a color in the ChainOfferConfig entry.");
    }
    // Reached only by a value outside the enumerators handled above, such as a bad cast from
    // config data.
    throw std::out_of_range("color");
}

// SetParts overwrites the whole parts struct, granter included, so this pointer lasts only if
// injection comes after it. Setup hands the granter to the reward slots, so it has to be in place
// by then.
void ChainOfferStepWidget::Inject(Engine::Container& container) {
    _parts.granter = &container.Resolve<Rewards::RewardGranterService>();
}

// The listener is added once and reads the index and handler at the moment of the click, so Setup
// can bind the card to another step without touching the connection.
void ChainOfferStepWidget::Awake() {
    if (auto* button = _parts.button)
        _click = button->_onClick.AddListener([this] {
            if (_onClicked) _onClicked(_index, RectOf(this));
        });
}

void ChainOfferStepWidget::Setup(const OfferEntry& entry, const std::string& buttonLabel, int index,
                                 std::function<void(int, Engine::RectTransform*)> onClicked) {
    _index = index;
    _onClicked = std::move(onClicked);
    if (_parts.buttonLabel) _parts.buttonLabel->SetText(buttonLabel);
    if (_parts.rewards) _parts.rewards->Setup(&entry.Rewards(), _parts.granter);
    // An entry without a colour throws here, after the index, handler, label and rewards have
    // already been replaced.
    const BackgroundPalette& palette = PaletteFor(entry.Color());
    if (_parts.background) _parts.background->SetColor(palette.Rim);
    if (_parts.upperFill) _parts.upperFill->SetColor(palette.UpperFill);
    if (_parts.lowerFill) _parts.lowerFill->SetColor(palette.LowerFill);
    if (_parts.lowerHighlight) _parts.lowerHighlight->SetColor(palette.LowerHighlight);
}

void ChainOfferStepWidget::SetState(ChainOfferStepState state) {
    GetGameObject().SetActive(state != ChainOfferStepState::Claimed);
    // A claimed card is hidden, so its overlay and button keep their old state until the next call
    // with another state.
    if (state == ChainOfferStepState::Claimed) return;
    if (_parts.lockedOverlay) _parts.lockedOverlay->SetActive(state == ChainOfferStepState::Locked);
    SetInteractable(state == ChainOfferStepState::Available);
}

void ChainOfferStepWidget::SetInteractable(bool interactable) {
    if (_parts.button) _parts.button->SetInteractable(interactable);
}

// Undoes what FadeOut leaves behind, an alpha of 0 with input off, so that a card reused by Setup
// can be seen and clicked.
void ChainOfferStepWidget::ResetFade() {
    if (auto* group = _parts.canvasGroup) {
        group->SetAlpha(1);
        group->SetInteractable(true);
        group->SetBlocksRaycasts(true);
    }
}

void ChainOfferStepWidget::Fade(float to, std::function<void()> done) {
    // Two running fades would both write the same alpha, so the old one ends first.
    _fade.Kill();
    auto* group = _parts.canvasGroup;
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    // With no canvas group or no tween manager there is nothing to animate: the alpha jumps to its
    // end value and the callback runs inside this call. Callers must be ready for that.
    if (!group || !tweens) {
        if (group) group->SetAlpha(to);
        if (done) done();
        return;
    }
    _fade = Frostmere::UI::Tweens::Alpha(*tweens, *group, to, _parts.fadeDuration)
                .SetClock(Engine::TweenClock::Real)
                .OnComplete([done = std::move(done)] {
                    if (done) done();
                });
}

void ChainOfferStepWidget::FadeOut(std::function<void()> done) {
    if (auto* group = _parts.canvasGroup) {
        group->SetInteractable(false);
        group->SetBlocksRaycasts(false);
    }
    Fade(0, std::move(done));
}

void ChainOfferStepWidget::FadeIn(std::function<void()> done) {
    Fade(1, [this, done = std::move(done)] {
        if (auto* group = _parts.canvasGroup) {
            group->SetInteractable(true);
            group->SetBlocksRaycasts(true);
        }
        if (done) done();
    });
}

// ---- Claim animation ----

void ChainOfferClaimAnimator::SetParts(Parts parts) {
    _parts = std::move(parts);
    // Awake plays idle too. If it ran before the parts were set it only cleared the flags, and
    // this call is the one that starts the loop.
    PlayIdle();
}

// Clears the lock's own flags but leaves the pending callback and the backdrop's phase alone, so
// an arrival that ends during a claim does not cut that claim short.
void ChainOfferClaimAnimator::PlayIdle() {
    _burst = _arriving = _progressRunning = false;
    _movedOn.reset();
    auto* skeleton = _parts.skeleton;
    if (!skeleton || !skeleton->HasSkeleton()) return;
    skeleton->GetSkeleton()->SetSlotsToSetupPose(); // the burst left its pieces faded out
    skeleton->GetAnimationState()->SetAnimation(0, _parts.idleAnimation, true);
    skeleton->Refresh();
}

void ChainOfferClaimAnimator::SetShown(bool shown) {
    if (auto* skeleton = _parts.skeleton) skeleton->SetColor({1, 1, 1, shown ? 1.0f : 0.0f});
    // A burst lock with no progress animation and no pending callback is one still waiting for
    // CardsMovedOn. Calling this in that gap brings the idle lock back early, and the later
    // CardsMovedOn then changes only the colour.
    if (_burst && !_progressRunning && !_done) PlayIdle();
}

// Two separate alphas can hide the lock: the graphic's colour, set by SetShown and CardsMovedOn,
// and the slots' own, which the burst fades. A single slot above 0.01 is enough to count as
// visible.
bool ChainOfferClaimAnimator::LockVisible() const {
    auto* skeleton = _parts.skeleton;
    if (!skeleton || !skeleton->HasSkeleton() || !skeleton->GetGameObject().ActiveInHierarchy() || skeleton->GetColor().a <= 0)
        return false;
    const auto& slots = skeleton->GetSkeleton()->Slots();
    return std::any_of(slots.begin(), slots.end(), [](const auto& slot) { return slot.color.a > 0.01f; });
}

void ChainOfferClaimAnimator::PlayClaim(std::function<void()> done) {
    // A claim still pending gets its callback now, before the new one takes its place, so no
    // caller is left waiting.
    if (_done) Finish();
    // An empty callback becomes one that does nothing, because a non-empty _done is what marks a
    // claim as running, both for IsPlaying and for Update.
    _done = done ? std::move(done) : [] {};
    auto* skeleton = _parts.skeleton;
    _arriving = false;
    _movedOn.reset();
    _progressRunning = skeleton && skeleton->HasSkeleton() &&
                       skeleton->GetAnimationState()->SetAnimation(0, _parts.progressAnimation, false);
    _burst = _progressRunning;
    if (_progressRunning) skeleton->Refresh();
    _background = Background::Done;
    if (auto* background = _parts.background) {
        // The state's name must be read before the trigger is set, since Update detects the move
        // by comparing against it and later returns the backdrop to it.
        _previousState = background->GetCurrentStateInfo().name;
        background->SetTrigger(MoveTrigger);
        _backgroundClock = 0;
        _background = Background::Leaving;
    }
    // With neither a progress animation nor a backdrop to wait for, this first update finishes the
    // claim before PlayClaim returns.
    Update();
}

void ChainOfferClaimAnimator::CardsMovedOn(bool lockFollows) {
    if (auto* skeleton = _parts.skeleton) skeleton->SetColor({1, 1, 1, lockFollows ? 1.0f : 0.0f});
    if (!_burst) return;
    if (_progressRunning) {
        // Only the presence of a value matters to Update: a stored false still means that the
        // cards have moved on. Whether the lock is seen was already settled by the colour above.
        _movedOn = lockFollows;
        return;
    }
    Arrive();
}

// Runs even when no locked card follows; the lock then arrives at alpha 0. If the arrival
// animation cannot be set, the idle loop starts directly.
void ChainOfferClaimAnimator::Arrive() {
    _burst = false;
    _movedOn.reset();
    auto* skeleton = _parts.skeleton;
    if (!skeleton || !skeleton->HasSkeleton()) return;
    _arriving = skeleton->GetAnimationState()->SetAnimation(0, _parts.arriveAnimation, false);
    if (!_arriving) return PlayIdle();
    skeleton->Refresh();
}

void ChainOfferClaimAnimator::Update() {
    auto* skeleton = _parts.skeleton;
    // Checked before the early return below, because an arrival normally plays on after the
    // claim's callback has been called and cleared.
    if (_arriving && skeleton && skeleton->GetAnimationState()->IsComplete(0)) PlayIdle();
    if (!_done) return;
    if (_progressRunning && skeleton && skeleton->GetAnimationState()->IsComplete(0)) {
        // The burst lock stays gone until the cards have moved on.
        _progressRunning = false;
        if (_movedOn) Arrive();
    }
    const float dt = GetTime().DeltaTime();
    if (_background == Background::Leaving) {
        const auto state = _parts.background->GetCurrentStateInfo();
        if (state.name != _previousState) {
            // The new state is held for its own length, counted down from the next update. A
            // length of 0.5 at 0.1 seconds a frame lasts about five updates, then the previous
            // state is played from its start.
            _background = Background::Holding;
            _backgroundClock = state.length;
        } else if ((_backgroundClock += dt) >= TransitionTimeoutSeconds) {
            Engine::Log::Warning("{}: '{}' trigger did not leave its starting state within {}s.", "ChainOfferClaimAnimator",
                                 MoveTrigger, TransitionTimeoutSeconds);
            _background = Background::Done;
        }
    } else if (_background == Background::Holding && (_backgroundClock -= dt) <= 0) {
        _parts.background->Play(_previousState, 0);
        _background = Background::Done;
    }
    // The claim ends when both the burst and the backdrop are done, in whichever order; it does
    // not wait for the next lock to arrive.
    if (!_progressRunning && _background == Background::Done) Finish();
}

void ChainOfferClaimAnimator::Finish() {
    // The member is emptied before the call, so a callback that starts another claim finds none
    // pending and its new callback is not wiped afterwards.
    if (auto done = std::exchange(_done, {})) done();
}

// ---- Popup ----

void ChainOfferPopup::SetParts(Parts parts) { _parts = std::move(parts); }

// Records the laid-out places once, before any slide has moved a card. Setup and PlayClaimSequence
// call it as well as Awake, so it does not matter which runs first. A card without a rect gets a
// zero position, which keeps both lists the same length.
void ChainOfferPopup::InitSlots() {
    if (!_slotOrder.empty() || _parts.stepWidgets.empty()) return;
    _slotOrder = _parts.stepWidgets;
    for (auto* widget : _slotOrder) {
        auto* rect = RectOf(widget);
        _slotPositions.push_back(rect ? rect->AnchoredPosition() : Engine::Vector2{});
    }
}

void ChainOfferPopup::Awake() {
    PopupBase::Awake();
    InitSlots();
    if (auto* close = _parts.closeButton) _buttons.push_back(close->_onClick.AddListener([this] { Close(); }));
}

void ChainOfferPopup::OnDestroy() {
    // The slides' callbacks use this popup, so they must not outlive it.
    for (auto& tween : _tweens) tween.Kill();
    _buttons.clear();
    PopupBase::OnDestroy();
}

void ChainOfferPopup::BindSlot(ChainOfferStepWidget& widget, const std::vector<OfferEntry>& entries,
                               const std::vector<std::string>& buttonLabels, int entryIndex, Engine::Vector2 position,
                               bool isCurrent) {
    if (auto* rect = RectOf(&widget)) rect->SetAnchoredPosition(position);
    // A step past the end of the chain hides its card. An entry with no matching label is still
    // shown, with an empty one.
    const bool exists = entryIndex >= 0 && entryIndex < static_cast<int>(entries.size());
    widget.GetGameObject().SetActive(exists);
    if (!exists) return;
    const auto i = static_cast<std::size_t>(entryIndex);
    widget.Setup(entries[i], i < buttonLabels.size() ? buttonLabels[i] : std::string(), entryIndex,
                 [this](int index, Engine::RectTransform* rect) { _clicked(index, rect); });
    widget.SetState(isCurrent ? ChainOfferStepState::Available : ChainOfferStepState::Locked);
}

void ChainOfferPopup::Setup(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels,
                            int currentStepIndex) {
    InitSlots();
    // With five entries, three cards and current step 2, the cards show steps 2, 3 and 4, and only
    // the first is available. At step 4 the first card shows it and the other two are hidden.
    for (std::size_t i = 0; i < _slotOrder.size(); ++i) {
        _slotOrder[i]->ResetFade();
        BindSlot(*_slotOrder[i], entries, buttonLabels, currentStepIndex + static_cast<int>(i), _slotPositions[i], i == 0);
    }
    // The lock needs a step after the current one: with five entries it shows at step 3 (4 < 5)
    // and is hidden at step 4.
    if (_parts.claimAnimator) _parts.claimAnimator->SetShown(currentStepIndex + 1 < static_cast<int>(entries.size()));
}

void ChainOfferPopup::Refresh(const ChainOfferDisplayData& data) {
    if (_parts.countdown) _parts.countdown->StartCountdown(Seconds(data.TimeRemaining));
}

void ChainOfferPopup::PlayClaimSequence(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels,
                                        int newCurrentStepIndex, std::function<void()> done) {
    InitSlots();
    if (_slotOrder.empty()) {
        if (done) done();
        return;
    }
    auto alive = Engine::Ref<Engine::Component>(this);
    // The entries and labels are copied because the fade can outlast this call. If the popup is
    // gone when it ends, nothing more runs, the caller's callback included.
    _slotOrder.front()->FadeOut([this, alive, entries, buttonLabels, newCurrentStepIndex, done = std::move(done)]() mutable {
        if (alive) SlideOn(entries, buttonLabels, newCurrentStepIndex, std::move(done));
    });
}

void ChainOfferPopup::SlideOn(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels,
                              int newCurrentStepIndex, std::function<void()> done) {
    // The claimed card goes to the back and the others slide one place on.
    ChainOfferStepWidget* claimed = _slotOrder.front();
    _slotOrder.erase(_slotOrder.begin());
    _slotOrder.push_back(claimed);
    const std::size_t n = _slotOrder.size() - 1;
    // With three cards, n is 2; when step 1 becomes current, the recycled card takes step 3 in the
    // last place, behind steps 1 and 2.
    const int recycledStep = static_cast<int>(n) + newCurrentStepIndex;
    // The card is moved and refilled while FadeOut still has it at alpha 0, so the jump to the
    // back is not seen.
    BindSlot(*claimed, entries, buttonLabels, recycledStep, _slotPositions[n], false);
    auto* tweens = Frostmere::UI::Tweens::Of(*this);
    for (auto& tween : _tweens) tween.Kill();
    _tweens.clear();
    // Everything below runs together; the last to end finishes the step.
    auto pending = std::make_shared<int>(1);
    // The count starts at 1 for this function itself, so callbacks that run at once cannot end the
    // step early. Two slides and one fade raise it to 4, and the call at the bottom takes off the
    // first. Each copy of this lambda shares the same counter.
    auto finish = [this, pending, steps = static_cast<int>(entries.size()), newCurrentStepIndex, done = std::move(done)] {
        if (--*pending > 0) return;
        // The next card opens only once everything has stopped. Past the last step this is
        // skipped, because SetState would switch a hidden card back on.
        if (newCurrentStepIndex < steps && !_slotOrder.empty()) _slotOrder.front()->SetState(ChainOfferStepState::Available);
        if (_parts.claimAnimator) _parts.claimAnimator->CardsMovedOn(newCurrentStepIndex + 1 < steps);
        if (done) done();
    };
    for (std::size_t i = 0; i < n; ++i) {
        auto* rect = RectOf(_slotOrder[i]);
        // A hidden card has no step to show and adds nothing to the count; BindSlot places it when
        // it is next bound.
        if (!rect || !_slotOrder[i]->GetGameObject().ActiveSelf()) continue;
        if (!tweens) {
            rect->SetAnchoredPosition(_slotPositions[i]);
            continue;
        }
        ++*pending;
        _tweens.push_back(Frostmere::UI::Tweens::Anchored(*tweens, *rect, _slotPositions[i], _parts.slideDuration)
                              .SetEase(Engine::Ease::InOutSine)
                              .OnComplete(finish));
    }
    if (recycledStep < static_cast<int>(entries.size())) {
        ++*pending;
        claimed->FadeIn(finish);
    }
    finish();
}

void ChainOfferPopup::PlayClaimAnimation(std::function<void()> done) {
    if (auto* animator = _parts.claimAnimator) return animator->PlayClaim(std::move(done));
    if (done) done();
}

void ChainOfferPopup::SetInteractable(bool interactable) {
    // The flag makes Close do nothing, but Dismiss goes straight to the base class and still
    // works.
    _isBusy = !interactable;
    if (_parts.closeButton) _parts.closeButton->SetInteractable(interactable);
    // Enabling reaches only the front card, since the cards behind it show locked steps.
    for (auto* widget : _slotOrder) widget->SetInteractable(interactable && widget == _slotOrder.front());
}

// The front card is the claimed one only until SlideOn reorders the cards; after that this returns
// the next step's rect.
Engine::RectTransform* ChainOfferPopup::CurrentClaimedRect() { return _slotOrder.empty() ? nullptr : RectOf(_slotOrder.front()); }

void ChainOfferPopup::OnHide() {
    PopupBase::OnHide();
    if (_parts.tooltip) _parts.tooltip->Hide();
}

void ChainOfferPopup::Close() {
    if (_isBusy) return;
    PopupBase::Close();
}

} // namespace Frostmere::Runtime::Features::ChainOffer::UI
