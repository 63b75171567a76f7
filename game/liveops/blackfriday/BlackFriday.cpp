/*
 * Turns the remote record into a sale window and keeps the count of takes within it. The config
 * reads the record, the evaluator derives the current window from its dates, and the service holds
 * the one saved state that the cap and the card counts are read from. Initialize loads that state
 * and SyncWindow ties it to a window, so both belong before takes are recorded. The service saves
 * after each change it makes, and Reset removes the stored record instead.
 */
#include "game/liveops/blackfriday/BlackFriday.h"

#include "engine/core/Log.h"
#include "game/config/DataJson.h"
#include "game/config/DatabaseController.h"
#include "game/config/JsonDocument.h"
#include "game/liveops/schedules/Schedules.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/RecordCodec.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace Frostmere::Runtime::Features::BlackFriday {

namespace {

std::optional<BlackFridayRemoteData> FromJsonValue(const nlohmann::json& json, std::string* problem) {
    if (!json.is_object()) return std::nullopt;
    BlackFridayRemoteData data;
    // Keeps the first problem only; later ones still leave their fields at the default but are not
    // reported.
    auto note = [problem](const char* what) {
        if (problem && problem->empty()) *problem = what;
    };
    if (auto it = json.find("IsEnabled"); it != json.end()) {
        if (it->is_boolean()) data.IsEnabled = it->get<bool>();
        else note("IsEnabled is not true or false");
    }
    if (auto it = json.find("MinLevel"); it != json.end()) {
        // The JSON library also counts unsigned values as integers, so they are excluded here and
        // checked in the next branch. A value of -5 is taken here and 12 below; 3000000000 exceeds
        // the 32-bit range and 2.5 is no integer, so both leave the default of 2.
        if (it->is_number_integer() && !it->is_number_unsigned() &&
            it->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
            it->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max())
            data.MinLevel = static_cast<std::int32_t>(it->get<std::int64_t>());
        else if (it->is_number_unsigned() &&
                 it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            data.MinLevel = static_cast<std::int32_t>(it->get<std::uint64_t>());
        else note("MinLevel is not a level number");
    }
    for (auto [name, field] : {std::pair{"ScheduleStart", &data.ScheduleStart}, std::pair{"ScheduleEnd", &data.ScheduleEnd}}) {
        auto it = json.find(name);
        if (it == json.end()) continue;
        if (it->is_string()) *field = it->get<std::string>();
        else note("a schedule date is not text");
    }
    return data;
}

} // namespace

std::optional<BlackFridayRemoteData> BlackFridayRemoteData::FromJson(std::string_view text, std::string* problem) {
    // Parsing without exceptions: malformed text gives a discarded value, which returns none and
    // leaves `problem` untouched.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return FromJsonValue(json, problem);
}

std::optional<BlackFridayRemoteData> BlackFridayConfig::RemoteData() const {
    using Runtime::Database::DatabaseController;
    using Runtime::Database::DataJson;
    using Runtime::Database::JsonDocument;
    const auto* typed = DatabaseController::TryGetData<DataJson<JsonDocument>>(_remoteDataId);
    // A data set that isn't there gives none without a warning; only one that is present but
    // malformed is logged below.
    if (!typed) return std::nullopt;
    std::string problem;
    auto data = FromJsonValue(typed->ParsedData().Value, &problem);
    if (!data)
        Engine::Log::WarningOnce("BlackFriday.remote", "[BlackFriday] Data set \"{}\" is not an object: the offer is off",
                                 _remoteDataId);
    else if (!problem.empty())
        Engine::Log::WarningOnce("BlackFriday.remote.field", "[BlackFriday] Data set \"{}\": {} (its default is used)",
                                 _remoteDataId, problem);
    return data;
}

bool BlackFridayConfig::IsEnabled() const {
    const auto data = RemoteData();
    return data && data->IsEnabled;
}

std::int32_t BlackFridayConfig::MinLevel() const {
    const auto data = RemoteData();
    return data ? data->MinLevel : BlackFridayRemoteData{}.MinLevel;
}

std::vector<LiveOpsReward> BlackFridayConfig::GetBuyAllRewards() const {
    std::vector<LiveOpsReward> groups;
    // Rewards are joined in card order without merging, so two cards that each give the same
    // reward yield two entries.
    for (const auto& offer : _offers) groups.insert(groups.end(), offer.Rewards().begin(), offer.Rewards().end());
    return groups;
}

// ---- Storage ----

// Read strictly: a damaged record is refused; a damaged count list reads as empty and the service
// starts the counts afresh.
const RecordCodec<BlackFridayState>& BlackFridayLocalStorage::Codec() {
    using S = BlackFridayState;
    // Built once on first use and shared by ToJson and Parse, so the names written are the names
    // read back.
    static const RecordCodec<S> codec = std::move(
        RecordCodec<S>(1, RecordCodec<S>::Reading::Strict)
            .Ticks("WindowStartTicks", &S::WindowStartTicks)
            .Flag("PopupShown", &S::PopupShown)
            .Int("TotalPurchases", &S::TotalPurchases)
            .Counts("PurchaseCounts", &S::PurchaseCounts, 0, RecordCodec<S>::IntMax, MaxCards));
    return codec;
}

std::string BlackFridayLocalStorage::ToJson(const BlackFridayState& state) { return Codec().Write(state); }

std::optional<BlackFridayState> BlackFridayLocalStorage::Parse(std::string_view text, std::string* error) {
    return Codec().Read(text, error);
}

std::optional<BlackFridayState> BlackFridayLocalStorage::Load() {
    const std::string text = LocalStorage::GetString(STATE_KEY, "");
    // Nothing stored is the ordinary first run, so it returns before the warning meant for
    // unreadable records.
    if (text.empty()) return std::nullopt;
    std::string error;
    auto state = Parse(text, &error);
    if (!state)
        Engine::Log::WarningOnce(STATE_KEY, "[BlackFriday] \"{}\" could not be read ({}); starting afresh", STATE_KEY, error);
    return state;
}

void BlackFridayLocalStorage::Save(const BlackFridayState& state) { LocalStorage::SetString(STATE_KEY, ToJson(state)); }
void BlackFridayLocalStorage::Clear() { LocalStorage::DeleteKey(STATE_KEY); }

// ---- Window ----

BlackFridayWindow BlackFridayScheduleEvaluator::Evaluate(const std::optional<BlackFridayRemoteData>& remoteData,
                                                         DateTime utcNow) {
    if (!remoteData) return BlackFridayWindow::Inactive();
    RecurringSchedules::FixedWindowSchedule schedule;
    // Dates that cannot form a schedule close the offer, just as a lack of remote data does.
    if (!RecurringSchedules::FixedWindowSchedule::TryCreate(remoteData->ScheduleStart, remoteData->ScheduleEnd, schedule))
        return BlackFridayWindow::Inactive();
    const auto start = schedule.CurrentWindowStartAt(utcNow);
    const auto end = schedule.CurrentWindowEndAt(utcNow);
    // Either end may be absent, as when the instant lies outside the window, and an active window
    // needs both.
    if (!start || !end) return BlackFridayWindow::Inactive();
    return {true, *start, *end};
}

// ---- Service ----

BlackFridayState BlackFridayService::Normalize(std::optional<BlackFridayState> state) const {
    BlackFridayState normalized = state.value_or(BlackFridayState{});
    // Keeps one count per card. If three counts were saved and the sale now has four cards, all
    // four restart at zero, while TotalPurchases stays, so changing the cards does not hand out
    // new takes.
    if (normalized.PurchaseCounts.size() != static_cast<std::size_t>(_offerCount))
        normalized.PurchaseCounts.assign(static_cast<std::size_t>(_offerCount), 0);
    return normalized;
}

bool BlackFridayService::SyncWindow(DateTime windowStart) {
    // The window's start identifies it: the same start keeps the takes and the popup flag, a
    // different one clears and saves them. The result tells the caller whether a new window began.
    if (_state.WindowStartTicks == windowStart.Ticks()) return false;
    _state = Normalize(BlackFridayState{windowStart.Ticks(), false, 0, {}});
    _storage.Save(_state);
    return true;
}

// The floor matters when the cap is lowered: four saved takes against a cap of three give 0, not
// -1, and IsOutOfStock compares with exactly 0.
int BlackFridayService::RemainingPurchases() const { return std::max(0, _maxPurchases - _state.TotalPurchases); }

int BlackFridayService::GetPurchaseCount(int index) const {
    if (index < 0 || index >= static_cast<int>(_state.PurchaseCounts.size())) return 0;
    return _state.PurchaseCounts[static_cast<std::size_t>(index)];
}

void BlackFridayService::MarkPopupShown() {
    if (_state.PopupShown) return;
    _state.PopupShown = true;
    _storage.Save(_state);
}

bool BlackFridayService::TryRecordPurchase(int index) {
    // The range is checked against the card count, so the counts must already have been sized
    // through Initialize, SyncWindow or Reset.
    if (index < 0 || index >= _offerCount || RemainingPurchases() == 0) return false;
    auto& count = _state.PurchaseCounts[static_cast<std::size_t>(index)];
    // Stops at the largest 32-bit value, since signed overflow is undefined. The total below needs
    // no such stop, as it is under the cap at this point.
    count = count == std::numeric_limits<std::int32_t>::max() ? count : count + 1;
    ++_state.TotalPurchases;
    _storage.Save(_state);
    return true;
}

bool BlackFridayService::TryRecordBuyAll() {
    if (RemainingPurchases() == 0) return false;
    // Each card's count rises, but the cap is charged once. With a cap of three, counts 1, 0, 0
    // and a total of 1 become 2, 1, 1 and a total of 2, leaving one take.
    for (auto& count : _state.PurchaseCounts) count = count == std::numeric_limits<std::int32_t>::max() ? count : count + 1;
    ++_state.TotalPurchases;
    _storage.Save(_state);
    return true;
}

void BlackFridayService::Reset() {
    _storage.Clear();
    // The fresh state is not written back. Its window start is zero, so the next SyncWindow with
    // any other start treats the window as new and saves it.
    _state = Normalize(std::nullopt);
}

} // namespace Frostmere::Runtime::Features::BlackFriday
