/*
 * Runs the free chest's cycle on one stored timer: Initialize starts or restores it, its
 * completion marks the chest ready, and Claim opens the chest and starts the timer again. Each new
 * timer passes through SetActiveTimer, which points the notification, the listeners and the
 * completion callback at it. The ready report waits for Tick, because analytics may not be ready
 * when the timer ends.
 */
#include "game/economy/freechests/FreeChestService.h"

#include "engine/core/Log.h"
#include "game/economy/chests/ChestOpeningService.h"
#include "game/economy/chests/PendingChest.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/timers/TimersManager.h"

namespace Frostmere::Runtime::Features::FreeChests {

FreeChestService::FreeChestService(FreeChestConfig config, Chests::ChestOpeningService& chestOpening,
                                   GiftReadyTime giftsNotificationScheduler, IFreeChestAnalytics& analytics,
                                   TimersManager& timers)
    : _config(config), _chestOpening(chestOpening), _giftsNotificationScheduler(std::move(giftsNotificationScheduler)),
      _analytics(analytics), _timers(timers) {}

FreeChestService::~FreeChestService() = default;

void FreeChestService::Initialize() {
    if (LocalStorage::GetBool(INIT_KEY, false)) {
        TakeOverStoredCooldown();
        // A claim whose chest was on the stage when the game stopped: its chest comes back with
        // the pending record, and its cooldown is started if the stop came before it.
        const auto pending = Chests::PendingChest::Read();
        if (pending && pending->reason == PendingReason && _activeTimer && _activeTimer->IsCompleted()) StartCooldown();
        return;
    }
    // The very first start waits a full cooldown. The flag is written after the timer is saved, so
    // a stop between the two repeats this branch and cannot leave the flag set without a saved
    // timer.
    StartCooldown();
    LocalStorage::SetBool(INIT_KEY, true);
}

void FreeChestService::TakeOverStoredCooldown() {
    if (_activeTimer) return;
    std::shared_ptr<Timer> stored;
    if (_timers.TryGetTimer(TIMER_KEY, stored)) SetActiveTimer(std::move(stored));
    else SetActiveTimer(_timers.Start(TIMER_KEY, 0)); // ready at once
}

void FreeChestService::StartCooldown() {
    SetActiveTimer(_timers.Start(TIMER_KEY, _config.CooldownSeconds()));
    _timers.SaveNow();
}

void FreeChestService::SetActiveTimer(std::shared_ptr<Timer> timer) {
    _activeTimer = std::move(timer);
    if (_giftsNotificationScheduler) _giftsNotificationScheduler(_activeTimer->SecondsRemaining());
    // Listeners run with _activeTimer already replaced, so GetActiveTimer gives them the new
    // timer.
    OnTimerChanged(_activeTimer);
    _completion = _activeTimer->OnCompleted.Add([this](float) { OnReady(); });
}

void FreeChestService::OnReady() {
    if (_giftsNotificationScheduler) _giftsNotificationScheduler(0); // none left pointing at the past
    _readyToReport = true;
}

void FreeChestService::Tick() {
    if (!_readyToReport || !_analytics.IsReady()) return;
    // Cleared before the call, so a completion is reported once, even when analytics becomes ready
    // many frames later.
    _readyToReport = false;
    _analytics.ChestReady();
}

bool FreeChestService::IsReady() const { return _activeTimer && _activeTimer->IsCompleted(); }

void FreeChestService::Claim() {
    if (!IsReady() || !_config.ChestConfig()) return;
    IFreeChestAnalytics* analytics = &_analytics;
    // When the opening refuses, the cooldown is not started and the chest stays claimable.
    if (!_chestOpening.Show(*_config.ChestConfig(), PendingReason, {}, [analytics] { analytics->RewardCollected(); })) return;
    StartCooldown(); // from the claim, not from the collection
}

// Goes through a one-second timer, so the notification, the listeners and the ready report take
// the same path as after a real cooldown. Unlike StartCooldown, it does not ask for an immediate
// save.
void FreeChestService::DebugReady() {
    _timers.Remove(TIMER_KEY);
    SetActiveTimer(_timers.Start(TIMER_KEY, 1));
}

} // namespace Frostmere::Runtime::Features::FreeChests
