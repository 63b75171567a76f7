/*
 * Drives queued reward groups through the reward screen or through a flight of icons. GrantAndShow
 * saves the groups first and then shows the head of the queue; the screen's grant report claims
 * that head, and its close report shows the next one or, once the queue is empty, calls the
 * waiting callers back. The service's stored queue is read again at each step, while _showing,
 * _granted and _callers track the open screen. The fly-up-fade path skips the screen and claims
 * the head when its flight has finished.
 */
#include "game/economy/rewards/RewardGranterController.h"

#include "engine/core/Log.h"
#include "game/economy/customization/Catalogues.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <stdexcept>

namespace Frostmere::Runtime::Features::Rewards {

namespace {

// Builds the log text for one group, its entries joined by plus signs. A perk shows its duration
// where other kinds show their amount.
std::string Describe(const LiveOpsReward& group) {
    std::string text = std::string(PresentationName(group.Presentation)) + "(";
    for (std::size_t i = 0; i < group.Rewards.size(); ++i) {
        const auto& e = group.Rewards[i];
        if (i > 0) text += "+";
        text += (e.IsPerkReward() ? e.DurationLabel() : std::to_string(e.Amount)) + " " + RewardTypeName(e.Type);
    }
    return text + ")";
}

} // namespace

// The controller holds the one shared reference to _alive, so its destruction expires the weak
// pointers that the screen and flight callbacks test.
RewardGranterController::~RewardGranterController() = default;

// Either event may come first; whichever leads to the check ends the listening to both.
void RewardGranterController::Start() {
    _preloading = EventBus<PreloadingCompleteEvent>::Register(this, &RewardGranterController::OnPreloadingComplete);
    _stateChanged = EventBus<GameStateChangedEvent>::Register(this, &RewardGranterController::OnGameStateChanged);
}

void RewardGranterController::Dispose() { StopListening(); }

void RewardGranterController::StopListening() {
    _preloading.Release();
    _stateChanged.Release();
}

void RewardGranterController::OnPreloadingComplete(const PreloadingCompleteEvent&) { CheckOnceAtSessionStart(); }

void RewardGranterController::OnGameStateChanged(const GameStateChangedEvent& e) {
    // Other states leave the subscriptions in place, so the check still waits for the menu.
    if (e.state == GameState::Menu) CheckOnceAtSessionStart();
}

// Listening stops before the check, so the second event cannot start another one. Groups left from
// an earlier session are shown here, with no caller to tell.
void RewardGranterController::CheckOnceAtSessionStart() {
    StopListening();
    CheckPendingRewards({}, {}, false, false);
}

void RewardGranterController::GrantAndShow(const LiveOpsReward& reward, const RewardTransactionInfo* transaction,
                                           Callback onClosed, Callback onGrantedAnimationFinished) {
    GrantAndShow(std::vector<LiveOpsReward>{reward}, transaction, std::move(onClosed), std::move(onGrantedAnimationFinished));
}

// Saving comes before showing, so a group whose screen is never finished is still in the queue for
// a later check.
void RewardGranterController::GrantAndShow(const std::vector<LiveOpsReward>& rewards, const RewardTransactionInfo* transaction,
                                           Callback onClosed, Callback onGrantedAnimationFinished) {
    SavePendingRewards(rewards, transaction);
    CheckPendingRewards(std::move(onClosed), std::move(onGrantedAnimationFinished), false, false);
}

// The two display flags count when this call opens the screen. If one is already open, the groups
// simply join the queue and are shown with that screen's flags.
void RewardGranterController::GrantAndShowOnTop(const std::vector<LiveOpsReward>& rewards,
                                                const RewardTransactionInfo* transaction, Callback onClosed,
                                                Callback onGrantedAnimationFinished, bool keepUnderlyingPopupVisible) {
    SavePendingRewards(rewards, transaction);
    CheckPendingRewards(std::move(onClosed), std::move(onGrantedAnimationFinished), true, keepUnderlyingPopupVisible);
}

void RewardGranterController::SavePendingRewards(const std::vector<LiveOpsReward>& rewards,
                                                 const RewardTransactionInfo* transaction) {
    _service.SavePendingRewards(rewards, transaction);
}

bool RewardGranterController::HasPendingRewards() const {
    const auto state = _service.LoadPendingRewards();
    return state && !state->Rewards.empty();
}

// With an empty queue nothing is shown and the callbacks are neither kept nor called.
void RewardGranterController::CheckPendingRewards(Callback onClosed, Callback onGrantedAnimationFinished, bool showOnTop,
                                                  bool keepUnderlyingPopupVisible) {
    const auto state = _service.LoadPendingRewards();
    if (!state || state->Rewards.empty()) return;
    // Registered before the test for an open screen, so a caller that arrives while another group
    // is showing is still told when the queue drains.
    if (onClosed || onGrantedAnimationFinished) _callers.push_back({std::move(onClosed), std::move(onGrantedAnimationFinished)});
    // The screen already shows the head: this caller's groups follow it in the queue.
    if (_showing) return;
    ShowHead(*state, showOnTop, keepUnderlyingPopupVisible);
}

// Shows the first group without taking it off the queue; that happens in OnClaimed.
void RewardGranterController::ShowHead(const PendingRewardsState& state, bool showOnTop, bool keepUnderlyingPopupVisible) {
    const LiveOpsReward& head = state.Rewards.front();
    const RewardTransactionInfo* transaction = state.Transactions.empty() ? nullptr : &state.Transactions.front();
    RewardScreenRequest request;
    // Currencies are looked up from the resolved entries, so tickets that became gems are matched
    // with the gem currency.
    request.rewards = _service.ResolveRewardsForPlayer(head.Rewards);
    request.currencies = _service.ResolveCurrencies(request.rewards);
    // Looks at the resolved entries: a skin that fell back to diamonds is no longer of this kind
    // and leaves the skin null. The first skin found is the one shown.
    for (const auto& entry : request.rewards)
        if (entry.Type == RewardType::Skin) {
            request.skin = _skins.Find(entry.Amount);
            break;
        }
    request.isChest = head.Presentation == RewardPresentation::Chest;
    // The head itself is not counted: with three groups queued the screen is told 2.
    request.remainingCount = static_cast<int>(state.Rewards.size()) - 1;
    request.showOnTop = showOnTop;
    request.chestType = head.ChestType;
    request.keepUnderlyingPopupVisible = keepUnderlyingPopupVisible;
    request.celebrateAutoTripleRewards = transaction && transaction->Location == "wbg_popup";
    // The screen may outlive the controller at scene teardown.
    auto alive = std::weak_ptr<bool>(_alive);
    request.onGrantedAnimationFinished = [this, alive] {
        if (!alive.expired()) OnClaimed();
    };
    // The display flags are captured so that the next head opens in the same way as this one.
    request.onClosed = [this, alive, showOnTop, keepUnderlyingPopupVisible] {
        if (!alive.expired()) OnClosed(showOnTop, keepUnderlyingPopupVisible);
    };
    // Both flags are set before Show, because a screen that reports back during the call would
    // otherwise be ignored or have its state overwritten.
    _showing = true;
    _granted = false;
    _screen.Show(std::move(request));
}

// A repeated report for the same head is ignored; without this it would claim the next group
// before the player had seen it.
void RewardGranterController::OnClaimed() {
    if (!_showing || _granted) return;
    _granted = true;
    const auto claim = _service.ClaimHead();
    if (!claim) return;
    // Callers wait for the whole queue. With two groups, the first claim leaves one and stops
    // here, and the second goes on to the callbacks.
    if (claim->remaining && !claim->remaining->Rewards.empty()) {
        std::string list;
        for (const auto& group : claim->remaining->Rewards) list += (list.empty() ? "" : ", ") + Describe(group);
        Engine::Log::Info("[RewardGranterController] Reward claimed — {} pending reward(s) remain: [{}]",
                          claim->remaining->Rewards.size(), list);
        return;
    }
    // Taken out first: a callback may grant again.
    std::vector<Callback> granted;
    // Takes just the grant callback; the caller stays in the list because its close callback is
    // still due in OnClosed.
    for (auto& caller : _callers)
        if (caller.onGrantedAnimationFinished) granted.push_back(std::exchange(caller.onGrantedAnimationFinished, {}));
    for (auto& callback : granted) callback();
}

// The queue decides what comes next. If the screen closed without a grant report, the head is
// still stored and is shown again.
void RewardGranterController::OnClosed(bool showOnTop, bool keepUnderlyingPopupVisible) {
    // Cleared first, so that a grant made from a close callback can open the screen again.
    _showing = false;
    if (const auto state = _service.LoadPendingRewards(); state && !state->Rewards.empty()) {
        ShowHead(*state, showOnTop, keepUnderlyingPopupVisible);
        return;
    }
    Engine::Log::Info("[RewardGranterController] Popup closed — pending rewards queue is now empty.");
    // The list is emptied before the calls, so a callback that grants again registers in a fresh
    // list and is not called in this round.
    auto callers = std::exchange(_callers, {});
    for (auto& caller : callers)
        if (caller.onClosed) caller.onClosed();
}

// Kinds not listed, such as skins, are still granted but have no icons to fly.
bool RewardGranterController::CanFlyUpFade(RewardType type) {
    return PerkRewards::IsPerk(type) || type == RewardType::Coins || type == RewardType::Gems || type == RewardType::Diamonds ||
           type == RewardType::Tickets || type == RewardType::EventCurrency;
}

// The kind is tested after resolving: a skin that becomes diamonds flies as diamonds, while one
// that will be unlocked does not fly.
std::vector<RewardEntry> RewardGranterController::Flyable(const LiveOpsReward& reward) const {
    std::vector<RewardEntry> flying;
    for (const auto& entry : reward.Rewards)
        if (auto resolved = _service.ResolveForPlayer(entry); resolved.HasResolvedAmount() && CanFlyUpFade(resolved.Type))
            flying.push_back(resolved);
    return flying;
}

void RewardGranterController::GrantWithFlyUpFade(const LiveOpsReward& reward, const RewardTransactionInfo* transaction,
                                                 Callback onDone) {
    GrantWithFlyUpFade(reward, transaction, FlyUpRequest{}, std::move(onDone));
}

void RewardGranterController::GrantWithFlyUpFade(const LiveOpsReward& reward, const RewardTransactionInfo* transaction,
                                                 const Engine::RectTransform& source, int maxIcons, Callback onDone) {
    // The function keeps a pointer to the source, so the source must stay alive for as long as the
    // flight may ask for it.
    const Engine::RectTransform* from = &source;
    GrantWithFlyUpFade(reward, transaction, FlyUpRequest{[from](RewardType) { return from; }, maxIcons}, std::move(onDone));
}

void RewardGranterController::GrantWithFlyUpFade(const LiveOpsReward& reward, const RewardTransactionInfo* transaction,
                                                 FlyUpRequest request, Callback onDone) {
    if (HasPendingRewards()) {
        // Worked out before the grant, which can change the answer: a skin just unlocked would
        // resolve to diamonds that were not paid.
        const auto flying = Flyable(reward);
        // Storage writes made during the grant are committed together.
        LocalStorage::Transaction step;
        _service.Grant(reward, transaction);
        step.Commit();
        // Whether the flight finished does not matter here, since the reward has already been
        // granted. The callback does not use the controller, so it needs no check that it is
        // alive.
        _flights.Play(flying, request, [onDone = std::move(onDone)](bool) {
            if (onDone) onDone();
        });
        return;
    }
    // The queue was empty, so this group becomes the head that the next call flies and claims.
    _service.SavePendingRewards(reward, transaction);
    ClaimPendingWithFlyUpFade(std::move(request), std::move(onDone));
}

void RewardGranterController::ClaimPendingWithFlyUpFade(Callback onDone) {
    ClaimPendingWithFlyUpFade(FlyUpRequest{}, std::move(onDone));
}

// Flies the current head and claims after the flight, so the group stays stored while the icons
// are moving.
void RewardGranterController::ClaimPendingWithFlyUpFade(FlyUpRequest request, Callback onDone) {
    const auto state = _service.LoadPendingRewards();
    if (!state || state->Rewards.empty())
        throw std::logic_error("[RewardGranterController] No pending reward to claim with a fly-up-fade.");
    auto alive = std::weak_ptr<bool>(_alive);
    _flights.Play(Flyable(state->Rewards.front()), request, [this, alive, onDone = std::move(onDone)](bool finished) {
        // Once the controller is gone, neither the claim nor onDone runs, and the group remains in
        // the queue.
        if (alive.expired()) return;
        // A flight that did not finish leaves the group queued for the next check.
        if (finished) _service.ClaimHead();
        // Also called after a cancelled flight, so onDone does not prove that the group was
        // granted.
        if (onDone) onDone();
    });
}

} // namespace Frostmere::Runtime::Features::Rewards
