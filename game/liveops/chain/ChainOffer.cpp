/*
 * Keeps a player's place in a chain of steps and decides when that place starts over. The service
 * holds the state in memory, stores or clears it first and only then calls its listeners. The
 * schedule evaluator keeps nothing itself: it compares the open window's start with the last
 * recorded one, and its caller carries out the reset and saves the new start. Initialize must run
 * before progress is read, because until then the state is the default one.
 */
#include "game/liveops/chain/ChainOffer.h"

#include "engine/core/Log.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/RecordCodec.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace Frostmere::Runtime::Features::ChainOffer {

// Read strictly: a damaged step index is refused, not taken as another step.
const RecordCodec<ChainOfferState>& ChainOfferLocalStorage::Codec() {
    using S = ChainOfferState;
    static const RecordCodec<S> codec = std::move(RecordCodec<S>(1, RecordCodec<S>::Reading::Strict)
                                                      .Int("CurrentStepIndex", &S::CurrentStepIndex)
                                                      .Flag("PopupShown", &S::PopupShown));
    return codec;
}

std::string ChainOfferLocalStorage::ToJson(const ChainOfferState& state) { return Codec().Write(state); }

std::optional<ChainOfferState> ChainOfferLocalStorage::Parse(std::string_view text, std::string* error) {
    return Codec().Read(text, error);
}

std::optional<ChainOfferState> ChainOfferLocalStorage::Load() {
    const std::string text = LocalStorage::GetString(STATE_KEY, "");
    // Nothing saved yet gives no state and no warning; only text that fails to parse is logged.
    if (text.empty()) return std::nullopt;
    std::string error;
    auto state = Parse(text, &error);
    if (!state)
        Engine::Log::WarningOnce(STATE_KEY, "[ChainOffer] \"{}\" could not be read ({}); starting afresh", STATE_KEY, error);
    return state;
}

void ChainOfferLocalStorage::Save(const ChainOfferState& state) { LocalStorage::SetString(STATE_KEY, ToJson(state)); }
void ChainOfferLocalStorage::Clear() { LocalStorage::DeleteKey(STATE_KEY); }

void ChainOfferService::Initialize() {
    _state = _storage.Load().value_or(ChainOfferState{});
    if (_state.CurrentStepIndex > _stepCount) {
        Engine::Log::WarningOnce("ChainOffer.index",
                                 "[ChainOffer] Stored step {} is past the chain's {} steps; the chain reads as complete",
                                 _state.CurrentStepIndex, _stepCount);
        // With 5 steps a stored 7 becomes 5, which IsChainComplete accepts (5 >= 5). The corrected
        // index stays in memory and is not written back here.
        _state.CurrentStepIndex = _stepCount;
    }
}

ChainOfferStepState ChainOfferService::GetStepState(int index) const {
    // With the current index at 2, steps 0 and 1 are Claimed, 2 is Available and 3 onwards are
    // Locked.
    if (index < _state.CurrentStepIndex) return ChainOfferStepState::Claimed;
    return index == _state.CurrentStepIndex ? ChainOfferStepState::Available : ChainOfferStepState::Locked;
}

void ChainOfferService::AdvanceStep(int index) {
    if (!CanAdvance(index)) return;
    // The index moves before the callbacks run, so a listener that asks IsChainComplete already
    // counts this step. OnStepCompleted goes first because the controller marks its claim as
    // running there, and its OnStateChanged handler relies on that mark.
    _state.CurrentStepIndex = index + 1;
    _storage.Save(_state);
    _onStepCompleted(index);
    _onStateChanged();
}

void ChainOfferService::MarkPopupShown() {
    if (_state.PopupShown) return;
    _state.PopupShown = true;
    _storage.Save(_state);
}

void ChainOfferService::ResetProgress() {
    _storage.Clear();
    // This also clears PopupShown, so the popup can appear by itself again in the new window.
    _state = {};
    _onStateChanged();
}

ChainOfferScheduleEvaluation ChainOfferScheduleEvaluator::Evaluate(bool hasSchedule,
                                                                   const RecurringSchedules::ISchedule& schedule,
                                                                   bool isServerTimeValid, DateTime utcNow,
                                                                   std::optional<DateTime> lastWindowStart) {
    if (!hasSchedule || !isServerTimeValid) return {};
    ChainOfferScheduleEvaluation evaluation;
    // With a last start on the 8th, an open window that began on the 15th asks for a reset, while
    // one that began on the 8th or the 1st does not. IsActive is judged separately, so an earlier
    // window can still be active without a reset.
    const auto start = schedule.CurrentWindowStartAt(utcNow);
    evaluation.IsActive = schedule.IsActiveAt(utcNow);
    // A clock set back into an earlier window replays nothing: only a later window starts again.
    if (start && (!lastWindowStart || *start > *lastWindowStart)) {
        evaluation.ShouldResetProgress = true;
        evaluation.NewWindowStart = start;
    }
    return evaluation;
}

std::optional<DateTime> ChainOfferWindowStartStore::Parse(std::string_view text) {
    auto parsed = DateTime::ParseRoundTrip(text);
    if (!parsed || !DateTime::IsValidTicks(parsed->Ticks())) return std::nullopt;
    return parsed;
}

std::optional<DateTime> ChainOfferWindowStartStore::Load() {
    const std::string text = LocalStorage::GetString(LAST_WINDOW_START_KEY, "");
    if (text.empty()) return std::nullopt;
    auto start = Parse(text);
    // Returning no date makes Evaluate ask for a reset as soon as a window is open.
    if (!start)
        Engine::Log::WarningOnce(LAST_WINDOW_START_KEY,
                                 "[ChainOffer] \"{}\" holds no round-trip date; the open window counts as new",
                                 LAST_WINDOW_START_KEY);
    return start;
}

void ChainOfferWindowStartStore::Save(DateTime start) { LocalStorage::SetString(LAST_WINDOW_START_KEY, start.ToRoundTrip()); }

} // namespace Frostmere::Runtime::Features::ChainOffer
