/*
 * Opens the daily login popup when the service's rules allow it and carries a claim from the
 * button press to the reward screens. The end of preloading and each entry into the menu run the
 * same flow, which initializes the service if needed and then tries to show the popup. A claim is
 * saved before its animations start; they only count down to the moment when pending rewards are
 * checked. _isClaiming covers that stretch, and _claimToken ties the callbacks to the claim that
 * started them. Initialize has to run before Start, which depends on the enabled flag it reads.
 */
#include "game/liveops/daily/DailyLoginRewardController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Frostmere::Runtime::Features::DailyLoginReward {

namespace {

// Drops the event when there is no meta analytics object.
void SendAnalytics(Analytics::IGameAnalytics& analytics, int dayNumber, int weekNumber, const char* type) {
    if (auto* meta = analytics.MetaOrNull()) meta->DailyLoginReward(dayNumber, weekNumber, type);
}

} // namespace

DailyLoginRewardController::DailyLoginRewardController(const DailyLoginRewardConfig& config, DailyLoginRewardService& service,
                                                       DailyLoginRewardViews views, Rewards::RewardGranterService& granterService,
                                                       Rewards::RewardGranterController& granterController,
                                                       const Engine::Time* time, Analytics::IGameAnalytics& analytics)
    : _config(config), _service(service), _views(views), _granterService(granterService), _granterController(granterController),
      _time(time), _analytics(analytics) {}

DailyLoginRewardController::~DailyLoginRewardController() = default;

void DailyLoginRewardController::Initialize() { _isEnabled = _config.IsEnabled().Get(); }

// When the feature is disabled nothing is connected and both view pointers stay null, which the
// other methods treat as having no view.
void DailyLoginRewardController::Start() {
    if (!_isEnabled) return;
    _popup = &_views.popup;
    // A day slot passes its own index, and RequestClaim turns down any but the current one.
    _connections.push_back(_popup->OnDayClaimPressed().Add([this](int index) { RequestClaim(index); }));
    _connections.push_back(_popup->OnClaimButtonPressed().Add([this] { RequestClaim(_service.CurrentDayIndex()); }));
    _connections.push_back(_popup->OnHidden().Add([this] { OnPopupHidden(); }));
    _menuButton = &_views.menuButton;
    _connections.push_back(_menuButton->OnClick().Add([this] { OpenFromMenu(); }));
    _menuButton->SetRequestShow(true);
    _connections.push_back(_service.OnStateChanged().Add([this] { OnStateChanged(); }));
    _connections.push_back(EventBus<PreloadingCompleteEvent>::Register(this, &DailyLoginRewardController::RunRewardFlow));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &DailyLoginRewardController::OnGameStateChanged));
}

void DailyLoginRewardController::Tick() {
    if (_time) Advance(_time->UnscaledDeltaTime());
}

void DailyLoginRewardController::Advance(float realSeconds) {
    if (_claimDelay < 0) return;
    _claimDelay -= realSeconds;
    if (_claimDelay > 0) return;
    // Cleared before the animations start, so a delay set by a new claim during their callbacks is
    // not overwritten. With a delay of 0.5 and steps of 0.2, the third step gets here.
    _claimDelay = -1;
    StartMilestoneAnimations();
}

void DailyLoginRewardController::Dispose() {
    if (!_isEnabled) return;
    _claimDelay = -1;
    // Animation callbacks that arrive later find the token expired and return before using this
    // object.
    _claimToken.reset();
    _connections.clear();
    _popup = nullptr;
    _menuButton = nullptr;
}

// If the server time is not valid yet, nothing happens, and the next entry into the menu tries
// again.
void DailyLoginRewardController::RunRewardFlow() {
    if (!_isEnabled || !_service.IsTimeAvailable()) return;
    if (!_service.IsInitialized()) _service.Initialize();
    TryShowPopup();
    RefreshMenuTimer();
}

void DailyLoginRewardController::RefreshMenuTimer() {
    if (!_menuButton || !_service.IsTimeAvailable()) return;
    const DateTime now = _service.Now();
    // Time left until the next UTC midnight: at 21:30 it is two and a half hours. Using one
    // reading for both dates keeps the result above zero.
    _menuButton->SetRemainingTime(now.Date() + TimeSpan::FromDays(1) - now);
}

void DailyLoginRewardController::OnGameStateChanged(const GameStateChangedEvent& e) {
    if (e.state == GameState::Menu) RunRewardFlow();
}

void DailyLoginRewardController::TryShowPopup() {
    if (!_service.IsTimeAvailable() || _popupShownThisSession || !_service.IsInitialized()) return;
    if (_service.IsD0() || _service.HasClaimedToday()) return;
    // The reset comes before the display data is built, so after a missed day the popup opens on
    // the first day.
    if (!_config.NoResetOnMissedDays().Get() && _service.GetMissedDayCount() > 0) _service.ResetDailyStreak();
    // Read before MarkPopupShown raises it, so the popup can animate from the old value to the new
    // one, such as 3 to 4.
    const int fromProgress = _service.MilestoneProgress();
    _popupShownThisSession = true;
    _service.MarkPopupShown();
    if (!_popup) return;
    const auto data = BuildDisplayData();
    _popup->ResetForShow();
    _popup->SchedulePlainShowCatchUp(data, fromProgress);
    _popup->Show("auto");
}

void DailyLoginRewardController::OpenFromMenu() {
    if (!_isEnabled || !_popup || !_service.IsTimeAvailable()) return;
    if (!_service.IsInitialized()) _service.Initialize();
    // A running claim or a popup already in the scene keeps the display it has.
    if (!_service.IsInitialized() || _isClaiming || _popup->IsShownInScene()) return;
    if (!_service.HasClaimedToday() && !_config.NoResetOnMissedDays().Get() && _service.GetMissedDayCount() > 0)
        _service.ResetDailyStreak();
    const auto data = BuildDisplayData();
    _popup->ResetForShow();
    // Opening from the menu does not mark the popup as shown, so it adds no progress. Start and
    // end values are equal and there is nothing to animate.
    _popup->SchedulePlainShowCatchUp(data, data.MilestoneProgress);
    _popup->Show("menu_button_click");
}

DailyLoginRewardDisplayData DailyLoginRewardController::BuildDisplayData() const {
    DailyLoginRewardDisplayData data;
    const int current = _service.CurrentDayIndex();
    // The first day's track is shown but not yet claimable.
    const bool claimable = !_service.HasClaimedToday() && !_service.IsD0();
    const auto& days = _config.DailyRewards();
    for (std::size_t i = 0; i < days.size(); ++i) {
        DailyLoginRewardDaySlot slot;
        const int index = static_cast<int>(i);
        slot.DayNumber = index + 1;
        slot.Reward = days[i];
        // With index 2 on a claimable day, slots 0 and 1 are claimed, 2 is claimable and the rest
        // are locked. Once it is claimed the index is 3, and that slot stays locked until
        // midnight. After the seventh claim the index is 0, so no slot shows as claimed.
        slot.State = index < current    ? DailyLoginRewardDayState::Claimed
                     : index == current ? (claimable ? DailyLoginRewardDayState::Claimable : DailyLoginRewardDayState::Locked)
                                        : DailyLoginRewardDayState::Locked;
        if (!days[i].Reward().Rewards.empty()) {
            try {
                slot.ResolvedRewards = _granterService.ResolveRewardsForPlayer(days[i].Reward().Rewards);
            } catch (const std::logic_error&) {
                // A kind this build cannot grant: the slot shows the configured entries.
            }
        }
        data.Days.push_back(std::move(slot));
    }
    const auto& milestones = _config.Milestones();
    const auto* flags = _service.MilestonesCollected();
    const int progress = _service.MilestoneProgress();
    for (std::size_t i = 0; i < milestones.size(); ++i) {
        DailyLoginRewardMilestoneSlot slot;
        slot.Index = static_cast<int>(i);
        slot.Data = milestones[i];
        slot.IsUnlocked = progress >= milestones[i].DayThreshold();
        // A milestone without a matching flag reads as not collected.
        slot.IsCollected = flags && i < flags->size() && (*flags)[i];
        data.Milestones.push_back(std::move(slot));
    }
    data.MilestoneProgress = progress;
    return data;
}

// One-based position of the first milestone whose threshold reaches the progress. Thresholds 7, 14
// and 21 give 1 at progress 7, 2 at 8, and 3 at 30, where the list's length is used. An empty list
// gives 0. The thresholds are expected in rising order.
int DailyLoginRewardController::MilestoneWeekNumber(const std::vector<DailyLoginRewardEntry>& milestones, int progress) {
    for (std::size_t i = 0; i < milestones.size(); ++i)
        if (milestones[i].DayThreshold() >= progress) return static_cast<int>(i) + 1;
    return static_cast<int>(milestones.size());
}

void DailyLoginRewardController::OnStateChanged() {
    RefreshMenuTimer();
    if (_isClaiming || !_popup) return;
    _popup->Refresh(BuildDisplayData());
}

void DailyLoginRewardController::RequestClaim(int dayIndex) {
    if (_isClaiming || !_service.IsInitialized() || dayIndex != _service.CurrentDayIndex() || _service.HasClaimedToday() ||
        _service.IsD0())
        return;
    const DailyLoginRewardEntry* day = _service.GetCurrentDayReward();
    if (!day || day->Reward().Rewards.empty()) return;

    // Taken before anything is marked: it supplies the unlocked milestones, and collecting the
    // last of them would set progress to 0 and spoil the week number below.
    const auto display = BuildDisplayData();
    _claim = Claim{};
    _claim.dayIndex = dayIndex;
    _claim.weekNumber = MilestoneWeekNumber(_config.Milestones(), _service.MilestoneProgress());
    for (const auto& slot : display.Milestones)
        if (slot.IsUnlocked && !slot.IsCollected) _claim.milestones.push_back(slot.Index);
    // Set before the service changes anything, so its state callbacks leave the popup's display
    // alone and a second press is refused.
    _isClaiming = true;

    // The day's mark, the milestones' marks and every queued reward land together or not at all:
    // a kill anywhere never leaves a day claimable with its reward already queued.
    {
        LocalStorage::Transaction step;
        const Rewards::RewardTransactionInfo dayContext("daily_login_reward", fmt::format("dlr_day_{}", dayIndex + 1), "", "");
        _granterService.SavePendingRewards(day->Reward(), &dayContext);
        _service.ClaimDailyReward();
        const Rewards::RewardTransactionInfo milestoneContext("daily_login_reward_milestone", "dlr_milestone", "", "");
        std::vector<int> claimed;
        for (int index : _claim.milestones) {
            // A milestone the service refuses gets no reward and leaves the list, so the
            // animations and their count match what was queued.
            if (!_service.ClaimMilestoneReward(index)) continue;
            _granterService.SavePendingRewards(_config.Milestones()[static_cast<std::size_t>(index)].Reward(), &milestoneContext);
            claimed.push_back(index);
        }
        _claim.milestones = std::move(claimed);
        if (!step.Commit()) Engine::Log::Warning("[DLR] The claim is held in memory until the disk takes it");
    }
    Engine::Log::Info("[DLR] Day {} claimed, {} milestone(s) with it", dayIndex + 1, _claim.milestones.size());

    // One for the day and one for each milestone: with two milestones, the third finished
    // animation ends the claim.
    _claim.running = static_cast<int>(_claim.milestones.size()) + 1;
    // Each claim gets a new token, held weakly by its callbacks, so a late callback from an
    // earlier claim cannot count down this one.
    _claimToken = std::make_shared<int>(0);
    if (!_popup) {
        FinishClaim();
        return;
    }
    _popup->SetClaimButtonsInteractable(false);
    std::weak_ptr<int> token = _claimToken;
    _popup->PlaySlotAnimation(dayIndex, [this, token] {
        if (token.expired()) return;
        SendAnalytics(_analytics, _claim.dayIndex + 1, _claim.weekNumber, "daily");
        AnimationDone();
    });
    // The delay runs from the start of the day's animation, not from its end, so the two may
    // overlap.
    if (!_claim.milestones.empty()) _claimDelay = _popup ? _popup->DailyToMilestoneClaimDelay() : 0;
}

void DailyLoginRewardController::StartMilestoneAnimations() {
    if (!_isClaiming || !_popup) return;
    std::weak_ptr<int> token = _claimToken;
    for (int index : _claim.milestones) {
        SendAnalytics(_analytics, _claim.dayIndex + 1, index + 1, "milestone");
        _popup->PlayMilestoneSlotAnimation(index, [this, token] {
            if (!token.expired()) AnimationDone();
        });
        // The callback may have run inside the call and ended the claim, or a new claim may have
        // replaced the list, so the loop must not read it again.
        if (token.expired()) return;
    }
}

void DailyLoginRewardController::AnimationDone() {
    if (!_isClaiming || --_claim.running > 0) return;
    FinishClaim();
}

void DailyLoginRewardController::FinishClaim() {
    // The claim is closed before the rewards are checked, so whatever that check triggers finds no
    // claim running.
    _isClaiming = false;
    _claimDelay = -1;
    _claimToken.reset();
    _granterController.CheckPendingRewards(
        // The popup waits under the reward screens (hidden, or back in the queue): it goes too.
        [this] {
            if (_popup) _popup->Close();
        },
        {}, _popup != nullptr, false);
}

void DailyLoginRewardController::OnPopupHidden() {
    // Closed while its animations ran: they will not finish, but the claim is already saved,
    // so the reward screens still come now rather than next session.
    if (!_isClaiming || (_popup && _popup->IsShownInScene())) return;
    // This also drops the token, so leftover animation callbacks cannot finish the claim a second
    // time.
    FinishClaim();
}

} // namespace Frostmere::Runtime::Features::DailyLoginReward
