/*
 * Keeps one saved bank record and moves it through filling, purchase, expiry and restart, and
 * counts the runs that open the bank. The service holds the record in memory, and its mutating
 * steps write it to storage before they notify listeners, so a listener that reads the store finds
 * the new state. Initialize or ResetForNewEvent has to supply a record first; until then the
 * getters give zero or false and the ticket, purchase and expiry calls do nothing. Expiry is not
 * timed here: it is noticed when CheckExpiry runs, either called from outside or from within
 * loading, adding tickets and buying.
 */
#include "game/liveops/piggy/PiggyBank.h"

#include "engine/core/Log.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/RecordCodec.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace Frostmere::Runtime::Features::Piggybank {

// Read strictly: a damaged bank record is refused, not half trusted.
const RecordCodec<PiggyBankState>& PiggyBankLocalStorage::Codec() {
    using S = PiggyBankState;
    // Built on the first call and shared afterwards. The quoted names are the keys of the stored
    // record, so renaming one affects banks already saved, while renaming a member does not.
    static const RecordCodec<S> codec = std::move(RecordCodec<S>(1, RecordCodec<S>::Reading::Strict)
                                                      .Int("CurrentLevelIndex", &S::CurrentLevelIndex)
                                                      .Int("TicketsFilled", &S::TicketsFilled)
                                                      .Ticks("BankActivationTimestamp", &S::BankActivationTimestamp)
                                                      .Int("HighestUnlockedLevelIndex", &S::HighestUnlockedLevelIndex)
                                                      .Flag("IsEventCompleted", &S::IsEventCompleted)
                                                      .Ticks("EventStartTimestamp", &S::EventStartTimestamp)
                                                      .Flag("HasSeenInfoScreen", &S::HasSeenInfoScreen));
    return codec;
}

std::string PiggyBankLocalStorage::ToJson(const PiggyBankState& state) { return Codec().Write(state); }

std::optional<PiggyBankState> PiggyBankLocalStorage::Parse(std::string_view text, std::string* error) {
    return Codec().Read(text, error);
}

std::optional<PiggyBankState> PiggyBankLocalStorage::Load() {
    const std::string text = LocalStorage::GetString(STATE_KEY, "");
    // Empty text means nothing was saved and is no cause for a warning. Text that fails to parse
    // is logged below; both cases return no record, and the service then begins with a fresh one.
    if (text.empty()) return std::nullopt;
    std::string error;
    auto state = Parse(text, &error);
    if (!state)
        Engine::Log::WarningOnce(STATE_KEY, "[PiggyBank] \"{}\" could not be read ({}); starting afresh", STATE_KEY, error);
    return state;
}

void PiggyBankLocalStorage::Save(const PiggyBankState& state) { LocalStorage::SetString(STATE_KEY, ToJson(state)); }
void PiggyBankLocalStorage::Clear() { LocalStorage::DeleteKey(STATE_KEY); }

// ---- Service ----

PiggyBankState PiggyBankService::Fresh() const {
    // The event start stays 0, which matches no real window start, so the controller takes a fresh
    // bank for one that still has to be stamped with its window.
    PiggyBankState state;
    state.BankActivationTimestamp = _time.UtcNow().Ticks();
    return state;
}

const PiggyBankLevelData& PiggyBankService::CurrentLevel() const {
    // An index outside the list is pulled to the nearest level: with three levels, 7 gives level 2
    // and -1 gives level 0. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp does not allow.
    const int last = static_cast<int>(_levels.size()) - 1;
    return _levels[static_cast<std::size_t>(std::clamp(CurrentLevelIndex(), 0, std::max(last, 0)))];
}

// The result is a fraction and not a percentage: 30 tickets of 120 give 0.25.
float PiggyBankService::FillPercent() const {
    const std::int32_t max = CurrentLevel().MaxTicketAmount;
    if (max <= 0) return 0;
    return static_cast<float>(TicketsFilled()) / static_cast<float>(max);
}

// Reaching the threshold exactly is enough. Expiry and completion are not looked at here;
// TryPurchase tests them itself.
bool PiggyBankService::IsPurchaseAvailable() const { return _state && TicketsFilled() >= CurrentLevel().UnlockThreshold; }

double PiggyBankService::TimeRemainingSeconds() const {
    if (!_state) return 0;
    const DateTime activated(_state->BankActivationTimestamp, DateTimeKind::Utc);
    // The difference is negative once time has passed since activation. A level of 3600 seconds
    // activated 100 seconds ago gives -100 + 3600 = 3500.
    const double remaining = (activated - _time.UtcNow()).TotalSeconds() + static_cast<double>(CurrentLevel().DurationSeconds);
    return std::max(0.0, remaining);
}

void PiggyBankService::Initialize() {
    _state = _storage.Load().value_or(Fresh());
    const int count = static_cast<int>(_levels.size());
    bool repaired = false;
    // The level index is repaired before the tickets, because the ticket limit below is read from
    // the current level. With three levels a stored index of 5 becomes 2; the message adds one to
    // show it as level 6.
    if (_state->CurrentLevelIndex >= count) {
        Engine::Log::WarningOnce("PiggyBank.level",
                                 "[PiggyBankService] Stored level {} is past the {} levels; the last level holds the bank",
                                 _state->CurrentLevelIndex + 1, count);
        _state->CurrentLevelIndex = count - 1;
        repaired = true;
    }
    // The value may equal the count, since buying the last level stores one past its index. Only
    // larger values are cut.
    if (_state->HighestUnlockedLevelIndex > count) {
        _state->HighestUnlockedLevelIndex = count;
        repaired = true;
    }
    if (_state->TicketsFilled > CurrentLevel().MaxTicketAmount) {
        _state->TicketsFilled = std::max(0, CurrentLevel().MaxTicketAmount);
        repaired = true;
    }
    if (repaired) Save();
    // A lifetime that ran out while the game was closed is settled at once, before a caller sees
    // the old tickets.
    CheckExpiry();
}

// Returns true only when this call restarted the bank. The new lifetime runs from now and not from
// the old deadline, so a long absence counts as a single expiry.
bool PiggyBankService::CheckExpiry() {
    if (!_state || _state->IsEventCompleted || TimeRemainingSeconds() > 0) return false;
    // Taken before the fields are overwritten, so that listeners learn what was lost and not the
    // emptied bank.
    const PiggyBankExpiredEventArgs expired{_state->CurrentLevelIndex, FillPercent(), _state->TicketsFilled,
                                            CurrentLevel().UnlockThreshold, CurrentLevel().MaxTicketAmount};
    // Expiry costs the tickets but not the progress. The min is needed because the highest
    // unlocked index can be one past the last level.
    _state->CurrentLevelIndex = std::min(_state->HighestUnlockedLevelIndex, static_cast<std::int32_t>(_levels.size()) - 1);
    _state->TicketsFilled = 0;
    _state->BankActivationTimestamp = _time.UtcNow().Ticks();
    Save();
    _onStateChanged();
    _onLevelExpired(expired);
    return true;
}

void PiggyBankService::AddTickets(std::int32_t count) {
    // CheckExpiry stands last because it changes state. When it restarts the bank, this call
    // returns and its tickets are not added to the new one.
    if (!_state || _state->IsEventCompleted || count <= 0 || CheckExpiry()) return;
    // The sum is made in 64 bits so that it cannot overflow before the cap is applied: 90 + 25
    // with a maximum of 100 ends at 100.
    const std::int64_t filled = std::int64_t{_state->TicketsFilled} + count;
    _state->TicketsFilled = static_cast<std::int32_t>(std::min<std::int64_t>(filled, CurrentLevel().MaxTicketAmount));
    Save();
    _onStateChanged();
    _onTicketsAdded();
}

bool PiggyBankService::TryPurchase() {
    // As in AddTickets, the expiry check comes after the plain tests. A bank that ran out is
    // restarted and the purchase refused.
    if (!_state || _state->IsEventCompleted || !IsPurchaseAvailable() || CheckExpiry()) return false;
    const std::int32_t i = _state->CurrentLevelIndex;
    _state->TicketsFilled = 0;
    _state->HighestUnlockedLevelIndex = i + 1;
    // With three levels, buying index 1 moves on to 2 and starts its lifetime. Buying index 2
    // stores 3 as the highest, leaves the current index at 2 and completes the event.
    if (i + 1 < static_cast<std::int32_t>(_levels.size())) {
        _state->CurrentLevelIndex = i + 1;
        _state->BankActivationTimestamp = _time.UtcNow().Ticks();
    } else {
        _state->IsEventCompleted = true;
    }
    Save();
    // Purchase listeners run before state listeners, so a controller that shuts down on completion
    // can do so before the general refresh goes out.
    _onPurchaseCompleted();
    _onStateChanged();
    return true;
}

// Nothing of the old record survives, and that includes the mark that the info screen was seen.
void PiggyBankService::ResetForNewEvent(std::int64_t eventStartTicks) {
    _state = Fresh();
    _state->EventStartTimestamp = eventStartTicks;
    Save();
    _onStateChanged();
}

// Drops the stored and the live record without notifying anyone. The service counts as
// uninitialized afterwards.
void PiggyBankService::Reset() {
    _storage.Clear();
    _state.reset();
}

// Reads the store directly, so it answers before Initialize has been called and leaves the live
// record alone.
bool PiggyBankService::PeekHasSeenInfoScreen() const {
    const auto stored = _storage.Load();
    return stored && stored->HasSeenInfoScreen;
}

void PiggyBankService::MarkInfoScreenSeen() {
    if (!_state) return;
    _state->HasSeenInfoScreen = true;
    Save();
}

// Starts the chosen level empty with a full lifetime. The highest unlocked index is left as it
// was, so a later expiry goes back to that one.
void PiggyBankService::SetLevel(int levelIndex) {
    if (levelIndex < 0 || !_state || levelIndex >= static_cast<int>(_levels.size())) return;
    _state->CurrentLevelIndex = levelIndex;
    _state->TicketsFilled = 0;
    _state->BankActivationTimestamp = _time.UtcNow().Ticks();
    Save();
    _onStateChanged();
}

// ---- Run gate ----

int PiggyBankRunGateLocalStorage::LoadRuns() { return std::max(0, LocalStorage::GetInt(RUNS_KEY, 0)); }
void PiggyBankRunGateLocalStorage::SaveRuns(int runs) { LocalStorage::SetInt(RUNS_KEY, runs); }
bool PiggyBankRunGateLocalStorage::LoadPopupEverSeen() { return LocalStorage::GetInt(POPUP_KEY, 0) == 1; }
void PiggyBankRunGateLocalStorage::SavePopupEverSeen(bool seen) { LocalStorage::SetInt(POPUP_KEY, seen ? 1 : 0); }

PiggyBankRunGate::PiggyBankRunGate(int requiredRuns, IPiggyBankRunGateStorage& storage)
    : _requiredRuns(requiredRuns), _storage(storage), _runs(storage.LoadRuns()), _popupEverSeen(storage.LoadPopupEverSeen()) {}

// Returns true only for the run that opens the gate. With three required runs the first two calls
// give false, the third gives true, and later calls give false without counting or writing.
bool PiggyBankRunGate::RegisterRun() {
    if (_popupEverSeen || _runs >= _requiredRuns) return false;
    ++_runs;
    _storage.SaveRuns(_runs);
    return IsOpen();
}

// Opens the gate whatever the run count is, and the stored mark keeps it open in later sessions.
void PiggyBankRunGate::MarkPopupSeen() {
    if (_popupEverSeen) return;
    _popupEverSeen = true;
    _storage.SavePopupEverSeen(true);
}

// The gate closes only if the run count is also below the requirement.
void PiggyBankRunGate::CheatClearPopupSeen() {
    _popupEverSeen = false;
    _storage.SavePopupEverSeen(false);
}

// A negative delta stops at zero runs and can close a gate that no popup mark holds open.
void PiggyBankRunGate::CheatAddRuns(int delta) {
    _runs = std::max(0, _runs + delta);
    _storage.SaveRuns(_runs);
}

} // namespace Frostmere::Runtime::Features::Piggybank
