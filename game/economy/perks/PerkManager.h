#pragma once
// Perks the player owns for a while (timers on the shared timer service) or for good (a
// permanent source says so). Grants add time; every grant and clearing is announced.
// The timers file is written apart from the key-value store, so a grant first writes the perk's
// new end into the store, inside whatever transaction the grant belongs to (a reward claim), and
// only then carries it over to the timers file. A kill in between finds the end in the store at
// the next start and sets it again: setting an end twice gives the same end.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/shell/events/IEvent.h"

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere {
class ITimerService;
}

namespace Frostmere::Runtime::Features::Perks {

struct PerkId {
    static constexpr const char* AutoTripleCoins = "auto_triple_coins";
    static constexpr const char* DoubleRocketBoosterConsumable = "double_rocket_booster_consumable";
    static constexpr std::array<const char*, 2> All = {AutoTripleCoins, DoubleRocketBoosterConsumable};
};

} // namespace Frostmere::Runtime::Features::Perks

namespace Frostmere::Runtime::Features::Perks::Base {

using Seconds = std::chrono::duration<double>;

struct PerkGrantedEvent : IEvent {
    std::string FeatureId;
    Seconds Duration{0};
    PerkGrantedEvent() = default;
    PerkGrantedEvent(std::string featureId, Seconds duration) : FeatureId(std::move(featureId)), Duration(duration) {}
};

struct PerkChangedEvent : IEvent {
    std::string PerkId;
    PerkChangedEvent() = default;
    explicit PerkChangedEvent(std::string perkId) : PerkId(std::move(perkId)) {}
};

class PerkManager final : public Engine::IInitializable, public Engine::ITickable, public Engine::IDisposable {
public:
    static constexpr const char* TimerKeyPrefix = "timeLimitedFeature_";
    // The store's copy of a perk's end (game-clock ticks) until the timers file has it.
    static constexpr const char* GrantedUntilSuffix = "_grantedUntil";
    static std::string GrantedUntilKey(const std::string& perkId);
    // The longest time one grant adds; durations from data are held to it when they load.
    static constexpr double MaxGrantHours = 24.0 * 365;
    // A duration from data or remote configuration made safe: not a number or negative is 0,
    // and no more than MaxGrantHours.
    static double ClampDurationHours(double hours);

    explicit PerkManager(ITimerService& timers);
    ~PerkManager() override;

    void Grant(const std::string& perkId, Seconds duration);
    bool HasTimeLeft(const std::string& perkId) const;
    Seconds GetTimeLeft(const std::string& perkId) const;
    // Throws std::invalid_argument ("isOwned") for an empty predicate.
    void RegisterPermanentSource(const std::string& perkId, std::function<bool()> isOwned);
    bool IsPermanent(const std::string& perkId) const;
    bool IsActive(const std::string& perkId) const;
    void Clear(const std::string& perkId);
    void ClearAll();

    // Sets the ends left in the store by an earlier session, then writes the timers file.
    void Initialize() override;
    // Carries the grants of this frame over to the timers file.
    void Tick() override;
    void Dispose() override;
    // The grants not yet in the timers file are written there now (when their step committed).
    void Flush();

private:
    struct Unsaved {
        std::string perkId;
        std::int64_t until = 0;
        std::optional<double> secondsBefore; // none when no time was left before the grant
        std::int64_t grantedAt = 0;
    };
    void OnPerkGranted(const PerkGrantedEvent& e);
    void RecoverJournal();
    std::vector<Unsaved> _unsaved;
    ITimerService& _timers;
    std::map<std::string, std::function<bool()>> _permanentSources;
    bool _subscribed = false;
    Engine::Connection _granted;
};

} // namespace Frostmere::Runtime::Features::Perks::Base
