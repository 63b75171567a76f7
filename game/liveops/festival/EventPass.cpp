/*
 * Turns remote pass data into a table of tiers, keeps the player's progress as a stored record,
 * and applies the rules for points, claims and the premium lane. Tiers are read through the config
 * at the moment of use, so the current tier is worked out from the points and is not stored. The
 * service holds one record in memory; a change goes into that record, is saved, and is then
 * announced to listeners where the method has any to tell. Initialize has to come before changes,
 * because a save writes the whole record over the stored one.
 */
#include "game/liveops/festival/EventPass.h"

#include "engine/core/Log.h"
#include "game/economy/customization/Catalogues.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/RecordCodec.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace Frostmere::Runtime::Features::LiveOps::EventPass {

using Json = nlohmann::json;
using Rewards::RewardEntry;
using Rewards::RewardType;

namespace {

// Shared ceiling for amounts, thresholds and counters, so that 64-bit results fit back into the
// 32-bit fields.
constexpr std::int32_t IntMax = std::numeric_limits<std::int32_t>::max();

// Gives nothing for a missing field and for a value that is not an integer, such as 5.5 or "5".
// Callers decide whether that rejects the item or falls back to a default.
std::optional<std::int64_t> Integer(const Json& j, const char* name) {
    const auto it = j.find(name);
    if (it == j.end()) return std::nullopt;
    // An unsigned value too large for a signed 64-bit integer is held at the maximum. Converted
    // directly, 18446744073709551615 would turn into -1 and a later clamp would take it for a
    // small number.
    if (it->is_number_integer())
        return it->is_number_unsigned() &&
                       it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : it->get<std::int64_t>();
    return std::nullopt;
}

// Clamps in 64 bits before narrowing: an Amount of 5000000000 becomes 2147483647, where a bare
// cast would give 705032704. The low bound doubles as the default for a missing or non-integer
// field, and low must not exceed high.
std::int32_t ClampedInt(const Json& j, const char* name, std::int32_t low, std::int32_t high) {
    const auto value = Integer(j, name);
    return value ? static_cast<std::int32_t>(std::clamp<std::int64_t>(*value, low, high)) : low;
}

// The type is checked first because the JSON library throws when a non-string is read as a string;
// here such a value reads as empty text.
std::string Text(const Json& j, const char* name) {
    const auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Type is the one field an entry cannot do without. The others fall back to a default, so a bad
// Amount does not cost the player the whole entry.
std::optional<RewardEntry> ReadEntry(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    const auto type = Integer(j, "Type");
    // The number is clamped before it is narrowed for the check, so that a huge one cannot wrap
    // onto a known type: 4294967297 would narrow to 1, but is tested as 100.
    if (!type || !Rewards::IsKnownRewardType(static_cast<std::int32_t>(std::clamp<std::int64_t>(*type, -1, 100))))
        return std::nullopt;
    RewardEntry entry;
    entry.Type = static_cast<RewardType>(*type);
    entry.Amount = ClampedInt(j, "Amount", 0, IntMax);
    // Whole and fractional numbers are both accepted. A value outside 0 to 1000 is replaced by 0
    // and not clamped, so 1500 gives 0 and not 1000.
    if (const auto it = j.find("Percentage"); it != j.end() && it->is_number()) {
        const double p = it->get<double>();
        entry.Percentage = p >= 0 && p <= 1000 ? static_cast<float>(p) : 0.0f;
    }
    entry.ChestType = static_cast<Rewards::ChestType>(ClampedInt(j, "ChestType", 0, 6));
    return entry;
}

// A missing group is normal and yields an empty one without counting as dropped. Rejected entries
// add to the caller's counter, which runs on across tiers and across both lanes.
LiveOpsReward ReadGroup(const Json& parent, const char* name, int& dropped) {
    LiveOpsReward group;
    const auto it = parent.find(name);
    if (it == parent.end() || !it->is_object()) return group;
    group.Presentation = static_cast<Rewards::RewardPresentation>(ClampedInt(*it, "Presentation", 0, 1));
    group.ChestType = static_cast<Rewards::ChestType>(ClampedInt(*it, "ChestType", 0, 6));
    if (const auto list = it->find("Rewards"); list != it->end() && list->is_array())
        for (const auto& e : *list) {
            if (auto entry = ReadEntry(e)) group.Rewards.push_back(*entry);
            else ++dropped;
        }
    return group;
}

} // namespace

// Writes to `problem` when the root is not an object or something was left out, and otherwise
// leaves it as it was, so the caller should pass an empty string in order to tell the cases apart.
EventPassRemoteData EventPassRemoteData::FromJson(const Json& json, std::string& problem) {
    EventPassRemoteData data;
    if (!json.is_object()) {
        problem = "the event pass is not an object";
        return data;
    }
    data.DisplayName = Text(json, "DisplayName");
    data.EventSceneName = Text(json, "EventSceneName");
    data.PopupId = Text(json, "PopupId");
    data.LeavingPopupId = Text(json, "LeavingPopupId");
    int droppedTiers = 0, droppedEntries = 0;
    if (const auto it = json.find("Milestones"); it != json.end() && it->is_array())
        for (const auto& tier : *it) {
            // The comparison is with the last tier kept, not the last one read: thresholds 100,
            // 50, 200 leave 100 and 200. Equal neighbours are allowed. A tier's index is its
            // position among the kept ones, so dropping one moves those after it down, and saved
            // claims refer to these positions.
            const auto threshold = tier.is_object() ? Integer(tier, "Threshold") : std::nullopt;
            // Thresholds must climb: a tier below the one before it would make the track unreachable.
            if (!threshold || *threshold < 0 || *threshold > IntMax ||
                (!data.Milestones.empty() && *threshold < data.Milestones.back().Threshold) ||
                data.Milestones.size() >= static_cast<std::size_t>(Core::EventPassLocalStorage::MaxTiers)) {
                ++droppedTiers;
                continue;
            }
            MilestoneReward m;
            m.Threshold = static_cast<std::int32_t>(*threshold);
            m.FreeRewards = ReadGroup(tier, "FreeRewards", droppedEntries);
            m.PremiumRewards = ReadGroup(tier, "PremiumRewards", droppedEntries);
            // Zero, also the result for a missing field, means that the tier cannot be opened by
            // videos. The upper bound is the one used for stored counts, so a target can be met by
            // a count that storage accepts.
            m.PremiumRvTarget = ClampedInt(tier, "PremiumRvTarget", 0, Core::EventPassLocalStorage::MaxVideosPerTier);
            data.Milestones.push_back(std::move(m));
        }
    if (droppedTiers || droppedEntries)
        problem = fmt::format("{} tier(s) and {} reward entr(ies) left out", droppedTiers, droppedEntries);
    return data;
}

// One shared instance that lives until the program ends, so references handed out from it stay
// valid.
const EventPassRemoteData& EventPassRemoteData::Empty() {
    static const EventPassRemoteData empty;
    return empty;
}

// Asks the source again on each call. Both an unset source and a null result fall back to the
// empty data, which lets callers read tiers without a null check.
const EventPassRemoteData& EventPassConfig::RemoteData() const {
    const EventPassRemoteData* data = _remoteSource ? _remoteSource() : nullptr;
    return data ? *data : EventPassRemoteData::Empty();
}

// The first skin entry of the tier settles the answer; later ones are not looked at. For a skin
// entry, Amount is the key used to find the skin. A skin that cannot be found, or a config without
// a skin database, counts as not owned.
bool EventPassConfig::PremiumGrantsUnownedSkin(int tierIndex) const {
    const auto& milestones = Milestones();
    if (tierIndex < 0 || tierIndex >= static_cast<int>(milestones.size())) return false;
    for (const auto& entry : milestones[static_cast<std::size_t>(tierIndex)].PremiumRewards.Rewards) {
        if (entry.Type != RewardType::Skin) continue;
        const auto* skin = _skins ? _skins->Find(entry.Amount) : nullptr;
        return !skin || !skin->IsPurchased();
    }
    return false;
}

// The last tier decides which intro is used. With no tiers the index becomes -1, which the range
// check turns into the rewards intro.
std::string EventPassConfig::GetIntroPopupId() const {
    return PremiumGrantsUnownedSkin(static_cast<int>(Milestones().size()) - 1) ? "FarmFestIntroWithSkin" : "FarmFestIntroRewards";
}

namespace Core {

namespace {
// The record as stored: one field a line, in the stored order.
const RecordCodec<EventPassState>& StateCodec() {
    using S = EventPassState;
    constexpr auto Tiers = EventPassLocalStorage::MaxTiers;
    // Built on first use and shared by Parse and ToJson, so both directions agree on the fields. A
    // member added to EventPassState must be added here as well, or it will not survive a restart.
    static const RecordCodec<S> codec = std::move(
        RecordCodec<S>()
            .Text("InstanceId", &S::InstanceId)
            .Int("Points", &S::Points)
            .Flag("PremiumUnlocked", &S::PremiumUnlocked)
            .Indices("ClaimedFreeTierIndices", &S::ClaimedFreeTierIndices, Tiers, Tiers)
            .Indices("ClaimedPremiumTierIndices", &S::ClaimedPremiumTierIndices, Tiers, Tiers)
            .Counts("PremiumRvWatched", &S::PremiumRvWatched, 0, EventPassLocalStorage::MaxVideosPerTier, Tiers)
            .Indices("SkinGrantedPremiumTierIndices", &S::SkinGrantedPremiumTierIndices, Tiers, Tiers)
            .Ticks("EventStartTimestamp", &S::EventStartTimestamp)
            .Ticks("EventEndTimestamp", &S::EventEndTimestamp)
            .Int("EventCycleNumber", &S::EventCycleNumber)
            .Flag("FinishAcknowledged", &S::FinishAcknowledged)
            .Flag("HasSeenIntroPopup", &S::HasSeenIntroPopup)
            .Flag("HasShownCompletionPopup", &S::HasShownCompletionPopup)
            .Int("RunsStarted", &S::RunsStarted)
            .Flag("EndedEventSent", &S::EndedEventSent));
    return codec;
}
} // namespace

std::optional<EventPassState> EventPassLocalStorage::Parse(std::string_view text) { return StateCodec().Read(text); }

std::string EventPassLocalStorage::ToJson(const EventPassState& s) { return StateCodec().Write(s); }

// No stored text and unreadable text both give nothing, and the service then starts fresh. The
// unreadable text stays in storage until the next Save replaces it.
std::optional<EventPassState> EventPassLocalStorage::Load(const std::string& instanceId) {
    const std::string text = LocalStorage::GetString(Key(instanceId));
    if (text.empty()) return std::nullopt;
    auto state = Parse(text);
    // Logged once per storage object, whichever pass the bad record belongs to, because passes may
    // be loaded again and again while the player is in the menu.
    if (!state && !_reportedBadRecord) {
        _reportedBadRecord = true;
        Engine::Log::Warning("[EventPassLocalStorage] The stored record of '{}' does not parse: starting from a fresh one",
                             instanceId);
    }
    return state;
}

void EventPassLocalStorage::Save(const std::string& instanceId, const EventPassState& state) {
    LocalStorage::SetString(Key(instanceId), ToJson(state));
}

// Removes the progress record and leaves the premium credit, which has a key of its own.
void EventPassLocalStorage::Clear(const std::string& instanceId) { LocalStorage::DeleteKey(Key(instanceId)); }

// The credit is kept apart from the record, so resetting a pass for a new window does not erase
// it. For the id "farm" the key is "EventPass_farm_PremiumCredit".
bool EventPassLocalStorage::HasPremiumCredit(const std::string& instanceId) {
    return LocalStorage::GetBool(STATE_KEY_PREFIX + instanceId + PREMIUM_CREDIT_SUFFIX, false);
}

// No credit is stored as a missing key, which HasPremiumCredit reads as false through its default.
void EventPassLocalStorage::SetPremiumCredit(const std::string& instanceId, bool credit) {
    const std::string key = STATE_KEY_PREFIX + instanceId + PREMIUM_CREDIT_SUFFIX;
    if (credit) LocalStorage::SetBool(key, true);
    else LocalStorage::DeleteKey(key);
}

namespace PremiumRvPath {

// The list grows when a video is counted, so it may be shorter than the track. A tier past its end
// has no videos watched.
std::int32_t Watched(const std::vector<std::int32_t>& watched, int tierIndex) {
    return tierIndex >= 0 && tierIndex < static_cast<int>(watched.size()) ? watched[static_cast<std::size_t>(tierIndex)] : 0;
}

// Without the test for a positive target, a tier with target 0 and no videos would satisfy 0 >= 0
// and open for free. With a target of 3, two videos leave it locked and the third opens it.
bool IsUnlocked(bool premiumOwned, std::int32_t target, std::int32_t watched) {
    return premiumOwned || (target > 0 && watched >= target);
}

// Walks the track in order, passing tiers already opened by videos or already claimed, and lets
// the first one left decide. With targets {2, 3, 0}, watched {2, 1}, no claims and current tier 1,
// the answer is 1. After two more videos for that tier the walk stops at tier 2, whose target is
// 0, and gives -1.
int NextTier(bool premiumOwned, const std::vector<std::int32_t>& targets, const std::vector<std::int32_t>& watched,
             const std::vector<std::int32_t>& claimed, int currentTierIndex) {
    if (premiumOwned || targets.empty()) return -1;
    for (int i = 0; i < static_cast<int>(targets.size()); ++i) {
        const std::int32_t target = targets[static_cast<std::size_t>(i)];
        if ((target > 0 && Watched(watched, i) >= target) || std::find(claimed.begin(), claimed.end(), i) != claimed.end())
            continue;
        // The walk ends here even when the answer is -1, so a later tier is not offered ahead of
        // one that is unreached or has no video target.
        return target == 0 || currentTierIndex < i ? -1 : i;
    }
    return -1;
}

} // namespace PremiumRvPath

// Every field but the id takes its default. Callers that must keep the cycle number copy it out
// before they replace the state.
EventPassState EventPassService::Fresh() const {
    EventPassState s;
    s.InstanceId = _config.EventId();
    return s;
}

void EventPassService::Save() { _storage.Save(_config.EventId(), _state); }

// Neither saves nor notifies: a fresh record reaches storage with the first change made to it.
void EventPassService::Initialize() {
    auto loaded = _storage.Load(_config.EventId());
    _state = loaded ? std::move(*loaded) : Fresh();
    _initialized = true;
}

// Also clears the window's timestamps and the premium lane. The cycle number stays the same
// because no new window begins here.
void EventPassService::Reset() {
    const auto cycle = _state.EventCycleNumber;
    _state = Fresh();
    _state.EventCycleNumber = cycle;
    Save();
    _onStateChanged();
}

void EventPassService::ResetForNewEvent(std::int64_t eventStartTicks, std::int64_t eventEndTicks) {
    const auto cycle = _state.EventCycleNumber;
    _state = Fresh();
    _state.EventStartTimestamp = eventStartTicks;
    _state.EventEndTimestamp = eventEndTicks;
    // The cycle number forms part of the run key, so raising it separates this window's runs from
    // those of the last. It stops at the maximum, since adding one there would overflow.
    _state.EventCycleNumber = cycle == IntMax ? cycle : cycle + 1;
    Save();
    _onStateChanged();
}

void EventPassService::SetEndTimestamp(std::int64_t endTicks) {
    _state.EventEndTimestamp = endTicks;
    Save();
    _onStateChanged();
}

// Gives the last tier reached, or -1 for none, and relies on ascending thresholds. With {100, 250,
// 250, 500}, 99 points give -1, 100 give 0, 250 give 2 and 500 or more give 3.
int EventPassService::CalculateTierIndex(std::int32_t points) const {
    const auto& m = Milestones();
    for (std::size_t i = 0; i < m.size(); ++i)
        if (points < m[i].Threshold) return static_cast<int>(i) - 1;
    return static_cast<int>(m.size()) - 1;
}

// Every tier takes an equal share of the bar, however many points it needs. With thresholds {100,
// 300}, 50 points give 0.25, and 200 points give 0.5 for the first tier plus half of the second
// share, 0.75. A pass without tiers shows as full.
float EventPassService::CalculateProgressFraction(std::int32_t points) const {
    const auto& m = Milestones();
    if (m.empty()) return 1.0f;
    const auto n = static_cast<float>(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (points >= m[i].Threshold) continue;
        const std::int64_t prev = i == 0 ? 0 : m[i - 1].Threshold;
        // The span is zero when the first threshold is 0 and the points are negative; the check
        // below keeps that from dividing by zero.
        const std::int64_t span = m[i].Threshold - prev;
        const float local = span < 1 ? 1.0f
                                     : std::clamp(static_cast<float>(points - prev) / static_cast<float>(span), 0.0f, 1.0f);
        return static_cast<float>(i) / n + local / n;
    }
    return 1.0f;
}

// Points stop at the last threshold. With {100, 250}, 90 points plus 500 give 250, and the tier
// callback is raised for 0 and then for 1, so a large gain skips no tier.
void EventPassService::AddPoints(std::int32_t amount) {
    if (amount <= 0) return;
    const int before = CurrentTierIndex();
    const auto& m = Milestones();
    const std::int64_t cap = m.empty() ? IntMax : m.back().Threshold;
    // The sum is made in 64 bits so that it cannot overflow before the cap is applied.
    _state.Points = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(_state.Points) + amount, cap));
    Save();
    _onStateChanged();
    const int after = CurrentTierIndex();
    for (int t = before + 1; t <= after; ++t) _onTierReached(t);
}

// Repeated calls do nothing, so listeners hear of the unlock once per window. The save comes
// before both callbacks.
void EventPassService::UnlockPremium() {
    if (_state.PremiumUnlocked) return;
    _state.PremiumUnlocked = true;
    Save();
    _onPremiumUnlocked();
    _onStateChanged();
}

// The range check matters for negative indexes too: with no tier reached, the current index -1
// would satisfy a request for tier -1.
bool EventPassService::IsClaimableIn(const std::vector<std::int32_t>& list, int tierIndex) const {
    return IsValidTier(tierIndex) && CurrentTierIndex() >= tierIndex &&
           std::find(list.begin(), list.end(), tierIndex) == list.end();
}

// Marks the tier and grants nothing itself; the caller hands out the reward when this returns
// true.
bool EventPassService::TryClaimFree(int tierIndex) {
    if (!IsClaimableIn(_state.ClaimedFreeTierIndices, tierIndex)) return false;
    _state.ClaimedFreeTierIndices.push_back(tierIndex);
    Save();
    _onStateChanged();
    return true;
}

// The caller must work out grantsSkin before the reward is handed out, since the skin counts as
// owned afterwards. The answer is saved with the claim for later display.
bool EventPassService::TryClaimPremium(int tierIndex, bool grantsSkin) {
    if (!IsPremiumTierUnlocked(tierIndex) || !IsClaimableIn(_state.ClaimedPremiumTierIndices, tierIndex)) return false;
    _state.ClaimedPremiumTierIndices.push_back(tierIndex);
    if (grantsSkin) _state.SkinGrantedPremiumTierIndices.push_back(tierIndex);
    Save();
    _onStateChanged();
    return true;
}

bool EventPassService::IsPremiumClaimable(int tierIndex) const {
    return IsPremiumTierUnlocked(tierIndex) && IsClaimableIn(_state.ClaimedPremiumTierIndices, tierIndex);
}

bool EventPassService::IsFreeClaimed(int tierIndex) const {
    const auto& l = _state.ClaimedFreeTierIndices;
    return std::find(l.begin(), l.end(), tierIndex) != l.end();
}

bool EventPassService::IsPremiumClaimed(int tierIndex) const {
    const auto& l = _state.ClaimedPremiumTierIndices;
    return std::find(l.begin(), l.end(), tierIndex) != l.end();
}

bool EventPassService::IsPremiumSkinGranted(int tierIndex) const {
    const auto& l = _state.SkinGrantedPremiumTierIndices;
    return std::find(l.begin(), l.end(), tierIndex) != l.end();
}

// Zero for an index off the track. Negative targets are raised to zero as well, because tier data
// can come from a source other than FromJson.
std::int32_t EventPassService::GetPremiumRvTarget(int tierIndex) const {
    return IsValidTier(tierIndex) ? std::max<std::int32_t>(0, Milestones()[static_cast<std::size_t>(tierIndex)].PremiumRvTarget)
                                  : 0;
}

std::int32_t EventPassService::GetPremiumRvWatched(int tierIndex) const {
    return PremiumRvPath::Watched(_state.PremiumRvWatched, tierIndex);
}

// With the whole lane bought this is true for any index, even one off the track, so a claim also
// goes through IsClaimableIn for the range check.
bool EventPassService::IsPremiumTierUnlocked(int tierIndex) const {
    return PremiumRvPath::IsUnlocked(_state.PremiumUnlocked, GetPremiumRvTarget(tierIndex), GetPremiumRvWatched(tierIndex));
}

int EventPassService::NextRvPremiumTier() const {
    std::vector<std::int32_t> targets;
    for (int i = 0; i < static_cast<int>(Milestones().size()); ++i) targets.push_back(GetPremiumRvTarget(i));
    return PremiumRvPath::NextTier(_state.PremiumUnlocked, targets, _state.PremiumRvWatched, _state.ClaimedPremiumTierIndices,
                                   CurrentTierIndex());
}

// Eligibility is tested again at the moment of counting. Growing the list fills the gap with
// zeros: tier 2 on an empty list gives {0, 0, 1}. Reaching the target opens the tier by itself,
// because the lock is worked out from this count.
bool EventPassService::AddPremiumRv(int tierIndex) {
    if (!CanWatchPremiumRv(tierIndex)) return false;
    auto& watched = _state.PremiumRvWatched;
    if (watched.size() <= static_cast<std::size_t>(tierIndex)) watched.resize(static_cast<std::size_t>(tierIndex) + 1, 0);
    watched[static_cast<std::size_t>(tierIndex)] += 1;
    Save();
    _onStateChanged();
    return true;
}

// Flags go one way; replacing the whole state is what clears them. A flag already set causes no
// further save, and no callback is raised.
void EventPassService::SetFlag(bool EventPassState::* flag) {
    if (_state.*flag) return;
    _state.*flag = true;
    Save();
}

void EventPassService::AcknowledgeFinish() { SetFlag(&EventPassState::FinishAcknowledged); }
void EventPassService::MarkIntroPopupSeen() { SetFlag(&EventPassState::HasSeenIntroPopup); }
void EventPassService::MarkCompletionPopupShown() { SetFlag(&EventPassState::HasShownCompletionPopup); }
void EventPassService::MarkEndedEventSent() { SetFlag(&EventPassState::EndedEventSent); }

// The counter stops at the maximum instead of overflowing.
void EventPassService::RegisterRunStarted() {
    if (_state.RunsStarted < IntMax) ++_state.RunsStarted;
    Save();
}

} // namespace Core
} // namespace Frostmere::Runtime::Features::LiveOps::EventPass
