/*
 * Sells and pays out the chain's steps while its weekly window is open. EvaluateSchedule is the
 * hub: the timer, menu events, button presses and sale checks all go through it, and it resets
 * progress, updates availability and raises the pending popup. A claim advances the service, whose
 * callback queues the rewards within the same transaction; the groups are then presented one after
 * another, and FinishClaim unlocks the popup once both cards and animation are done. Initialize
 * must come before Start, and Dispose drops the handlers and sale rules that point back here.
 */
#include "game/liveops/chain/ChainOfferController.h"

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Time.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/liveops/offers/OfferProduct.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <algorithm>
#include <exception>
#include <fmt/format.h>

namespace Frostmere::Runtime::Features::ChainOffer {

using Analytics::ChainOfferEventType;
using Rewards::RewardPresentation;

// The references are kept, not copied, so the config, service, clock, views and trackers must
// outlive the controller. Only time may be null.
ChainOfferController::ChainOfferController(const ChainOfferConfig& config, ChainOfferService& service,
                                           const ScheduledOffers::IOfferClock& clock, ChainOfferViews views,
                                           Rewards::RewardGranterController& rewardGranterController,
                                           const ILevelsProgressionTracker& levelsTracker, const IAttemptTracker& attemptTracker,
                                           const Engine::Time* time, Analytics::IGameAnalytics& analytics)
    : _config(config), _service(service), _clock(clock), _views(views), _rewardGranterController(rewardGranterController),
      _levelsTracker(levelsTracker), _attemptTracker(attemptTracker), _time(time), _analytics(analytics) {}

ChainOfferController::~ChainOfferController() {
    // The sale rules capture this controller, so they must not outlive it. After Dispose the list
    // is already empty and the loop does nothing.
    for (auto* product : _gateProducts) product->SetSaleRule({});
}

void ChainOfferController::Initialize() {
    _isEnabled = _config.IsEnabled();
    if (!_isEnabled) return;
    const auto& lesser = _config.LesserDiamondsEntries();
    // The saved step counts positions in the main list: a shorter or longer variant would pay the
    // wrong steps, so the chain stays off until the two lists agree.
    if (!lesser.empty() && lesser.size() != _config.Entries().size()) {
        Engine::Log::Warning(
            "[ChainOfferController] The lesser-diamonds list has {} steps and the main list {}: the chain offer stays off",
            lesser.size(), _config.Entries().size());
        _isEnabled = false;
        return;
    }
    if (_config.Entries().empty()) {
        Engine::Log::Warning("[ChainOfferController] The chain has no steps: the chain offer stays off");
        _isEnabled = false;
        return;
    }
    // The list is chosen once and copied, so a later change of the override does not swap steps
    // under a running chain. An empty lesser list falls back to the main one.
    _entries = _config.UseLesserDiamondsRewards() && !lesser.empty() ? lesser : _config.Entries();
    // Saved progress has to be loaded before the first schedule evaluation, which may reset it.
    _service.Initialize();
    // Without a schedule IsAvailable stays false, yet the handlers below are still connected, so a
    // purchase confirmed late is still paid.
    _hasSchedule = RecurringSchedules::WeeklyPhaseSchedule::TryLoadFromDatabase(SCHEDULE_DATASET_ID, _schedule, "schedule");
    if (!_hasSchedule)
        Engine::Log::Warning("[ChainOfferController] No valid schedule in \"{}\": the chain is never on sale",
                             SCHEDULE_DATASET_ID);
    // These handlers can fire before Start; RefreshUI then returns early because the views are not
    // attached yet.
    _connections.push_back(_service.OnStepCompleted().Add([this](int index) { OnStepCompleted(index); }));
    _connections.push_back(_service.OnStateChanged().Add([this] { RefreshUI(); }));
    // One handler a product: two steps sold by the same product advance once a purchase.
    for (const auto& entry : _entries) {
        IOfferProduct* product = entry.IapProduct();
        if (!product || std::find(_gateProducts.begin(), _gateProducts.end(), product) != _gateProducts.end()) continue;
        _gateProducts.push_back(product);
        _connections.push_back(product->OnPurchased().Add([this, product] { OnGateProductPurchased(*product); }));
        product->SetSaleRule([this, product] { return MaySell(*product); });
    }
}

void ChainOfferController::Start() {
    if (!_isEnabled) return;
    _started = true;
    _popup = &_views.popup;
    _popup->Setup(_entries, ResolveButtonLabels(), _service.CurrentStepIndex());
    _connections.push_back(
        _popup->OnStepButtonClicked().Add([this](int index, Engine::RectTransform* rect) { OnStepButtonClicked(index, rect); }));
    _menuButton = &_views.menuButton;
    _connections.push_back(_menuButton->OnClick().Add([this] { OnMenuButtonClick(); }));
    _connections.push_back(EventBus<PreloadingCompleteEvent>::Register(this, &ChainOfferController::OnPreloadingComplete));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &ChainOfferController::OnGameStateChanged));
    // The evaluation refreshes the views only when something changed. The two calls after it bring
    // the button and popup to the right state even when the chain was closed and remains so.
    EvaluateSchedule();
    RefreshButtonVisibility();
    RefreshUI();
}

void ChainOfferController::Tick() {
    if (_time) Advance(_time->DeltaTime());
}

void ChainOfferController::Advance(float seconds) {
    if (!_started) return;
    _sinceEvaluation += seconds;
    if (_sinceEvaluation < REEVALUATE_INTERVAL_SECONDS) return;
    // The surplus is dropped, not carried over: frames of 0.4 s evaluate at 1.2 s, and the count
    // restarts from 0 instead of 0.2.
    _sinceEvaluation = 0;
    EvaluateSchedule();
}

void ChainOfferController::Dispose() {
    if (!_isEnabled) return;
    _started = false;
    // Handlers are disconnected before the view pointers are cleared, so no view or service event
    // arrives half way through.
    _connections.clear();
    for (auto* product : _gateProducts) product->SetSaleRule({});
    _gateProducts.clear();
    _popup = nullptr;
    _menuButton = nullptr;
}

bool ChainOfferController::IsLevelGateMet() const { return _levelsTracker.OverallLevelNumber() >= _config.MinFeatureLevel(); }

// This holds back the automatic popup only; the menu button does not wait for a first attempt.
bool ChainOfferController::IsFirstRunFinished() const { return _attemptTracker.TotalAttempts() > 0; }

bool ChainOfferController::IsAvailable() const {
    // _isScheduleActive is the result of the last evaluation and keeps its value while the clock
    // is invalid. Code that sells or claims therefore evaluates first and also checks IsTimeValid.
    return _isEnabled && _isScheduleActive && IsLevelGateMet() && !_service.IsChainComplete();
}

std::vector<std::string> ChainOfferController::ResolveButtonLabels() const {
    std::vector<std::string> labels;
    labels.reserve(_entries.size());
    // One label for each entry, in the same order, since the popup receives both lists together.
    for (const auto& entry : _entries) labels.push_back(entry.IapProduct() ? entry.IapProduct()->Price() : FREE_BUTTON_LABEL);
    return labels;
}

ChainOfferDisplayData ChainOfferController::BuildDisplayData() const {
    ChainOfferDisplayData data;
    data.CurrentStepIndex = _service.CurrentStepIndex();
    if (_hasSchedule && _clock.IsTimeValid()) {
        const DateTime now = _clock.UtcNow();
        // With the window ending at 12:00 and the time at 09:30, 2 h 30 min remain. Without a
        // schedule, a valid time or an open window the default TimeSpan stays.
        if (const auto end = _schedule.CurrentWindowEndAt(now)) data.TimeRemaining = *end - now;
    }
    return data;
}

void ChainOfferController::EvaluateSchedule() {
    // An invalid clock changes nothing: progress, availability and the pending popup wait for a
    // usable time.
    if (!_isEnabled || !_hasSchedule || !_clock.IsTimeValid()) return;
    const DateTime now = _clock.UtcNow();
    const auto evaluation = ChainOfferScheduleEvaluator::Evaluate(true, _schedule, true, now, ChainOfferWindowStartStore::Load());
    const bool reset = evaluation.ShouldResetProgress;
    if (reset) {
        // The fresh chain and the window it belongs to are one step.
        LocalStorage::Transaction step;
        // The reset must come before the PopupShown test below, which would otherwise see the
        // previous window's flag and leave the new window without its popup.
        _service.ResetProgress();
        ChainOfferWindowStartStore::Save(*evaluation.NewWindowStart);
        step.Commit();
        Engine::Log::Info("[ChainOfferController] A new window began at {}: the chain starts again",
                          evaluation.NewWindowStart->ToRoundTrip());
    }
    const bool wasActive = _isScheduleActive;
    _isScheduleActive = evaluation.IsActive;
    const bool available = IsAvailable();
    // The popup is armed on a change, not on every pass: a new window, the level gate being
    // reached, or the first evaluation after launch. After a restart in the same window the saved
    // PopupShown prevents a second showing.
    if (available && (reset || available != _wasAvailable) && !_service.PopupShown()) _popupPending = true;
    const bool availabilityChanged = available != _wasAvailable;
    _wasAvailable = available;
    if (reset || wasActive != _isScheduleActive || availabilityChanged) {
        RefreshButtonVisibility();
        RefreshUI();
    }
    // Tried on every evaluation, because a popup armed during a level has to wait for the menu.
    TryShowPopup();
}

void ChainOfferController::TryShowPopup() {
    // A failed condition leaves the popup pending, so a later evaluation can still show it.
    if (!_popupPending || !IsInMenu() || !IsAvailable() || !IsFirstRunFinished()) return;
    _popupPending = false;
    _service.MarkPopupShown();
    ShowPopup("auto");
}

void ChainOfferController::ShowPopup(const std::string& reason) {
    RefreshUI();
    if (_popup) _popup->Show(reason);
}

void ChainOfferController::OnMenuButtonClick() {
    // Opening by hand uses up the automatic showing for this window.
    _popupPending = false;
    _service.MarkPopupShown();
    ShowPopup("main_screen_button");
}

void ChainOfferController::RefreshButtonVisibility() {
    if (!_menuButton) return;
    if (!IsAvailable()) {
        _menuButton->Hide();
    } else if (!_menuButton->IsVisible()) {
        _menuButton->MarkVisible();
        _menuButton->TransitionIn(0, false);
    }
}

void ChainOfferController::RefreshUI() {
    if (!_started) return;
    const ChainOfferDisplayData data = BuildDisplayData();
    if (_popup) _popup->Refresh(data);
    if (_menuButton) _menuButton->SetRemainingTime(data.TimeRemaining);
    // Setup is held back during a claim because the service has already moved on while the cards
    // still show the claimed step. FinishClaim clears the flag and refreshes again.
    if (_popup && !_isPlayingClaimSequence) _popup->Setup(_entries, ResolveButtonLabels(), data.CurrentStepIndex);
}

bool ChainOfferController::MaySell(const IOfferProduct& product) {
    // The last timed evaluation may be up to a second old, so the window is checked again here.
    // The index is read afterwards because this call can reset it to 0.
    EvaluateSchedule();
    const int index = _service.CurrentStepIndex();
    return IsAvailable() && _clock.IsTimeValid() && !_isPlayingClaimSequence && index < static_cast<int>(_entries.size()) &&
           _entries[static_cast<std::size_t>(index)].IapProduct() == &product;
}

void ChainOfferController::OnStepButtonClicked(int index, Engine::RectTransform* rect) {
    if (!_isEnabled || _isPlayingClaimSequence || index != _service.CurrentStepIndex() ||
        index >= static_cast<int>(_entries.size()))
        return;
    // A popup left open past its window takes no more claims.
    EvaluateSchedule();
    if (!IsAvailable() || !_clock.IsTimeValid()) {
        Engine::Log::Info("[ChainOfferController] Step {} pressed while the chain is not on sale: ignored", index + 1);
        return;
    }
    IOfferProduct* product = _entries[static_cast<std::size_t>(index)].IapProduct();
    if (!product) {
        // If the evaluation above has just reset the chain, this index may no longer be current;
        // Claim then refuses it through CanAdvance.
        Claim(index);
        return;
    }
    // This only starts the purchase. The chain moves on in OnGateProductPurchased once the product
    // reports it as completed.
    product->Purchase(rect, SHOP_ID, SHOP_NAME, GAME_LOCATION, {});
}

void ChainOfferController::OnGateProductPurchased(IOfferProduct& product) {
    const int index = _service.CurrentStepIndex();
    const bool current = index < static_cast<int>(_entries.size()) &&
                         _entries[static_cast<std::size_t>(index)].IapProduct() == &product;
    // A completed purchase is always paid. The current step's gate moves the chain on, whatever
    // the clock says by the time the store confirms it.
    if (current && _service.CanAdvance(index)) {
        Claim(index);
        return;
    }
    PayGateElsewhere(product);
}

void ChainOfferController::PayGateElsewhere(IOfferProduct& product) {
    // The chain has moved past this gate or started again (a new window, a restart after a crash
    // between payment and grant): the gate's own step pays its rewards and the chain stays where
    // it is. The step is the last one before the current that this product sells, else its first.
    const int current = _service.CurrentStepIndex();
    // Say the product sells steps 1 and 4, counted from 0. With current at 6 the loop ends on 4,
    // with current at 3 it stays on 1, and with current at 0 it keeps the first match, 1.
    int step = -1;
    for (int i = 0; i < static_cast<int>(_entries.size()); ++i) {
        if (_entries[static_cast<std::size_t>(i)].IapProduct() != &product) continue;
        if (i < current || step < 0) step = i;
    }
    if (step < 0) {
        Engine::Log::Error("[ChainOfferController] {} was paid for but no step of the chain sells it", product.ID());
        return;
    }
    Engine::Log::Warning(
        "[ChainOfferController] {} was paid for while step {} is not the current one: its rewards are granted, the chain stays",
        product.ID(), step + 1);
    // Step 1 gives "chain_offer_step_2", the same form OnStepCompleted uses, so a gate paid here
    // carries the same identifier as one claimed in turn.
    const Rewards::RewardTransactionInfo context(SHOP_ID, SHOP_ID, fmt::format("{}_step_{}", SHOP_ID, step + 1), "");
    std::vector<LiveOpsReward> groups;
    for (const auto& group : _entries[static_cast<std::size_t>(step)].Rewards())
        if (!group.Rewards.empty()) groups.push_back(group);
    if (groups.empty()) return;
    _rewardGranterController.SavePendingRewards(groups, &context);
    _rewardGranterController.CheckPendingRewards({}, {}, false, false);
}

void ChainOfferController::Claim(int index) {
    if (!_service.CanAdvance(index)) return;
    {
        // The advance and the step's queued rewards are one committed step.
        LocalStorage::Transaction step;
        // OnStepCompleted runs inside this call, so its queued rewards fall within the transaction
        // and _claimedIndex is set on return.
        _service.AdvanceStep(index);
        if (!step.Commit())
            Engine::Log::Warning("[ChainOfferController] Step {} is held in memory until the disk takes it", index + 1);
    }
    // They differ when the step-completed handler did not run, and then there is no claim to
    // present.
    if (_claimedIndex != index) return;
    // Both flags are set before the animation starts, so an early callback is not overwritten.
    // Without a popup there is no animation to wait for.
    _animationDone = _popup == nullptr;
    _cardsDone = false;
    // Taken once for the whole claim, so every group's icons leave from the same card.
    _claimSource = _popup ? static_cast<Engine::Component*>(_popup->CurrentClaimedRect()) : nullptr;
    // The popup and the granter can call back after the controller is gone. The weak pointer
    // expires with it, and each callback checks that before touching a member.
    auto alive = std::weak_ptr<bool>(_alive);
    if (_popup)
        _popup->PlayClaimAnimation([this, alive] {
            if (alive.expired()) return;
            _animationDone = true;
            // Cards and animation can end in either order; whichever comes last finishes the
            // claim.
            if (_cardsDone) FinishClaim();
        });
    try {
        PresentGroup(0);
    } catch (const std::exception& e) {
        // The step is paid (its rewards wait on the road); the popup must not stay locked.
        Engine::Log::Error("[ChainOfferController] Step {} could not be shown: {}", index + 1, e.what());
        FinishClaim();
    }
}

void ChainOfferController::OnStepCompleted(int index) {
    const OfferEntry& entry = _entries[static_cast<std::size_t>(index)];
    // A step is paid exactly when it has a product, so the product is not null where its ID is
    // read below.
    const bool paid = entry.StepType() == ChainOfferStepType::Paid;
    auto* meta = _analytics.MetaOrNull();
    if (meta) meta->ChainOffer(paid ? ChainOfferEventType::gate_purchased : ChainOfferEventType::step_claimed, entry.Id());
    // The service has already advanced: for the last of 5 steps the index is now 5 and the chain
    // is complete. The menu button is hidden at once, not after the presentation.
    if (_service.IsChainComplete()) {
        if (meta) meta->ChainOffer(ChainOfferEventType::chain_completed, entry.Id());
        RefreshButtonVisibility();
    }
    if (meta) meta->OfferReward(index + 1, SHOP_ID, paid ? entry.IapProduct()->ID() : std::string("free"));
    const Rewards::RewardTransactionInfo context(SHOP_ID, SHOP_ID, fmt::format("{}_step_{}", SHOP_ID, index + 1), "");
    std::vector<LiveOpsReward> groups;
    for (const auto& group : entry.Rewards())
        if (!group.Rewards.empty()) groups.push_back(group);
    if (!groups.empty()) _rewardGranterController.SavePendingRewards(groups, &context);
    // Set before the service raises OnStateChanged, which keeps RefreshUI from setting the cards
    // up again in the middle of the claim.
    _isPlayingClaimSequence = true;
    _claimedIndex = index;
    if (_popup) _popup->SetInteractable(false);
}

void ChainOfferController::PresentGroup(std::size_t group) {
    // A callback that arrives after FinishClaim finds -1 and stops.
    if (_claimedIndex < 0) return;
    const auto& groups = _entries[static_cast<std::size_t>(_claimedIndex)].Rewards();
    while (group < groups.size() && groups[group].Rewards.empty()) ++group;
    auto alive = std::weak_ptr<bool>(_alive);
    // With the popup off screen there are no cards to move and no animation worth waiting for, so
    // both flags are set and the claim ends at once.
    auto afterGroups = [this, alive] {
        if (alive.expired()) return;
        if (_popup && _popup->IsShownInScene()) {
            _popup->PlayClaimSequence(_entries, ResolveButtonLabels(), _service.CurrentStepIndex(), [this, alive] {
                if (alive.expired()) return;
                _cardsDone = true;
                if (_animationDone) FinishClaim();
            });
        } else {
            _cardsDone = true;
            _animationDone = true;
            FinishClaim();
        }
    };
    // Nothing left in the queue also ends the presentation, even if groups remain in the entry.
    if (group >= groups.size() || !_rewardGranterController.HasPendingRewards()) return afterGroups();
    if (groups[group].Presentation == RewardPresentation::Chest) {
        // The reward screen shows the chest and whatever of the step waits behind it.
        const bool complete = _service.IsChainComplete();
        // Once dismissed, the popup should no longer be in the scene when afterGroups checks, so
        // the card sequence is skipped.
        if (complete && _popup) _popup->Dismiss();
        // The callback is afterGroups and not the next group, since the reward screen takes the
        // remaining groups too.
        _rewardGranterController.CheckPendingRewards(afterGroups, {}, !complete, !complete);
        return;
    }
    Rewards::FlyUpRequest request;
    // The cast back is valid because _claimSource is only ever set from a RectTransform.
    request.sourceFor = [card = _claimSource](Rewards::RewardType) {
        return static_cast<const Engine::RectTransform*>(card.Get());
    };
    if (_popup) request.maxIcons = _popup->MaxFlightIcons();
    // For fly-up, empty, chest: group 0 flies, PresentGroup(1) skips to 2, and the chest goes to
    // the reward screen, which ends the walk.
    _rewardGranterController.ClaimPendingWithFlyUpFade(std::move(request), [this, alive, group] {
        if (!alive.expired()) PresentGroup(group + 1);
    });
}

void ChainOfferController::FinishClaim() {
    // A second call does nothing, for instance when a view callback arrives after the error path
    // in Claim has already finished the claim.
    if (!_isPlayingClaimSequence) return;
    _isPlayingClaimSequence = false;
    _claimedIndex = -1;
    if (_popup) _popup->SetInteractable(true);
    RefreshUI();
    RefreshButtonVisibility();
    // A finished chain has no step left to press. If a chest already dismissed the popup, there is
    // nothing to close.
    if (_service.IsChainComplete() && _popup && _popup->IsShownInScene()) _popup->Close();
}

void ChainOfferController::OnPreloadingComplete() {
    // The end of preloading counts as being in the menu, so a pending popup can show without
    // waiting for a state change.
    _isInMenu = true;
    EvaluateSchedule();
}

void ChainOfferController::OnGameStateChanged(const GameStateChangedEvent& e) {
    // Leaving the menu only blocks the popup; a pending one is kept and tried again on return.
    _isInMenu = e.state == GameState::Menu;
    if (_isInMenu) EvaluateSchedule();
}

} // namespace Frostmere::Runtime::Features::ChainOffer
