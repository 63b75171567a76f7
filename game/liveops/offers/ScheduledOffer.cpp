#include "game/liveops/offers/ScheduledOffer.h"

#include "engine/core/Log.h"
#include "game/shell/storage/LocalStorage.h"

#include <nlohmann/json.hpp>

namespace Frostmere::Runtime::Features::ScheduledOffers {

ScheduleWindow ScheduledOfferEvaluator::Evaluate(const RecurringSchedules::ISchedule* schedule, bool isServerTimeValid,
                                                 DateTime utcNow) {
    if (!schedule || !isServerTimeValid || !schedule->IsActiveAt(utcNow)) return ScheduleWindow::Inactive();
    const auto start = schedule->CurrentWindowStartAt(utcNow);
    const auto end = schedule->CurrentWindowEndAt(utcNow);
    if (!start || !end) return ScheduleWindow::Inactive();
    return {*start, *end};
}

std::string ScheduledOfferLocalStorage::ToJson(const ScheduledOfferState& state) {
    nlohmann::ordered_json json;
    json["WindowStartTicks"] = state.WindowStartTicks;
    json["PopupShown"] = state.PopupShown;
    json["Purchased"] = state.Purchased;
    return json.dump();
}

std::optional<ScheduledOfferState> ScheduledOfferLocalStorage::Parse(std::string_view text, std::string* error) {
    auto fail = [error](const char* why) -> std::optional<ScheduledOfferState> {
        if (error) *error = why;
        return std::nullopt;
    };
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return fail("not a JSON object");
    ScheduledOfferState state;
    // A missing field keeps its default; a field of the wrong kind makes the record unreadable.
    if (auto it = json.find("WindowStartTicks"); it != json.end()) {
        if (!it->is_number_integer()) return fail("WindowStartTicks is not an integer");
        state.WindowStartTicks = it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)
                                     ? -1
                                     : it->get<std::int64_t>();
        if (!DateTime::IsValidTicks(state.WindowStartTicks)) return fail("WindowStartTicks is outside the calendar");
    }
    for (auto [name, flag] : {std::pair{"PopupShown", &state.PopupShown}, std::pair{"Purchased", &state.Purchased}}) {
        auto it = json.find(name);
        if (it == json.end()) continue;
        if (!it->is_boolean()) return fail("a flag is not true or false");
        *flag = it->get<bool>();
    }
    return state;
}

std::optional<ScheduledOfferState> ScheduledOfferLocalStorage::Load() {
    const std::string text = LocalStorage::GetString(_key, "");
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
    _storage.Clear();
    _state = {};
}

} // namespace Frostmere::Runtime::Features::ScheduledOffers
