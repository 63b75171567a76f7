/*
 * Works out which window of a recurring schedule is open now and keeps a small record of what the
 * player did in it. The service works on a copy in memory, loaded by Initialize, and writes it
 * through the storage when the window or a mark changes. The storage turns the record into text
 * and back with one shared codec. SyncWindow has to run before the marks are set, since a new
 * window start throws the old marks away.
 */
#include "game/liveops/offers/ScheduledOffer.h"

#include "engine/core/Log.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/RecordCodec.h"

#include <nlohmann/json.hpp>

namespace Frostmere::Runtime::Features::ScheduledOffers {

ScheduleWindow ScheduledOfferEvaluator::Evaluate(const RecurringSchedules::ISchedule* schedule, bool isServerTimeValid,
                                                 DateTime utcNow) {
    if (!schedule || !isServerTimeValid || !schedule->IsActiveAt(utcNow)) return ScheduleWindow::Inactive();
    const auto start = schedule->CurrentWindowStartAt(utcNow);
    const auto end = schedule->CurrentWindowEndAt(utcNow);
    // An active schedule that cannot name both its start and its end counts as inactive, so an
    // active window from here has both.
    if (!start || !end) return ScheduleWindow::Inactive();
    return {*start, *end};
}

// Read strictly: a field of the wrong kind makes the record unreadable.
const RecordCodec<ScheduledOfferState>& ScheduledOfferLocalStorage::Codec() {
    using S = ScheduledOfferState;
    static const RecordCodec<S> codec = std::move(RecordCodec<S>(1, RecordCodec<S>::Reading::Strict)
                                                      .Ticks("WindowStartTicks", &S::WindowStartTicks)
                                                      .Flag("PopupShown", &S::PopupShown)
                                                      .Flag("Purchased", &S::Purchased));
    return codec;
}

std::string ScheduledOfferLocalStorage::ToJson(const ScheduledOfferState& state) { return Codec().Write(state); }

std::optional<ScheduledOfferState> ScheduledOfferLocalStorage::Parse(std::string_view text, std::string* error) {
    return Codec().Read(text, error);
}

std::optional<ScheduledOfferState> ScheduledOfferLocalStorage::Load() {
    const std::string text = LocalStorage::GetString(_key, "");
    // No record is the normal first run, so it is told apart from unreadable text and logs
    // nothing.
    if (text.empty()) return std::nullopt;
    std::string error;
    auto state = Parse(text, &error);
    if (!state) Engine::Log::WarningOnce(_key, "[ScheduledOffer] \"{}\" could not be read ({}); starting afresh", _key, error);
    return state;
}

void ScheduledOfferLocalStorage::Save(const ScheduledOfferState& state) { LocalStorage::SetString(_key, ToJson(state)); }

void ScheduledOfferLocalStorage::Clear() { LocalStorage::DeleteKey(_key); }

void ScheduledOfferService::Initialize() { _state = _storage.Load().value_or(ScheduledOfferState{}); }

bool ScheduledOfferService::SyncWindow(DateTime windowStart) {
    // The start is the window's identity: after a window at tick 100, one at tick 500 clears both
    // marks and saves, while a second call with 500 writes nothing.
    if (_state.WindowStartTicks == windowStart.Ticks()) return false;
    _state = ScheduledOfferState{windowStart.Ticks(), false, false};
    _storage.Save(_state);
    return true;
}

void ScheduledOfferService::MarkPopupShown() {
    if (_state.PopupShown) return;
    _state.PopupShown = true;
    _storage.Save(_state);
}

void ScheduledOfferService::MarkPurchased() {
    if (_state.Purchased) return;
    _state.Purchased = true;
    _storage.Save(_state);
}

void ScheduledOfferService::Reset() {
    // Nothing is saved in its place; the start goes back to 0, so the next SyncWindow sees a new
    // window and writes a record again.
    _storage.Clear();
    _state = {};
}

} // namespace Frostmere::Runtime::Features::ScheduledOffers
