/*
 * Declares a chain of three components: the popup answers the controller's interface, the tracker
 * maps day indexes to pads, and each pad draws one day. Child parts are held through Engine::Ref
 * and checked before use, so an unassigned part is mostly skipped. The service and the reward
 * granter are plain pointers that the components do not own, so both must outlive them. Calls are
 * expected in the order SetParts, Inject, Setup, then refreshes and claim steps.
 */
#pragma once
// The welcome-back gift's popup: seven day pads, the day that can be taken now, and a tap
// anywhere to take it. During a claim a pad plays two steps (after the tap, after the reward
// screens), then the popup closes by itself.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "game/liveops/welcomeback/WelcomeBackGift.h"
#include "game/ui/PopupBase.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/economy/rewards/ui/RewardWidgets.h"

#include <array>
#include <string>
#include <vector>

namespace Engine {
class Button;
class GameObject;
class Text;
} // namespace Engine

namespace Frostmere::Runtime::Features::Rewards {
class LiveOpsRewardEntryWidget;
class RewardGranterService;
class RewardPadStateTint;
} // namespace Frostmere::Runtime::Features::Rewards

namespace Frostmere::Runtime::Features::WelcomeBackGift::UI {

// One claim step of a pad: what it plays, and how long the claim waits for it.
struct WelcomeBackGiftAnimationHook {
    // May be empty; the step then just waits.
    std::function<void()> _onPlay;
    // Independent of what is played: zero or less lets the claim go on at once, even if the effect
    // is still running.
    float _duration = 0;
    const std::function<void()>& OnPlay() const { return _onPlay; }
    float Duration() const { return _duration; }
};

// One day's pad. It remembers its last state and holds back state events while it is inactive,
// then plays them when enabled.
class WelcomeBackGiftDaySlotWidget final : public Engine::Component {
public:
    const char* TypeName() const override { return "WelcomeBackGiftDaySlotWidget"; }
    // Parts may be null, with two exceptions checked at layout: a day with listed rewards needs
    // the container, and one with Auto x3 needs the badge.
    struct Parts {
        Engine::Text* dayLabel = nullptr;
        Engine::GameObject* claimableState = nullptr;
        Engine::GameObject* claimedState = nullptr;
        Rewards::LiveOpsRewardEntryWidget* rewardsContainer = nullptr;
        Engine::GameObject* autoTripleBadge = nullptr;
        Engine::Text* autoTripleDurationLabel = nullptr;
        Engine::GameObject* noRewardIcon = nullptr;
    };
    void SetParts(const Parts& parts);
    void Bind(const Rewards::RewardGranterService& granter) { _rewardGranterService = &granter; }
    // The day number counts from 1. A null reward throws, as does one the pad has no parts for.
    void Setup(int dayNumber, const WelcomeBackGiftDayReward* dayReward, bool isClaimed, bool isClaimable);
    void SetState(bool isClaimed, bool isClaimable);
    void PlayAfterTapAnimation(Done done) { PlayHook(_afterTapAnimation, std::move(done)); }
    void PlayAfterRewardScreenAnimation(Done done) { PlayHook(_afterRewardScreenAnimation, std::move(done)); }

    // False on a claimed day, even if SetState was told it is claimable.
    bool IsClaimable() const { return _isClaimable; }
    bool IsClaimed() const { return _isClaimed; }
    bool AutoTripleShown() const;
    bool NoRewardShown() const;
    const std::string& AutoTripleLabel() const;
    // A chest counts as one and Auto x3 is not counted, so this can differ from the number of
    // configured rewards.
    std::size_t ShownRewardCount() const { return _shown.Rewards.size(); }

    // The pad's "editor events": what plays when it turns claimable or claimed.
    CallbackList<> _onClaimableShown, _onClaimableHidden, _onAutoRewardIdleShown, _onAutoRewardClaimedShown;
    WelcomeBackGiftAnimationHook _afterTapAnimation, _afterRewardScreenAnimation;

    void OnEnable() override;
    void OnDestroy() override;

private:
    void Dispatch();
    void ApplyTints();
    void PlayHook(const WelcomeBackGiftAnimationHook& hook, Done done);
    void LayOutRewards(int dayNumber, const WelcomeBackGiftDayReward& dayReward);

    Engine::Ref<Engine::Text> _dayLabel, _autoTripleDurationLabel;
    Engine::Ref<Engine::GameObject> _claimableState, _claimedState, _autoTripleBadge, _noRewardIcon;
    Engine::Ref<Rewards::LiveOpsRewardEntryWidget> _rewardsContainer;
    const Rewards::RewardGranterService* _rewardGranterService = nullptr;
    LiveOpsReward _shown;
    // _hasState turns true at the first SetState and stays so; until then OnEnable plays nothing.
    bool _hasState = false, _isClaimable = false, _isClaimed = false;
    bool _stateEventPending = false, _autoRewardStateEventPending = false;
    Engine::Tween _hookWait;
    // The waiting caller's callback, run by the timer, by the next step or by OnDestroy, whichever
    // comes first.
    Done _hookDone;
};

class WelcomeBackGiftDayTrackerWidget final : public Engine::Component {
public:
    const char* TypeName() const override { return "WelcomeBackGiftDayTrackerWidget"; }
    void SetSlots(std::vector<WelcomeBackGiftDaySlotWidget*> slots);
    void Refresh(IWelcomeBackGiftService& service);
    void PlayAfterTapAnimation(int dayIndex, Done done);
    void PlayAfterRewardScreenAnimation(int dayIndex, Done done);
    // Counts from 0, so the seventh day is Slot(6); null when out of range or when the pad is
    // gone.
    WelcomeBackGiftDaySlotWidget* Slot(int i) const;

private:
    // Position is the day index, so the order given to SetSlots matters. Refresh throws unless
    // there are exactly seven.
    std::vector<Engine::Ref<WelcomeBackGiftDaySlotWidget>> _daySlots;
};

class WelcomeBackGiftPopup final : public Frostmere::UI::PopupBaseOf<WelcomeBackGiftPopup>, public IWelcomeBackGiftPopup {
public:
    const char* TypeName() const override { return "WelcomeBackGiftPopup"; }
    std::string AnalyticsName() const override { return "welcome_back_gift"; }
    void SetParts(WelcomeBackGiftDayTrackerWidget* tracker, Engine::Button* tapArea, Engine::GameObject* tapToClaim);
    void Inject(Engine::Container& container) override;

    CallbackList<>& OnClaimPressed() override { return _onClaimPressed; }
    void Setup(IWelcomeBackGiftService& service) override;
    // Throws if Setup has not been called; a track the pads cannot show is logged instead.
    void Refresh();
    void SetInteractable(bool value) override;
    // Does nothing while the popup is busy, so a claim cannot be cut short by closing.
    void Close() override;
    void PlayAfterTapAnimation(int dayIndex, Done done) override;
    void PlayAfterRewardScreenAnimation(int dayIndex, Done done) override;
    void CloseAfterDelay() override;
    bool IsShowing() const override;
    void Show(const std::string& reason) override { PopupBase::Show(reason); }
    bool IsBusy() const { return _isBusy; }
    bool HintShown() const;
    WelcomeBackGiftDayTrackerWidget* Tracker() const { return _dayTrackerWidget.Get(); }
    void HandleTap();

    // Delay between CloseAfterDelay and the close, read when the wait starts; a later change does
    // not affect a running one.
    float _closeDelayAfterClaim = 0.75f;

    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Ref<WelcomeBackGiftDayTrackerWidget> _dayTrackerWidget;
    Engine::Ref<Engine::Button> _tapArea;
    Engine::Ref<Engine::GameObject> _tapToClaimContainer;
    // Null until Setup; a tap before that closes the popup.
    IWelcomeBackGiftService* _service = nullptr;
    // Set through SetInteractable(false), which also turns off the tap area.
    bool _isBusy = false;
    Engine::Tween _closeDelay;
    CallbackList<> _onClaimPressed;
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Runtime::Features::WelcomeBackGift::UI
