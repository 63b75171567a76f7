/*
 * Loads the player's daily login record, answers the day questions from it and applies claims to
 * it. Text from storage passes through a codec that checks the fields, and a change is saved
 * before its callbacks run, so listeners find the stored record already up to date. Moments are
 * kept as UTC text and parsed again for each comparison, which makes the day rules work on
 * calendar dates rather than elapsed hours. Initialize must succeed first: until then the queries
 * give neutral answers and the changes do nothing.
 */
#include "game/liveops/daily/DailyLoginReward.h"

#include "engine/core/Log.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/storage/RecordCodec.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace Frostmere::Runtime::Features::DailyLoginReward {

namespace {

// Far beyond any real streak; keeps the counter's arithmetic safe for a tampered record.
constexpr std::int32_t MaxProgress = 100000;
constexpr std::size_t MaxFlags = 1000;

bool IsMoment(std::string_view text) { return DailyLoginRewardService::ParseMoment(text).has_value(); }
bool IsDate(std::string_view text) { return DailyLoginRewardService::ParseDate(text).has_value(); }

} // namespace

// Writes Z without converting anything, so the caller must pass a UTC value. Fractions of a second
// are lost.
std::string DailyLoginRewardService::FormatMoment(DateTime utc) {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.Year(), utc.Month(), utc.Day(), utc.Hour(), utc.Minute(),
                       utc.Second());
}

std::string DailyLoginRewardService::FormatDate(DateTime utc) {
    return fmt::format("{:04}-{:02}-{:02}", utc.Year(), utc.Month(), utc.Day());
}

std::optional<DateTime> DailyLoginRewardService::ParseMoment(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto value = DateTime::ParseRoundTrip(text);
    if (!value) return std::nullopt;
    // Times without a zone are taken as UTC.
    return DateTime(value->Ticks(), DateTimeKind::Utc);
}

// The length check keeps out full timestamps, which ParseMoment alone would accept.
std::optional<DateTime> DailyLoginRewardService::ParseDate(std::string_view text) {
    if (text.size() != 10) return std::nullopt;
    return ParseMoment(text);
}

const RecordCodec<DailyLoginRewardState>& DailyLoginRewardLocalStorage::Codec() {
    using S = DailyLoginRewardState;
    // Built on first use and shared afterwards. The names are the keys of the saved record, so
    // renaming one cuts off the values already stored under it.
    static const RecordCodec<S> codec = std::move(
        RecordCodec<S>()
            .Number("CurrentDayIndex", &S::CurrentDayIndex, 0, DailyLoginRewardService::CycleLengthDays - 1, 0)
            .Text("LastClaimTimestamp", &S::LastClaimTimestamp, IsMoment)
            .Text("FirstSessionTimestamp", &S::FirstSessionTimestamp, IsMoment)
            .Text("LastPopupShownDate", &S::LastPopupShownDate, IsDate)
            .Number("MilestoneProgress", &S::MilestoneProgress, 0, MaxProgress, 0)
            .Flags("MilestonesCollected", &S::MilestonesCollected, MaxFlags));
    return codec;
}

std::optional<DailyLoginRewardState> DailyLoginRewardLocalStorage::Parse(std::string_view text) { return Codec().Read(text); }

std::string DailyLoginRewardLocalStorage::ToJson(const DailyLoginRewardState& state) { return Codec().Write(state); }

std::optional<DailyLoginRewardState> DailyLoginRewardLocalStorage::Load() {
    const std::string text = LocalStorage::GetString(STATE_KEY);
    if (text.empty()) return std::nullopt;
    auto state = Parse(text);
    if (!state && !_reportedBadRecord) {
        _reportedBadRecord = true;
        Engine::Log::Warning("[DLR] The stored state does not parse: starting from a fresh one");
    }
    return state;
}

void DailyLoginRewardLocalStorage::Save(const DailyLoginRewardState& state) { LocalStorage::SetString(STATE_KEY, ToJson(state)); }

void DailyLoginRewardLocalStorage::Clear() { LocalStorage::DeleteKey(STATE_KEY); }

// Without a usable clock the service stays uninitialized and a later call can try again.
void DailyLoginRewardService::Initialize() {
    if (!_clock.IsAvailable()) return;
    _state = _storage.Load();
    if (!_state) {
        _state = DailyLoginRewardState{};
        // This stamp makes IsD0 true until the next UTC midnight, so a fresh record, even one
        // replacing an unreadable one, cannot be claimed on the day it is made.
        _state->FirstSessionTimestamp = FormatMoment(_clock.UtcNow());
        _state->MilestonesCollected = std::vector<bool>(_config.Milestones().size(), false);
        Save();
    }
    const std::size_t count = _config.Milestones().size();
    // Fits the flags to the configured milestones by position. Going from 3 to 5 keeps the first
    // three and adds two uncollected ones; going from 5 to 3 drops the last two.
    if (!_state->MilestonesCollected || _state->MilestonesCollected->size() != count) {
        std::vector<bool> flags(count, false);
        if (_state->MilestonesCollected)
            std::copy_n(_state->MilestonesCollected->begin(), std::min(count, _state->MilestonesCollected->size()),
                        flags.begin());
        _state->MilestonesCollected = std::move(flags);
        Save();
    }
}

bool DailyLoginRewardService::IsD0() const {
    if (!_state) return false;
    const auto first = ParseMoment(_state->FirstSessionTimestamp);
    return first && first->Date() == Today();
}

bool DailyLoginRewardService::HasClaimedToday() const {
    if (!_state) return false;
    const auto last = ParseMoment(_state->LastClaimTimestamp);
    if (!last) return false;
    // One reading serves both tests, so midnight cannot fall between them. After a claim on the
    // 10th at 23:00, a clock set to the 9th still answers true, and the 11th at 00:00 answers
    // false.
    const DateTime now = _clock.UtcNow();
    return last->Date() == now.Date() || now < *last;
}

bool DailyLoginRewardService::HasShownPopupToday() const {
    if (!_state) return false;
    const auto shown = ParseDate(_state->LastPopupShownDate);
    return shown && shown->Date() == Today();
}

void DailyLoginRewardService::MarkPopupShown() {
    if (!_state || HasShownPopupToday()) return;
    _state->LastPopupShownDate = FormatDate(Today());
    _state->MilestoneProgress = std::min(_state->MilestoneProgress + 1, MaxProgress);
    Save();
}

// Counts the whole days between the last claim and today: after a claim on the 10th, the 11th
// gives 1 - 1 = 0 and the 13th gives 3 - 1 = 2. A negative result is raised to 0.
int DailyLoginRewardService::GetMissedDayCount() const {
    if (!_state) return 0;
    const auto last = ParseMoment(_state->LastClaimTimestamp);
    if (!last) return 0;
    const std::int64_t days = (Today() - last->Date()).ticks / TimeSpan::TicksPerDay;
    return static_cast<int>(std::clamp<std::int64_t>(days - 1, 0, MaxProgress));
}

const DailyLoginRewardEntry* DailyLoginRewardService::GetCurrentDayReward() const {
    const auto& days = _config.DailyRewards();
    const int index = CurrentDayIndex();
    return index >= 0 && static_cast<std::size_t>(index) < days.size() ? &days[static_cast<std::size_t>(index)] : nullptr;
}

bool DailyLoginRewardService::ClaimDailyReward() {
    if (!_state || IsD0() || HasClaimedToday()) return false;
    _state->LastClaimTimestamp = FormatMoment(_clock.UtcNow());
    // The index moves on here, from 6 back to 0, so a caller that needs the claimed day must read
    // it before this call.
    _state->CurrentDayIndex = (_state->CurrentDayIndex + 1) % CycleLengthDays;
    Save();
    _onDailyRewardClaimed();
    _onStateChanged();
    return true;
}

void DailyLoginRewardService::ResetDailyStreak() {
    if (!_state) return;
    // With no last claim the missed-day count is 0, so the reset does not repeat before the next
    // claim. Milestone progress and flags are kept.
    _state->LastClaimTimestamp.clear();
    _state->CurrentDayIndex = 0;
    Save();
    _onStateChanged();
}

bool DailyLoginRewardService::ClaimMilestoneReward(int index) {
    const auto& milestones = _config.Milestones();
    if (index < 0 || static_cast<std::size_t>(index) >= milestones.size() || !_state || !_state->MilestonesCollected)
        return false;
    auto& flags = *_state->MilestonesCollected;
    const auto i = static_cast<std::size_t>(index);
    if (i >= flags.size() || flags[i] || _state->MilestoneProgress < milestones[i].DayThreshold()) return false;
    flags[i] = true;
    // Collecting the last open milestone restarts the track at once, and progress beyond its
    // threshold is not carried over. The flag just set is cleared again, so callers must go by the
    // return value.
    if (std::all_of(flags.begin(), flags.end(), [](bool f) { return f; })) {
        _state->MilestoneProgress = 0;
        flags.assign(flags.size(), false);
    }
    Save();
    _onMilestoneRewardClaimed(index);
    _onStateChanged();
    return true;
}

} // namespace Frostmere::Runtime::Features::DailyLoginReward
