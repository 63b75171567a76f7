/*
 * Keeps time-limited perks as timers, one key per perk id, and answers whether a perk is active
 * from its timer or from a permanent source. Grant changes the timer at once and notes the new end
 * in the store; Flush, run on each Tick and on Dispose, matches the timer to what the store really
 * holds, saves the timers and then deletes the note. Initialize does the same for notes left by an
 * earlier session before it starts listening for grant events. Perks that simply run out raise no
 * event, so screens have to poll for that.
 */
#include "game/economy/perks/PerkManager.h"

#include "engine/core/Log.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/timers/ITimerService.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Frostmere::Runtime::Features::Perks::Base {

double PerkManager::ClampDurationHours(double hours) {
    // Positive infinity becomes the maximum, while NaN, negative values and negative infinity
    // become 0. The finite test comes first because NaN compares false with everything and would
    // slip past the range checks.
    if (!std::isfinite(hours) || hours < 0) return std::isinf(hours) && hours > 0 ? MaxGrantHours : 0.0;
    return std::min(hours, MaxGrantHours);
}

PerkManager::PerkManager(ITimerService& timers) : _timers(timers) {}

PerkManager::~PerkManager() { Dispose(); }

std::string PerkManager::GrantedUntilKey(const std::string& perkId) { return TimerKeyPrefix + perkId + GrantedUntilSuffix; }

namespace {

// Moves a timer so that it ends at `until`; a timer already within a second of it is left alone,
// so carrying a grant over adds no rounding of its own.
void EndTimerAt(ITimerService& timers, const std::string& key, DateTime until) {
    const double left = (until - GameTime::Now()).TotalSeconds();
    float running = 0;
    const bool isRunning = timers.TryGetSecondsRemaining(key, running);
    // An end that has already passed must leave no timer behind, so a running one is removed and
    // none is started.
    if (left <= 0) {
        if (isRunning) timers.Remove(key);
        return;
    }
    if (!isRunning) {
        timers.Start(key, static_cast<float>(left));
    } else if (std::abs(left - running) >= 1.0) {
        // The difference may be negative: with 600 s running and 500 s wanted, this adds -100 s
        // and shortens the timer.
        timers.AddTime(key, static_cast<float>(left - running));
    }
}

} // namespace

// Grants only ever add: a running perk is extended, a finished one starts over from now.
void PerkManager::Grant(const std::string& perkId, Seconds duration) {
    const std::string key = TimerKeyPrefix + perkId;
    const double asked = duration.count() / 3600.0;
    const double hours = ClampDurationHours(asked);
    // NaN differs from every number, itself included, so it needs the extra test to be turned into
    // 0 without a warning. A negative grant does warn.
    if (hours != asked && !(std::isnan(asked) && hours == 0))
        Engine::Log::WarningOnce("Perks.duration:" + perkId, "[Perks] A grant of {} hours of {} was held to {} hours", asked,
                                 perkId, hours);
    const auto seconds = static_cast<float>(hours * 3600.0);
    const DateTime now = GameTime::Now();
    float remaining = 0;
    const bool running = _timers.TryGetSecondsRemaining(key, remaining);
    const float limit = static_cast<float>(MaxGrantHours * 3600.0);
    // The total is capped as well as the single grant. The limit is 8760 h, or 31,536,000 s; with
    // 31,535,000 s left, a two-hour grant of 7200 s adds only 1000 s. The inner max keeps a timer
    // already above the limit from being shortened.
    const float added = std::min(seconds, std::max(0.0f, limit - remaining));
    if (running) {
        _timers.AddTime(key, added);
    } else {
        _timers.Start(key, seconds);
    }
    if (LocalStorage::HasStore()) {
        // Built from the clock read before the timer was touched. With 600 s left and 7200 s
        // granted, the noted end is 7800 s from now.
        const DateTime until = now.AddSeconds(static_cast<double>(running ? remaining + added : seconds));
        LocalStorage::SetLong(GrantedUntilKey(perkId), until.Ticks());
        _unsaved.push_back({perkId, until.Ticks(), running ? std::optional<double>(remaining) : std::nullopt, now.Ticks()});
    } else {
        _timers.Save();
    }
    EventBus<PerkChangedEvent>::Raise(PerkChangedEvent(perkId));
}

void PerkManager::Flush() {
    if (_unsaved.empty()) return;
    // The list is emptied before the work starts, so a second Flush finds nothing left to do.
    auto unsaved = std::exchange(_unsaved, {});
    if (!LocalStorage::HasStore()) {
        _timers.Save();
        return;
    }
    std::vector<std::string> settled;
    for (const auto& grant : unsaved) {
        // One pass per perk is enough: the store holds a single end for it, and the first entry of
        // the frame is the one that knows the time left before any of these grants.
        if (std::find(settled.begin(), settled.end(), grant.perkId) != settled.end()) continue;
        settled.push_back(grant.perkId);
        const std::string key = TimerKeyPrefix + grant.perkId;
        const std::int64_t stored = LocalStorage::GetLong(GrantedUntilKey(grant.perkId), -1);
        if (stored >= 0) {
            // What the store holds is what was committed (the last grant, or an earlier one
            // when a later step rolled back).
            EndTimerAt(_timers, key, DateTime(stored));
        } else if (grant.secondsBefore) {
            // Every grant of this frame rolled back: the time left before the first of them.
            const double elapsed = (GameTime::Now() - DateTime(grant.grantedAt)).TotalSeconds();
            // Takes off the time that has passed since the grant: 600 s before it and 2 s elapsed
            // put the end 598 s from now. A result at or below zero removes the timer.
            EndTimerAt(_timers, key, GameTime::Now().AddSeconds(*grant.secondsBefore - elapsed));
        } else {
            _timers.Remove(key);
        }
    }
    _timers.Save();
    // The notes go only after the timers are saved. Deleted earlier, a stop in between would lose
    // the grant from both places.
    for (const auto& perkId : settled) LocalStorage::DeleteKey(GrantedUntilKey(perkId));
}

void PerkManager::RecoverJournal() {
    if (!LocalStorage::HasStore()) return;
    std::vector<std::string> found;
    for (const char* id : PerkId::All) {
        const std::int64_t stored = LocalStorage::GetLong(GrantedUntilKey(id), -1);
        // Ticks outside the valid range are skipped before a DateTime is built from them. Only ids
        // listed in PerkId::All are looked up, so a new perk has to be added there to be
        // recovered.
        if (stored < 0 || !DateTime::IsValidTicks(stored)) continue;
        EndTimerAt(_timers, TimerKeyPrefix + std::string(id), DateTime(stored));
        found.emplace_back(id);
    }
    if (found.empty()) return;
    _timers.Save();
    for (const auto& id : found) LocalStorage::DeleteKey(GrantedUntilKey(id));
    Engine::Log::Info("[Perks] Carried {} perk grant(s) of the last session over to the timers", found.size());
}

bool PerkManager::HasTimeLeft(const std::string& perkId) const {
    float seconds = 0;
    return _timers.TryGetSecondsRemaining(TimerKeyPrefix + perkId, seconds) && seconds > 0;
}

Seconds PerkManager::GetTimeLeft(const std::string& perkId) const {
    float seconds = 0;
    if (!_timers.TryGetSecondsRemaining(TimerKeyPrefix + perkId, seconds) || seconds <= 0) return Seconds(0);
    return Seconds(seconds);
}

void PerkManager::RegisterPermanentSource(const std::string& perkId, std::function<bool()> isOwned) {
    if (!isOwned) throw std::invalid_argument("isOwned");
    // A second registration for the same perk replaces the first. The predicate is asked on each
    // IsPermanent call, so a change of ownership shows without another registration.
    _permanentSources[perkId] = std::move(isOwned);
}

bool PerkManager::IsPermanent(const std::string& perkId) const {
    auto it = _permanentSources.find(perkId);
    return it != _permanentSources.end() && it->second();
}

bool PerkManager::IsActive(const std::string& perkId) const { return IsPermanent(perkId) || HasTimeLeft(perkId); }

void PerkManager::Clear(const std::string& perkId) {
    // Removes only the timer. A permanent source stays registered, so IsActive can still be true
    // afterwards, and the event is raised even if no timer was running.
    _timers.Remove(TimerKeyPrefix + perkId);
    EventBus<PerkChangedEvent>::Raise(PerkChangedEvent(perkId));
}

void PerkManager::ClearAll() {
    for (const char* id : PerkId::All) Clear(id);
}

void PerkManager::Initialize() {
    if (_subscribed) return;
    // Recovery comes before the subscription, so grants arriving by event are added to the
    // restored ends.
    RecoverJournal();
    _subscribed = true;
    _granted = EventBus<PerkGrantedEvent>::Register(this, &PerkManager::OnPerkGranted);
}

void PerkManager::Tick() { Flush(); }

void PerkManager::Dispose() {
    // Flushes ahead of the subscription test, because Grant can be called directly on a manager
    // that was never initialized.
    Flush();
    if (!_subscribed) return;
    _subscribed = false;
    _granted.Release();
}

void PerkManager::OnPerkGranted(const PerkGrantedEvent& e) { Grant(e.FeatureId, e.Duration); }

} // namespace Frostmere::Runtime::Features::Perks::Base
