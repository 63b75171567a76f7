#include "game/economy/perks/PerkManager.h"

#include "engine/core/Log.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/timers/ITimerService.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Frostmere::Runtime::Features::Perks::Base {

double PerkManager::ClampDurationHours(double hours) {
    if (!std::isfinite(hours) || hours < 0) return std::isinf(hours) && hours > 0 ? MaxGrantHours : 0.0;
    return std::min(hours, MaxGrantHours);
}

PerkManager::PerkManager(ITimerService& timers) : _timers(timers) {}

PerkManager::~PerkManager() { Dispose(); }

// Grants only ever add: a running perk is extended, a finished one starts over from now.
void PerkManager::Grant(const std::string& perkId, Seconds duration) {
    const std::string key = TimerKeyPrefix + perkId;
    const double asked = duration.count() / 3600.0;
    const double hours = ClampDurationHours(asked);
    if (hours != asked && !(std::isnan(asked) && hours == 0))
        Engine::Log::WarningOnce("Perks.duration:" + perkId, "[Perks] A grant of {} hours of {} was held to {} hours",
                                 asked, perkId, hours);
    const auto seconds = static_cast<float>(hours * 3600.0);
    float remaining = 0;
    if (_timers.TryGetSecondsRemaining(key, remaining)) {
        const float limit = static_cast<float>(MaxGrantHours * 3600.0);
        _timers.AddTime(key, std::min(seconds, std::max(0.0f, limit - remaining)));
    } else {
        _timers.Start(key, seconds);
    }
    _timers.Save();
    EventBus<PerkChangedEvent>::Raise(PerkChangedEvent(perkId));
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
    _permanentSources[perkId] = std::move(isOwned);
}

bool PerkManager::IsPermanent(const std::string& perkId) const {
    auto it = _permanentSources.find(perkId);
    return it != _permanentSources.end() && it->second();
}

bool PerkManager::IsActive(const std::string& perkId) const { return IsPermanent(perkId) || HasTimeLeft(perkId); }

void PerkManager::Clear(const std::string& perkId) {
    _timers.Remove(TimerKeyPrefix + perkId);
    EventBus<PerkChangedEvent>::Raise(PerkChangedEvent(perkId));
}

void PerkManager::ClearAll() {
    for (const char* id : PerkId::All) Clear(id);
}

void PerkManager::Initialize() {
    if (_subscribed) return;
    _subscribed = true;
    _granted = EventBus<PerkGrantedEvent>::Register(this, &PerkManager::OnPerkGranted);
}

void PerkManager::Dispose() {
    if (!_subscribed) return;
    _subscribed = false;
    _granted.Release();
}

void PerkManager::OnPerkGranted(const PerkGrantedEvent& e) { Grant(e.FeatureId, e.Duration); }

} // namespace Frostmere::Runtime::Features::Perks::Base
