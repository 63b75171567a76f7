/*
 * Splits the popup into a tree of small components: the popup holds a day tracker and a milestone
 * tracker, and each tracker holds its slots. Every level gets its child objects through SetParts
 * or SetSlots, which must run before Awake and Inject connect to them. Slots know nothing of their
 * position; the day tracker adds the index when it passes a press upwards. Connections and tweens
 * are kept as members so that they can be ended together with the widget whose this pointer they
 * capture.
 */
#pragma once
// The daily login popup: the seven day slots, the milestone track with its bar, the claim button
// and the countdown to the next day. It shows display data and reports presses; the controller
// decides and drives the claim animations.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "game/liveops/daily/DailyLoginRewardController.h"
#include "game/ui/PopupBase.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/TweenButton.h"
#include "game/economy/rewards/ui/RewardPreviewTooltip.h"

namespace Engine {
class SpriteAtlas;
}

namespace Frostmere::Runtime::Features::DailyLoginReward::UI {

// An icon and its amount.
class DailyLoginRewardDailyRewardSlotWidget final : public Engine::Component {
public:
    const char* TypeName() const override { return "DailyLoginRewardDailyRewardSlotWidget"; }
    void SetParts(Engine::Image* icon, Engine::Text* amount);
    void Setup(const Engine::SpriteAtlas* sprites, const std::string& sprite, const std::string& amount);
    void SetAlpha(float alpha);
    const std::string& ShownSprite() const { return _sprite; }

private:
    Engine::Ref<Engine::Image> _icon;
    Engine::Ref<Engine::Text> _amount;
    std::string _sprite;
};

// Shows a day's rewards and, on request, the claimed look with faded rewards and a checkmark. The
// day slot uses it in all three of its states, not just for claimed days.
class DailyLoginRewardClaimedStateWidget final : public Engine::Component {
public:
    // Alpha for the rewards of a claimed day; otherwise Setup uses 1.
    static constexpr float ClaimedAlpha = 0.3f;
    const char* TypeName() const override { return "DailyLoginRewardClaimedStateWidget"; }
    void SetParts(std::vector<DailyLoginRewardDailyRewardSlotWidget*> slots, Engine::GameObject* checkmark,
                  const Engine::SpriteAtlas* atlas);
    void Setup(const DailyLoginRewardDaySlot& slot, const std::vector<std::string>& rewardSprites, bool showClaimedPresentation);
    // Also false if no checkmark was assigned. It reads the checkmark's own active flag, so it can
    // be true while the widget around it is hidden.
    bool CheckmarkShown() const;

private:
    std::vector<Engine::Ref<DailyLoginRewardDailyRewardSlotWidget>> _rewardSlots;
    Engine::Ref<Engine::GameObject> _checkmark;
    // Not owned, so it has to stay alive for as long as Setup is called. Null is allowed and
    // leaves the icons as they are.
    const Engine::SpriteAtlas* _atlas = nullptr;
};

// One day of the track. Refresh picks the look from the day's state, and PlayClaimAnimation
// carries a claimable day over to the claimed look.
class DailyLoginRewardDaySlotWidget final : public Engine::Component {
public:
    // Recorded by PlayClaimAnimation itself, without going through SetTrigger, so it is never left
    // pending.
    static constexpr const char* ClaimTrigger = "Claim";
    static constexpr const char* ClaimableTrigger = "Claimable";
    static constexpr float ClaimSeconds = 0.5f;
    const char* TypeName() const override { return "DailyLoginRewardDaySlotWidget"; }
    // Raw pointers that SetParts turns into Refs. Any of them may stay null; without
    // stateClaimable, though, a claim completes with no animation.
    struct Parts {
        Engine::GameObject* stateLocked = nullptr;
        Engine::Text* lockedDayLabel = nullptr;
        Engine::GameObject* stateClaimed = nullptr;
        DailyLoginRewardClaimedStateWidget* claimedStateWidget = nullptr;
        Engine::GameObject* stateClaimable = nullptr;
        Engine::Text* claimableOverlayDayLabel = nullptr;
        Engine::Button* claimButton = nullptr;
    };
    void SetParts(const Parts& parts);
    void Refresh(const DailyLoginRewardDaySlot& slot, const std::vector<std::string>& rewardSprites);
    // onComplete may be empty. It runs before this call returns if the animation cannot play, and
    // otherwise after ClaimSeconds; it does not run if the slot is disabled or claimed again in
    // the meantime.
    void PlayClaimAnimation(std::function<void()> onComplete);
    void SetInteractable(bool value);
    CallbackList<>& OnClaimPressed() { return _onClaimPressed; }
    // Reads Locked until the first Refresh.
    DailyLoginRewardDayState ShownState() const { return _state; }
    // The trigger the slot's look was last given (kept while inactive, played when enabled).
    const std::string& LastTrigger() const { return _lastTrigger; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetTrigger(const char* trigger);
    void ClearTriggers();
    void ApplyTrigger(const std::string& trigger);

    Engine::Ref<Engine::GameObject> _stateLocked, _stateClaimed, _stateClaimable;
    Engine::Ref<Engine::Text> _lockedDayLabel, _claimableOverlayDayLabel;
    Engine::Ref<DailyLoginRewardClaimedStateWidget> _claimedStateWidget;
    Engine::Ref<Engine::Button> _claimButton;
    CallbackList<> _onClaimPressed;
    // The single claim punch and the endless breath. Both change the slot's scale, so the breath
    // must be stopped before the punch starts.
    Engine::Tween _claimRoutine, _glow;
    // An empty _pendingTrigger means nothing waits for OnEnable. _lastTrigger changes only when a
    // trigger is really applied, so the two can differ while the slot is inactive.
    std::string _pendingTrigger, _lastTrigger;
    DailyLoginRewardDayState _state = DailyLoginRewardDayState::Locked;
    // What the last Refresh was given, kept with _sprites so that the slot can redraw itself after
    // a claim.
    DailyLoginRewardDaySlot _slot;
    std::vector<std::string> _sprites;
    Engine::Connection _click;
};

// Connects day indices with slot widgets: data and animation requests go down by index, and a
// slot's press comes back up with its index added.
class DailyLoginRewardDayTrackerWidget final : public Engine::Component {
public:
    const char* TypeName() const override { return "DailyLoginRewardDayTrackerWidget"; }
    void SetSlots(std::vector<DailyLoginRewardDaySlotWidget*> slots);
    void Setup(const Engine::SpriteAtlas* sprites) { _sprites = sprites; }
    void Refresh(const std::vector<DailyLoginRewardDaySlot>& days);
    void PlaySlotAnimation(int dayIndex, std::function<void()> onComplete);
    void SetClaimButtonsInteractable(bool value);
    CallbackList<int>& OnClaimPressed() { return _onClaimPressed; }
    // Null stands both for an index out of range and for an empty place in the list, so callers
    // need one check.
    DailyLoginRewardDaySlotWidget* Slot(std::size_t i) const { return i < _daySlots.size() ? _daySlots[i].Get() : nullptr; }
    // The sprites a day slot shows: a chest's one, else one per entry.
    static std::vector<std::string> RewardSprites(const DailyLoginRewardDaySlot& slot);

private:
    std::vector<Engine::Ref<DailyLoginRewardDaySlotWidget>> _daySlots;
    // One connection for each slot that is not null, so an index here need not match the index in
    // _daySlots.
    std::vector<Engine::Connection> _clicks;
    CallbackList<int> _onClaimPressed;
    const Engine::SpriteAtlas* _sprites = nullptr;
};

// One milestone with its threshold, glow and checkmark. It can take new data without showing an
// unlock yet, which lets the tracker time the reveal to the bar.
class DailyLoginRewardMilestoneSlotWidget final : public Engine::Component {
public:
    static constexpr const char* ClaimableTrigger = "Claimable";
    static constexpr const char* ClaimTrigger = "Claim";
    // The Snap names come from Refresh and set a look without movement. ClaimableTrigger gives the
    // glow of SnapClaimable plus a punch.
    static constexpr const char* SnapClaimableTrigger = "SnapClaimable";
    static constexpr const char* SnapClaimedTrigger = "SnapClaimed";
    static constexpr const char* SnapDefaultTrigger = "SnapDefault";
    const char* TypeName() const override { return "DailyLoginRewardMilestoneSlotWidget"; }
    struct Parts {
        Engine::Text* thresholdLabel = nullptr;
        Engine::GameObject* chest = nullptr;
        Engine::GameObject* glow = nullptr;
        Engine::GameObject* checkmark = nullptr;
        Engine::Button* iconTapButton = nullptr;
        Engine::RectTransform* tooltipTarget = nullptr;
        Rewards::RewardPreviewTooltipWidget* tooltip = nullptr;
    };
    void SetParts(const Parts& parts);
    // Keeps the address only, so the service must outlive the slot.
    void Bind(const Rewards::RewardGranterService& granterService) { _granterService = &granterService; }
    // A caller that passes true for an uncollected milestone takes on the duty of calling
    // PlayUnlockAnimation later, or the slot stays in its old look.
    void Refresh(const DailyLoginRewardMilestoneSlot& slot, bool suppressUnlockReveal);
    // A tap on an uncollected milestone's chest previews what it holds.
    void HandleIconTap();
    // Going through SetTrigger means that the reveal of an inactive slot waits for OnEnable
    // instead of being lost.
    void PlayUnlockAnimation() { SetTrigger(ClaimableTrigger); }
    void PlayClaimAnimation(std::function<void()> onComplete);
    const std::string& LastTrigger() const { return _lastTrigger; }
    // In seconds, read when a claim starts, so a change does not affect one already running.
    float _claimAnimationDuration = 1.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetTrigger(const char* trigger);
    void ApplyTrigger(const std::string& trigger);
    Engine::Ref<Engine::Button> _iconTapButton;
    Engine::Ref<Engine::RectTransform> _tooltipTarget;
    Engine::Ref<Rewards::RewardPreviewTooltipWidget> _tooltip;
    // Null until Bind is called; taps show no preview before that.
    const Rewards::RewardGranterService* _granterService = nullptr;
    Engine::Connection _iconTap;
    Engine::Ref<Engine::Text> _thresholdLabel;
    Engine::Ref<Engine::GameObject> _chest, _glow, _checkmark;
    Engine::Tween _claimRoutine, _pulse;
    std::string _pendingTrigger, _lastTrigger;
    DailyLoginRewardMilestoneSlot _slot;
};

// Fills the progress bar and reveals each newly reached milestone as the bar passes its threshold.
class DailyLoginRewardMilestoneTrackerWidget final : public Engine::Component {
public:
    const char* TypeName() const override { return "DailyLoginRewardMilestoneTrackerWidget"; }
    void SetParts(std::vector<DailyLoginRewardMilestoneSlotWidget*> slots, Frostmere::UI::WidthProgressBar* bar,
                  Engine::Text* label);
    // Equal progress values draw the result at once. Different ones start a fill of _fillDuration
    // seconds, which also counts downwards if the new progress is lower.
    void Refresh(const std::vector<DailyLoginRewardMilestoneSlot>& milestones, int milestoneProgress, int animateFromProgress);
    void PlayMilestoneSlotAnimation(int index, std::function<void()> onComplete);
    // One bar step (the fill tween calls it; tests call it to move the bar by hand).
    void StepFill(float value);
    // The reveals still owed by the current fill; an entry leaves the list when StepFill reaches
    // its threshold.
    const std::vector<std::pair<int, int>>& PendingUnlocks() const { return _pendingUnlocks; }
    float _fillDuration = 0.4f;

private:
    std::vector<Engine::Ref<DailyLoginRewardMilestoneSlotWidget>> _milestoneSlots;
    Engine::Ref<Frostmere::UI::WidthProgressBar> _progressBar;
    Engine::Ref<Engine::Text> _progressLabel;
    Engine::Tween _fillTween;
    std::vector<std::pair<int, int>> _pendingUnlocks; // threshold, slot index
};

// Joins both trackers, the buttons and the timer behind the interface that the controller talks
// to. Presses are only passed on; the close button is the one it acts on itself.
class DailyLoginRewardPopup final : public Frostmere::UI::PopupBaseOf<DailyLoginRewardPopup>, public IDailyLoginRewardPopup {
public:
    const char* TypeName() const override { return "DailyLoginRewardPopup"; }
    struct Parts {
        DailyLoginRewardDayTrackerWidget* dayTracker = nullptr;
        DailyLoginRewardMilestoneTrackerWidget* milestoneTracker = nullptr;
        Frostmere::UI::TweenButton* claimButton = nullptr;
        Frostmere::UI::TweenButton* closeButton = nullptr;
        Utility::CountdownTimerLabel* timerLabel = nullptr;
    };
    void SetParts(const Parts& parts);
    void Construct(const Engine::SpriteAtlas* sprites, const IDailyLoginRewardClock* clock);
    void Inject(Engine::Container& container) override;

    CallbackList<int>& OnDayClaimPressed() override { return _onDayClaimPressed; }
    CallbackList<>& OnClaimButtonPressed() override { return _onClaimButtonPressed; }
    CallbackList<>& OnHidden() override { return _onHidden; }
    void ResetForShow() override;
    void Refresh(const DailyLoginRewardDisplayData& data) override;
    void SchedulePlainShowCatchUp(const DailyLoginRewardDisplayData& data, int animateMilestoneFromProgress) override;
    // Starts the milestone fill immediately, whereas SchedulePlainShowCatchUp holds it back until
    // the popup has been shown.
    void RefreshMilestones(const DailyLoginRewardDisplayData& data, int animateFromProgress);
    void SetClaimButtonsInteractable(bool value) override;
    void PlaySlotAnimation(int dayIndex, std::function<void()> onComplete) override;
    void PlayMilestoneSlotAnimation(int index, std::function<void()> onComplete) override;
    float DailyToMilestoneClaimDelay() const override { return _dailyToMilestoneClaimDelay; }
    bool IsShownInScene() const override;
    void Show(const std::string& reason) override { PopupBase::Show(reason); }
    void Close() override { PopupBase::Close(); }
    // Takes a pending catch-up at once, as the end of the show animation does.
    void RunPendingCatchUp();

    // Seconds between OnShown and the start of the milestone catch-up, counted on the real clock.
    float _preMilestoneDelay = 0.15f;
    // The popup does not wait on this itself; it only hands the value out through
    // DailyToMilestoneClaimDelay.
    float _dailyToMilestoneClaimDelay = 0.7f;

    void Awake() override;
    void OnDestroy() override;

protected:
    void OnShow() override;
    void OnShown() override;
    void OnHide() override;

private:
    Parts _parts;
    Engine::Ref<DailyLoginRewardDayTrackerWidget> _dayTracker;
    Engine::Ref<DailyLoginRewardMilestoneTrackerWidget> _milestoneTracker;
    Engine::Ref<Frostmere::UI::TweenButton> _claimButton, _closeButton;
    Engine::Ref<Utility::CountdownTimerLabel> _timerLabel;
    // Not owned. While it is null, OnShow starts no countdown.
    const IDailyLoginRewardClock* _time = nullptr;
    // These three belong together: scheduling sets them and RunPendingCatchUp uses them up. The
    // separate flag is needed because 0 is a valid starting progress and cannot stand for nothing
    // pending.
    DailyLoginRewardDisplayData _pendingShowCatchUpData;
    int _pendingShowCatchUpFromProgress = 0;
    bool _hasPendingShowCatchUp = false;
    Engine::Tween _catchUpDelay;
    CallbackList<int> _onDayClaimPressed;
    CallbackList<> _onClaimButtonPressed, _onHidden;
    // The popup's subscriptions to the day tracker and its two buttons, held until OnDestroy
    // clears them.
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Runtime::Features::DailyLoginReward::UI
