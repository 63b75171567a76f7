/*
 * Decides how many tickets a launch may stake, from three sources: the tiers in the config, the
 * unlock and reached multiplier in storage, and the live ticket balance. The service brings the
 * stored state up to date whenever the balance changes and again before it answers a question, so
 * even const queries may write to storage. The player's choice is kept as given and limited only
 * when read. BeginRun copies the result, so spending tickets afterwards does not alter the running
 * run.
 */
#include "game/economy/TicketMultiplier.h"

#include "engine/core/Log.h"
#include "game/config/DataJson.h"
#include "game/config/DatabaseController.h"
#include "game/config/JsonDocument.h"
#include "game/economy/EconomyMath.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/storage/LocalStorage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace Frostmere::Runtime::Features::Economy {

using Runtime::Database::DatabaseController;
using Runtime::Database::DataJson;
using Runtime::Database::JsonDocument;

// The source looks the data set up by id on each call and does not keep it, so data that arrives
// after construction is picked up by the next query.
TicketsMultiplierConfig::TicketsMultiplierConfig(std::string dataSetId)
    : _source([id = std::move(dataSetId)]() -> std::optional<TicketsMultiplierRemoteData> {
          const nlohmann::json* document = nullptr;
          if (const auto* typed = DatabaseController::TryGetData<DataJson<JsonDocument>>(id))
              document = &typed->ParsedData().Value;
          if (!document) {
              // The key contains the id, so each missing data set warns once even though the
              // queries repeat.
              Engine::Log::WarningOnce("TicketsMultiplier.missing:" + id,
                                       "[TicketMultiplier] No data set \"{}\" yet; the multiplier is off", id);
              return std::nullopt;
          }
          // Parsed once per built document; a remote replacement is a new document.
          static thread_local const nlohmann::json* cachedFor = nullptr;
          // One slot per thread, shared by the configs built from an id. With two ids in turn,
          // each switch parses again.
          static thread_local std::optional<TicketsMultiplierRemoteData> cached;
          if (cachedFor != document) {
              std::string problem;
              cached = TicketsMultiplierRemoteData::FromJson(*document, &problem);
              // Remembered even when parsing failed, so a bad document is parsed and reported once
              // and not on every query.
              cachedFor = document;
              if (!cached) Engine::Log::Error("[TicketMultiplier] Data set \"{}\" is not an object; the multiplier is off", id);
              else if (!problem.empty()) Engine::Log::Error("[TicketMultiplier] Data set \"{}\": {} (left out)", id, problem);
          }
          return cached;
      }) {}

bool TicketsMultiplierConfig::IsEnabled() const {
    auto data = RemoteData();
    return data && data->Enabled;
}

bool TicketsMultiplierConfig::IsEndScreenEnabled() const {
    auto data = RemoteData();
    return data && data->EndScreenEnabled;
}

std::vector<TicketsMultiplierTier> TicketsMultiplierConfig::Tiers() const {
    auto data = RemoteData();
    return data ? data->Tiers : std::vector<TicketsMultiplierTier>{};
}

// The smallest ticket count of any tier, whatever their order. Without tiers it stays at
// MaxAmount.
std::int32_t TicketsMultiplierConfig::UnlockTickets() const {
    std::int32_t lowest = ::Frostmere::Economy::MaxAmount;
    for (const auto& tier : Tiers()) lowest = std::min(lowest, tier.Tickets);
    return lowest;
}

// Takes the best multiplier among the tiers the tickets cover. With tiers of 5 tickets for 2 and
// 10 for 3, 7 tickets give 2, 10 give 3 and 4 give 1.
std::int32_t TicketsMultiplierConfig::MaxMultiplierFor(std::int32_t tickets) const {
    std::int32_t best = 1;
    for (const auto& tier : Tiers())
        if (tier.Tickets <= tickets) best = std::max(best, tier.Multiplier);
    return best;
}

bool TicketMultiplierState::Unlocked() const { return LocalStorage::GetBool(UnlockedKey, false); }
void TicketMultiplierState::SetUnlocked(bool value) { LocalStorage::SetBool(UnlockedKey, value); }
std::int32_t TicketMultiplierState::ReachedMultiplier() const { return LocalStorage::GetInt(ReachedMultiplierKey, 1); }
void TicketMultiplierState::SetReachedMultiplier(std::int32_t value) { LocalStorage::SetInt(ReachedMultiplierKey, value); }

// The config, the currency and the state are held by reference and must outlive the service. The
// tracker may be null, which keeps the multiplier unavailable.
TicketMultiplierService::TicketMultiplierService(const TicketsMultiplierConfig& config, Currency& tickets,
                                                 const IAttemptTracker* attempts, TicketMultiplierState& state,
                                                 std::function<bool()> isEventLevelActive)
    : _config(config), _tickets(tickets), _attemptTracker(attempts), _state(state),
      _isEventLevelActive(std::move(isEventLevelActive)) {
    RefreshUnlock();
    // The unlock is refreshed before listeners are told, so what they read back already fits the
    // new balance.
    _balanceConnection = _tickets.OnUpdated.Add([this](std::int32_t, bool) {
        RefreshUnlock();
        _changed();
    });
}

TicketMultiplierService::~TicketMultiplierService() = default;

std::int32_t TicketMultiplierService::Balance() const { return _tickets.Value(); }

// Locking also drops the choice and the reached multiplier to 1, so a later unlock starts afresh.
// It is const because the queries reach it through RefreshUnlock.
void TicketMultiplierService::SetUnlocked(bool value) const {
    if (value == _state.Unlocked()) return;
    _state.SetUnlocked(value);
    if (!value) {
        _selected = 1;
        _state.SetReachedMultiplier(1);
    }
}

// An empty balance locks, a balance at the threshold unlocks, and anything between leaves the
// state alone. With a threshold of 5, a player who unlocked at 5 and spent down to 1 stays
// unlocked until the balance is 0.
void TicketMultiplierService::RefreshUnlock() const {
    const std::int32_t t = Balance();
    if (t <= 0) {
        SetUnlocked(false);
        return;
    }
    if (_config.IsEnabled() && t >= _config.UnlockTickets()) {
        SetUnlocked(true);
        // The reached multiplier only rises here: with 3 stored, a balance worth 2 keeps 3.
        // Storage is written only on a change.
        const std::int32_t reached = std::max(_state.ReachedMultiplier(), _config.MaxMultiplierFor(t));
        if (reached != _state.ReachedMultiplier()) _state.SetReachedMultiplier(reached);
    }
}

bool TicketMultiplierService::IsEligible() const {
    RefreshUnlock();
    return _state.Unlocked();
}

// A stake of m needs m tickets, so the reached multiplier is cut to the balance: 5 reached with 3
// tickets gives 3. The result is at least 1.
std::int32_t TicketMultiplierService::MaxMultiplier() const {
    RefreshUnlock();
    const std::int32_t reached = _state.ReachedMultiplier();
    if (reached <= 0) return 1;
    return std::min(reached, std::max(1, Balance()));
}

// One ticket is not enough, as the stake could not rise above 1. An empty event check counts as no
// event level, and at least one attempt must have been made.
bool TicketMultiplierService::IsAvailable() const {
    return _config.IsEnabled() && IsEligible() && Balance() > 1 && !(_isEventLevelActive && _isEventLevelActive()) &&
           _attemptTracker && _attemptTracker->TotalAttempts() > 0;
}

// SetSelected stores values unchecked, so the limits are applied here. A choice of 5 with 3
// tickets reads as 3, and reads as 5 again once the balance allows it.
int TicketMultiplierService::CurrentMultiplier() const {
    if (!IsAvailable()) return 1;
    return std::clamp(std::max(_selected, MinMultiplier), MinMultiplier, MaxMultiplier());
}

void TicketMultiplierService::Increase() {
    const std::int32_t current = CurrentMultiplier();
    if (current >= MaxMultiplier()) return;
    _selected = current + 1;
    _changed();
}

// Steps from the limited value and not the stored one: a stored 8 limited to 3 becomes 2.
void TicketMultiplierService::Decrease() {
    const std::int32_t current = CurrentMultiplier();
    if (current < 2) return;
    _selected = current - 1;
    _changed();
}

void TicketMultiplierService::SetSelected(std::int32_t value) {
    _selected = value;
    _changed();
}

// The active flag asks only for an enabled config and an unlock, so it can be true while the
// multiplier is 1, for instance with a single ticket left.
void TicketMultiplierService::BeginRun() {
    _isActiveForRun = _config.IsEnabled() && IsEligible();
    _runMultiplier = CurrentMultiplier();
}

bool TicketMultiplierService::IsEndScreenEnabled() const { return _config.IsEnabled() && _config.IsEndScreenEnabled(); }

// The extra on top of the base, not the total: 50 coins at 3 give 100 more. A multiplier of 1 or
// less gives 0.
std::int32_t TicketMultiplierService::BonusAmount(std::int32_t baseAmount, std::int32_t multiplier) {
    return ::Frostmere::Economy::SaturatingMultiply(std::max(0, multiplier - 1), baseAmount);
}

} // namespace Frostmere::Runtime::Features::Economy
