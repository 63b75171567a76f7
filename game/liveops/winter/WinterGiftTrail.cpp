/*
 * Turns the calendar's data set into a checked record, does its day arithmetic, and keeps and
 * stores the season's door states. A record passes FromJson before anything else uses it; the
 * start date and the local time then give a day number, and AdvanceTo moves the doors along to
 * that day. WinterGiftTrailService holds the one live state and writes it through the storage
 * interface after a step, so the stored copy follows the memory. Initialize has to run before the
 * marking, claiming and closing methods, since they use the state without testing for it. The
 * reward summary at the end is stateless and folds many reward entries into a short list.
 */
#include "game/liveops/winter/WinterGiftTrail.h"

#include "engine/core/Log.h"
#include "game/config/DataJson.h"
#include "game/config/DatabaseController.h"
#include "game/config/JsonDocument.h"
#include "game/economy/rewards/PendingRewardsStorage.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/liveops/schedules/Schedules.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/RecordCodec.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace Frostmere::Runtime::Features::WinterGiftTrail {

namespace {

using Json = nlohmann::json;
using Rewards::RewardPresentation;
using Rewards::RewardType;

// Far beyond any season; keeps the day arithmetic safe for a tampered record.
constexpr std::int32_t MaxDayNumber = 100000;
// Real time zones lie between UTC−12 and UTC+14.
constexpr std::int32_t MinZoneMinutes = -12 * 60, MaxZoneMinutes = 14 * 60;

// None for a missing key and for any value that is not a JSON integer, so 3.0 and "3" are refused
// alike. Callers can't tell the two cases apart and test contains() first where it matters.
std::optional<std::int64_t> Integer(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    // An unsigned value above the signed maximum is capped instead of converted:
    // 18446744073709551615 would otherwise turn into -1. Capped, it still fails the callers' upper
    // limits as a number that is too large.
    if (it->is_number_unsigned() &&
        it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    return it->get<std::int64_t>();
}

// A value of the wrong type counts as absent: the text "true" leaves the fallback in place.
bool Flag(const Json& object, const char* key, bool fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// A reward group the calendar can pay: readable, with at least one entry and every entry kept.
std::optional<LiveOpsReward> WholeGroup(const Json& json) {
    // One lost entry refuses the whole group, so a door can't quietly pay less than its data set
    // lists.
    int dropped = 0;
    auto group = Rewards::PendingRewardsStorage::ReadGroup(json, dropped);
    if (!group || dropped > 0 || group->Rewards.empty()) return std::nullopt;
    return group;
}

// The pointer leads into the registry's own data and is not owned by the caller. RemoteData parses
// it at once and keeps only the resulting record.
const Json* RegistryDocument(const std::string& id) {
    using Runtime::Database::DatabaseController;
    using Runtime::Database::DataJson;
    using Runtime::Database::JsonDocument;
    const auto* typed = DatabaseController::TryGetData<DataJson<JsonDocument>>(id);
    return typed ? &typed->ParsedData().Value : nullptr;
}

} // namespace

namespace RemoteData {

// The list needs no order, and a day listed twice does no harm.
bool WinterGiftTrailRemoteData::IsSpecialDay(int day) const {
    return std::find(SpecialDays.begin(), SpecialDays.end(), day) != SpecialDays.end();
}

// Starts from the struct's defaults and overwrites what the document supplies. A field either
// falls back quietly or refuses the whole record; the first refusal ends the reading and is the
// one reported in problem, which stays untouched on success.
std::optional<WinterGiftTrailRemoteData> WinterGiftTrailRemoteData::FromJson(const Json& document, std::string& problem) {
    if (!document.is_object()) {
        problem = "the record is not a JSON object";
        return std::nullopt;
    }
    WinterGiftTrailRemoteData data;
    data.IsEnabled = Flag(document, "IsEnabled", data.IsEnabled);
    // Absent keeps the default of 2, but a key that is present must hold a usable number: null, 0
    // or 2.5 refuses the record. The range is tested on 64 bits, before the narrowing cast.
    if (document.contains("MinLevel")) {
        const auto level = Integer(document, "MinLevel");
        if (!level || *level < 1 || *level > MaxDayNumber) {
            problem = "MinLevel is not a level number";
            return std::nullopt;
        }
        data.MinLevel = static_cast<std::int32_t>(*level);
    }
    // A missing or non-string date does not refuse the record; StartDate just stays empty. Code
    // that needs the date has to pass TryGetStartDate before it dereferences the field.
    if (const auto it = document.find("StartDate"); it != document.end() && it->is_string())
        data.StartDate = it->get<std::string>();
    // Zero is allowed: the calendar then closes on day 26, right after the gift day.
    if (document.contains("ExtraDays")) {
        const auto extra = Integer(document, "ExtraDays");
        if (!extra || *extra < 0 || *extra > 365) {
            problem = "ExtraDays is not a number of days from 0 to 365";
            return std::nullopt;
        }
        data.ExtraDays = static_cast<std::int32_t>(*extra);
    }
    if (document.contains("MissedDayPrice")) {
        // A price of 0 would give every missed door away; one beyond any purse is a typo.
        const auto price = Integer(document, "MissedDayPrice");
        if (!price || *price < 1 || *price > 100000) {
            problem = "MissedDayPrice is not a price from 1 to 100000";
            return std::nullopt;
        }
        data.MissedDayPrice = static_cast<std::int32_t>(*price);
    }
    // The count must be exact because GetDayReward indexes with day - 1 and checks no bounds, and
    // every door from 1 to 24 is looked up when the calendar is drawn.
    const auto days = document.find("DayRewards");
    if (days == document.end() || !days->is_array() || days->size() != WinterGiftTrailCalendar::DoorCount) {
        problem = "DayRewards does not hold exactly 24 reward groups";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < days->size(); ++i) {
        auto group = WholeGroup((*days)[i]);
        if (!group) {
            problem = fmt::format("the reward group of day {} is empty or unreadable", i + 1);
            return std::nullopt;
        }
        data.DayRewards[i] = std::move(*group);
    }
    // Absent keeps the default days, while an empty list means no special days at all. Entries
    // that are not day numbers are skipped without refusing the record, so [4, 30, "x"] leaves
    // just day 4; this flag pays nothing, unlike the reward groups.
    if (const auto it = document.find("SpecialDays"); it != document.end()) {
        if (!it->is_array()) {
            problem = "SpecialDays is not a list of day numbers";
            return std::nullopt;
        }
        // The defaults go first, or the listed days would be added to 4, 10 and 17.
        data.SpecialDays.clear();
        for (const Json& day : *it)
            if (day.is_number_integer() && day.get<std::int64_t>() >= 1 &&
                day.get<std::int64_t>() <= WinterGiftTrailCalendar::DoorCount)
                data.SpecialDays.push_back(day.get<std::int32_t>());
    }
    // The gift has no default to fall back on, so a missing key is refused exactly like an
    // unreadable group. The same holds for the skin group below.
    const auto day25 = document.find("Day25Reward");
    auto gift = day25 != document.end() ? WholeGroup(*day25) : std::nullopt;
    if (!gift) {
        problem = "Day25Reward is empty or unreadable";
        return std::nullopt;
    }
    data.Day25Reward = std::move(*gift);
    const auto skin = document.find("Day25RewardSkin");
    auto skinGroup = skin != document.end() ? WholeGroup(*skin) : std::nullopt;
    if (!skinGroup) {
        problem = "Day25RewardSkin is empty or unreadable";
        return std::nullopt;
    }
    data.Day25RewardSkin = std::move(*skinGroup);
    return data;
}

} // namespace RemoteData

// The document is parsed and validated on each call, so a caller that needs several fields should
// keep the returned copy, as the controller does with its own.
std::optional<WinterGiftTrailRemoteData> WinterGiftTrailConfig::RemoteData() const {
    const Json* document = _documentSource ? _documentSource(_remoteDataId) : RegistryDocument(_remoteDataId);
    if (!document) {
        Engine::Log::WarningOnce("WinterGiftTrail.missing:" + _remoteDataId,
                                 "[WinterGiftTrail] No data set \"{}\"; the calendar is off", _remoteDataId);
        return std::nullopt;
    }
    std::string problem;
    auto data = WinterGiftTrailRemoteData::FromJson(*document, problem);
    // The problem is part of the warning's key, so a record that later breaks in a different way
    // has a key of its own and is not silenced by the first warning.
    if (!data)
        Engine::Log::WarningOnce("WinterGiftTrail.invalid:" + _remoteDataId + ":" + problem,
                                 "[WinterGiftTrail] Data set \"{}\": {}; the calendar is off", _remoteDataId, problem);
    return data;
}

// The flag alone is not enough: a record that fails validation counts as disabled even if it says
// true.
bool WinterGiftTrailConfig::IsEnabled() const {
    const auto data = RemoteData();
    return data && data->IsEnabled;
}

bool WinterGiftTrailCalendar::TryGetStartDate(const WinterGiftTrailRemoteData& data, DateTime& startDate) {
    return RecurringSchedules::RecurringSchedule::TryParseTimestamp(data.StartDate, startDate);
}

// The start date is day 1, and times of day are dropped on both sides. With a start on 1 December,
// 00:10 on 3 December gives 2 + 1 = 3, and any time on 30 November gives 0. The clamp comes before
// the cast to int, and its upper end matches the limit the codec puts on LastDayIndex, so a saved
// day reads back unchanged.
int WinterGiftTrailCalendar::DayIndexAt(DateTime startDate, DateTime localNow) {
    const std::int64_t days = (localNow.Date() - startDate.Date()).ticks / TimeSpan::TicksPerDay;
    return static_cast<int>(std::clamp<std::int64_t>(days + 1, -MaxDayNumber, MaxDayNumber));
}

// Counts down to the midnight on which DayIndexAt first reaches CloseDay. With 6 extra days and a
// start on 1 December that is 31 days later, 1 January, which is day 32 = 6 + 26. The result is
// negative once that moment has passed, and localNow must be in the zone the days are counted in.
TimeSpan WinterGiftTrailCalendar::TimeUntilClose(DateTime startDate, const WinterGiftTrailRemoteData& data, DateTime localNow) {
    return startDate.Date().AddDays(data.ExtraDays + 25) - localNow;
}

// At exactly midnight this is a full day, not zero.
TimeSpan WinterGiftTrailCalendar::TimeUntilNextDay(DateTime localNow) { return localNow.Date().AddDays(1) - localNow; }

// The product fits easily: 24 doors at the highest accepted price of 100000 make 2400000.
std::int32_t WinterGiftTrailCalendar::GetMissedDaysPrice(int missedCount, const WinterGiftTrailRemoteData& data) {
    return missedCount * data.MissedDayPrice;
}

// The start date doubles as the season's identity, which Initialize compares. LastDayIndex stays
// 0, meaning that no day has been seen yet.
WinterGiftTrailState WinterGiftTrailState::Fresh(std::string startDate) {
    WinterGiftTrailState state;
    state.StartDate = std::move(startDate);
    state.Days.assign(WinterGiftTrailCalendar::DoorCount, WinterGiftTrailDayState::Future);
    return state;
}

// Built once, on the first call, and shared by reading and writing, so a field added here is
// covered in both directions. The names given here are the keys of the stored record; changing one
// loses that field from records already saved.
const RecordCodec<WinterGiftTrailState>& WinterGiftTrailLocalStorage::Codec() {
    using S = WinterGiftTrailState;
    using Codec = RecordCodec<S>;
    static const Codec codec = std::move(
        Codec()
            .Text("StartDate", &S::StartDate)
            .Custom(
                "Days",
                [](const S& r, Codec::OrderedJson& j, const char* n) {
                    // Doors are stored by the enum's number, so the existing values must not be
                    // renumbered: saved seasons would change their doors.
                    auto days = Codec::OrderedJson::array();
                    for (auto d : r.Days) days.push_back(static_cast<std::int32_t>(d));
                    j[n] = std::move(days);
                },
                [](S& r, const Json* v, bool) -> const char* {
                    // A value that is no list, or a list that is too long, adds no doors here.
                    // Initialize then finds a count other than 24 and starts a fresh season; a
                    // list that is too short ends the same way.
                    if (!v || !v->is_array() || v->size() > WinterGiftTrailCalendar::DoorCount) return nullptr;
                    for (const Json& day : *v) {
                        // A state no build wrote: missed, which the player can still recover.
                        const auto value = Codec::Integer(&day);
                        // The limits are the enum's first and last values. A new state must widen
                        // them, or doors saved in it would read back as missed.
                        const bool known = value && *value >= 0 && *value <= 3;
                        r.Days.push_back(known ? static_cast<WinterGiftTrailDayState>(*value) : WinterGiftTrailDayState::Missed);
                    }
                    return nullptr;
                })
            .Int("LastDayIndex", &S::LastDayIndex, 0, MaxDayNumber)
            .Int("LastAutoOpenedDay", &S::LastAutoOpenedDay, 0, MaxDayNumber)
            .Flag("IntroSeen", &S::IntroSeen)
            .Flag("Day25Claimed", &S::Day25Claimed)
            .Custom(
                "CloseReason",
                [](const S& r, Codec::OrderedJson& j, const char* n) { j[n] = static_cast<std::int32_t>(r.CloseReason); },
                [](S& r, const Json* v, bool) -> const char* {
                    // An unknown reason still closes: a closed season never opens again.
                    const auto reason = Codec::Integer(v);
                    // A missing or non-integer value and 0 mean the season is open, 1 means
                    // completed, and every other number, 9 or -1 for instance, means expired.
                    r.CloseReason = !reason || *reason == 0 ? WinterGiftTrailCloseReason::None
                                    : *reason == 1          ? WinterGiftTrailCloseReason::Completed
                                                            : WinterGiftTrailCloseReason::Expired;
                    return nullptr;
                })
            .OptionalInt("ZoneOffsetMinutes", &S::ZoneOffsetMinutes, MinZoneMinutes, MaxZoneMinutes));
    return codec;
}

// Taking the gift and closing the season go together, so a record that has the claim but no reason
// is closed as completed. Left open, it would be a running season whose gift is already gone.
std::optional<WinterGiftTrailState> WinterGiftTrailLocalStorage::Parse(std::string_view text) {
    auto state = Codec().Read(text);
    if (state && state->Day25Claimed && state->CloseReason == WinterGiftTrailCloseReason::None)
        state->CloseReason = WinterGiftTrailCloseReason::Completed;
    return state;
}

std::string WinterGiftTrailLocalStorage::ToJson(const WinterGiftTrailState& state) { return Codec().Write(state); }

// Empty text counts as nothing stored and brings neither a backup nor a warning.
std::optional<WinterGiftTrailState> WinterGiftTrailLocalStorage::Load() {
    const std::string text = LocalStorage::GetString(STATE_KEY);
    if (text.empty()) return std::nullopt;
    auto state = Parse(text);
    if (!state) {
        // The copy has to be made here: on getting none, Initialize saves a fresh state under
        // STATE_KEY and overwrites the old text. The backup holds one text, so a later failure
        // replaces it.
        LocalStorage::SetString(BACKUP_KEY, text);
        Engine::Log::WarningOnce("WinterGiftTrail.badState",
                                 "[WinterGiftTrail] The stored state does not parse: kept under \"{}\", "
                                 "starting the season afresh",
                                 BACKUP_KEY);
    }
    return state;
}

void WinterGiftTrailLocalStorage::Save(const WinterGiftTrailState& state) { LocalStorage::SetString(STATE_KEY, ToJson(state)); }

void WinterGiftTrailLocalStorage::Clear() { LocalStorage::DeleteKey(STATE_KEY); }

// The local time is tagged as UTC again so that the subtraction compares two wall clocks: 14:00
// local at 12:00 UTC gives plus two hours. The offset is the one in force at that instant, so
// daylight saving time is taken into account.
TimeSpan WinterGiftTrailClock::ZoneOffset(DateTime utc) const {
    const DateTime asUtc = utc.WithKind(DateTimeKind::Utc);
    return asUtc.ToLocalTime().WithKind(DateTimeKind::Utc) - asUtc;
}

// The clock is read once, so the offset belongs to the same instant it is added to. The sum is
// neither UTC nor tied to the device's zone any more, hence the unspecified kind.
DateTime WinterGiftTrailClock::LocalNow() const {
    const DateTime now = UtcNow();
    return (now + ZoneOffset(now)).WithKind(DateTimeKind::Unspecified);
}

// A stored season is taken up only if its start date matches as text and it has all 24 doors; the
// count matters because GetDayState indexes the list directly. Any other date text, even another
// spelling of the same day, begins a new season and overwrites the old one at once.
void WinterGiftTrailService::Initialize(const std::string& startDate) {
    auto stored = _storage.Load();
    if (stored && stored->StartDate == startDate && stored->Days.size() == WinterGiftTrailCalendar::DoorCount) {
        _state = std::move(stored);
        return;
    }
    _state = WinterGiftTrailState::Fresh(startDate);
    Save();
}

// Doors run from 1 to 24 and the list from 0. A bad number or an uninitialized service answers
// Future, a state that can't be claimed or recovered, so callers that test for Ready or Missed
// simply do nothing.
WinterGiftTrailDayState WinterGiftTrailService::GetDayState(int day) const {
    if (!_state || day < 1 || day > WinterGiftTrailCalendar::DoorCount) return WinterGiftTrailDayState::Future;
    return _state->Days[static_cast<std::size_t>(day - 1)];
}

// Changes memory only; the caller saves once after its last change.
void WinterGiftTrailService::SetDayState(int day, WinterGiftTrailDayState state) {
    if (!_state || day < 1 || day > WinterGiftTrailCalendar::DoorCount) return;
    _state->Days[static_cast<std::size_t>(day - 1)] = state;
}

// Door numbers in rising order, as a copy, so a caller may change the doors' states while it walks
// the list.
std::vector<int> WinterGiftTrailService::GetDays(WinterGiftTrailDayState state) const {
    std::vector<int> days;
    if (!_state) return days;
    for (std::size_t i = 0; i < _state->Days.size(); ++i)
        if (_state->Days[i] == state) days.push_back(static_cast<int>(i) + 1);
    return days;
}

// Days only move forward: the same or an earlier day changes nothing and returns false. With last
// = 3 and today = 6, door 3 becomes missed if it was still ready, 4 and 5 become missed, and 6
// becomes ready. On a first visit on day 5, last is 0, so doors 1 to 4 are missed and 5 is ready.
bool WinterGiftTrailService::AdvanceTo(int today) {
    if (!_state) return false;
    const int last = _state->LastDayIndex;
    if (last >= today) return false;
    // Starts at the last seen day, so older doors are left alone: one that was recovered earlier
    // and still waits to be claimed stays ready. The upper limit lets day 25 and later settle door
    // 24 without running past the list.
    for (int d = std::max(last, 1); d <= std::min(today - 1, WinterGiftTrailCalendar::DoorCount); ++d) {
        const auto state = GetDayState(d);
        if (state == WinterGiftTrailDayState::Future || (d == last && state == WinterGiftTrailDayState::Ready))
            SetDayState(d, WinterGiftTrailDayState::Missed);
    }
    // From day 25 on there is no new door, but the day is still recorded below so that the same
    // step is not repeated.
    if (today <= WinterGiftTrailCalendar::DoorCount && GetDayState(today) == WinterGiftTrailDayState::Future)
        SetDayState(today, WinterGiftTrailDayState::Ready);
    _state->LastDayIndex = today;
    Save();
    return true;
}

// Needs an initialized service, as do MarkAutoOpened, OpenAllMissed, ClaimDay25 and Expire: saving
// dereferences the state.
void WinterGiftTrailService::MarkIntroSeen() {
    _state->IntroSeen = true;
    Save();
}

void WinterGiftTrailService::MarkAutoOpened(int day) {
    _state->LastAutoOpenedDay = day;
    Save();
}

// Recovering only makes the door ready; it is paid by the claim that follows. A door in any other
// state is left as it is, so a claimed one can't be reopened.
void WinterGiftTrailService::OpenMissed(int day) {
    if (GetDayState(day) != WinterGiftTrailDayState::Missed) return;
    SetDayState(day, WinterGiftTrailDayState::Ready);
    Save();
}

// The doors are gathered before their states change, and the caller gets them back to know which
// ones to animate.
std::vector<int> WinterGiftTrailService::OpenAllMissed() {
    auto days = GetDays(WinterGiftTrailDayState::Missed);
    for (int d : days) SetDayState(d, WinterGiftTrailDayState::Ready);
    Save();
    return days;
}

// Marks the door and pays nothing. The caller queues the reward, and does both inside one storage
// transaction.
void WinterGiftTrailService::Claim(int day) {
    if (GetDayState(day) != WinterGiftTrailDayState::Ready) return;
    SetDayState(day, WinterGiftTrailDayState::Claimed);
    Save();
}

// Does not save: ClaimDay25 and Expire also set the close reason and then write everything at
// once.
std::vector<int> WinterGiftTrailService::ClaimAllReady() {
    auto days = GetDays(WinterGiftTrailDayState::Ready);
    for (int d : days) SetDayState(d, WinterGiftTrailDayState::Claimed);
    return days;
}

// Does not check that every door is open; the caller decides that. The doors still ready are
// claimed along with the gift, and their rewards are the caller's to pay.
std::vector<int> WinterGiftTrailService::ClaimDay25() {
    auto days = ClaimAllReady();
    _state->Day25Claimed = true;
    _state->CloseReason = WinterGiftTrailCloseReason::Completed;
    Save();
    return days;
}

// Doors still ready are returned so that the caller can grant them. Missed doors stay missed and
// earn nothing.
std::vector<int> WinterGiftTrailService::Expire() {
    auto days = ClaimAllReady();
    _state->CloseReason = WinterGiftTrailCloseReason::Expired;
    Save();
    return days;
}

// Leaves the service uninitialized, so the next Initialize finds no record and starts a fresh
// season.
void WinterGiftTrailService::Reset() {
    _storage.Clear();
    _state.reset();
}

// Works in whole minutes, held within the real time zones. With 60 stored, a device at +120 still
// gets 60, while one at -300 gets -300, which is saved for the rest of the season. Before
// Initialize there is nothing to compare with, so the device's own offset comes back and nothing
// is kept.
TimeSpan WinterGiftTrailService::EffectiveZoneOffset(TimeSpan deviceOffset) {
    const auto minutes = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(deviceOffset.ticks / TimeSpan::TicksPerMinute, MinZoneMinutes, MaxZoneMinutes));
    if (!_state) return TimeSpan{minutes * TimeSpan::TicksPerMinute};
    if (!_state->ZoneOffsetMinutes || minutes < *_state->ZoneOffsetMinutes) {
        _state->ZoneOffsetMinutes = minutes;
        Save();
    }
    return TimeSpan{*_state->ZoneOffsetMinutes * TimeSpan::TicksPerMinute};
}

// Adds one entry to a running list that has one line per reward type, in order of first
// appearance. Skins are the exception.
void WinterGiftTrailRewardSummary::Add(std::vector<RewardEntry>& merged, const RewardEntry& entry) {
    // For a skin each entry stays a line of its own, because adding the amounts of two skins would
    // blend them into one.
    if (entry.Type == RewardType::Skin) {
        merged.push_back(RewardEntry{RewardType::Skin, entry.Amount, 0, Rewards::ChestType::None});
        return;
    }
    auto it = std::find_if(merged.begin(), merged.end(), [&](const RewardEntry& e) { return e.Type == entry.Type; });
    if (it == merged.end()) it = merged.insert(merged.end(), RewardEntry{entry.Type, 0, 0, Rewards::ChestType::None});
    // For this type the total is gathered in Percentage, as the duration's count divided by 60: a
    // count of 90 adds 1.5. Amount stays 0.
    if (entry.Type == RewardType::AutoTripleRewards) {
        it->Percentage += static_cast<float>(entry.Duration().count()) / 60.0f;
        return;
    }
    // Saturating: a summary of tampered amounts never wraps.
    it->Amount = static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(it->Amount) + entry.Amount,
                                                                    std::numeric_limits<std::int32_t>::min(),
                                                                    std::numeric_limits<std::int32_t>::max()));
    it->Percentage += entry.Percentage;
}

// Makes the list shown to the player. A group presented as a chest appears as the closed chest and
// its contents are not listed; every other entry is first resolved for this player and then
// merged.
std::vector<RewardEntry> WinterGiftTrailRewardSummary::Build(const std::vector<LiveOpsReward>& rewards,
                                                             const Rewards::RewardGranterService& rewardGranterService) {
    std::vector<RewardEntry> merged, chests;
    for (const auto& group : rewards) {
        if (group.Presentation == RewardPresentation::Chest) {
            auto it = std::find_if(chests.begin(), chests.end(),
                                   [&](const RewardEntry& e) { return e.ChestType == group.ChestType; });
            // Chests are counted by their kind: two groups with the same chest type become one
            // line with an amount of 2.
            if (it != chests.end()) ++it->Amount;
            else
                chests.push_back(
                    RewardEntry{group.Rewards.empty() ? RewardType::Coins : group.Rewards.front().Type, 1, 0, group.ChestType});
            continue;
        }
        for (const auto& entry : group.Rewards) Add(merged, rewardGranterService.ResolveForPlayer(entry));
    }
    // Puts the merged rewards first, the chests after them and the AutoTripleRewards entry last,
    // whatever order the doors had.
    std::vector<RewardEntry> result;
    for (const auto& e : merged)
        if (e.Type != RewardType::AutoTripleRewards) result.push_back(e);
    result.insert(result.end(), chests.begin(), chests.end());
    for (const auto& e : merged)
        if (e.Type == RewardType::AutoTripleRewards) result.push_back(e);
    return result;
}

// Merges the entries as given, without resolving them for the player or treating chests apart. The
// day 25 claim uses this for what it pays out, not just for display.
std::vector<RewardEntry> WinterGiftTrailRewardSummary::Merge(const std::vector<RewardEntry>& entries) {
    std::vector<RewardEntry> merged;
    for (const auto& e : entries) Add(merged, e);
    return merged;
}

} // namespace Frostmere::Runtime::Features::WinterGiftTrail
