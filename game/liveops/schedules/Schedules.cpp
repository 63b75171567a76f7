/*
 * Turns configured text and numbers into three kinds of event calendar and answers whether a
 * moment lies in a window, when that window began and ends, and when the next one starts. A fixed
 * window happens once, a recurring one repeats by arithmetic from its anchor, and a weekly one
 * rotates through phases, one per Monday-to-Sunday week. The creators first reset their output, so
 * a failed parse leaves a default schedule. Window starts are inclusive and ends exclusive, on
 * whole UTC days. Queries change nothing in a schedule and take the moment as an argument, apart
 * from the recurring wrappers that read the game clock.
 */
#include "game/liveops/schedules/Schedules.h"

#include "engine/core/Log.h"
#include "game/shell/clocks/GameTime.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace Frostmere::Runtime::Features::RecurringSchedules {
namespace {

constexpr std::int64_t TicksPerDay = TimeSpan::TicksPerDay;
// More days than the calendar holds: any shift beyond this lands on its edge anyway.
constexpr std::int64_t MaxShiftDays = DateTime::MaxTicks / TicksPerDay + 1;

// Whole days added without overflowing the tick count; the result stays inside the calendar.
DateTime AddDays(DateTime date, std::int64_t days) {
    // The clamp comes before FromDays, so a huge count can't overflow when days become ticks.
    if (days > MaxShiftDays) days = MaxShiftDays;
    if (days < -MaxShiftDays) days = -MaxShiftDays;
    return date + TimeSpan::FromDays(days);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A failed parse can leave a partial number in value, so read it only on success. There is no
// overflow check: the timestamp parser passes at most four characters.
bool Digits(std::string_view text, int& value) {
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return !text.empty();
}

// Sunday comes first because an entry's index is compared with DateTime's DayOfWeek. Reordering
// the names would shift each parsed phase to another day.
constexpr std::array<const char*, 7> ShortDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 7> LongDays{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Folds only ASCII letters, so the result doesn't depend on the device's locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// A 32-bit decimal integer with an optional leading sign.
bool ParseInt32(std::string_view text, std::int32_t& value) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        // One more than the maximum is let through so that -2147483648 can be read; the check
        // after the sign is applied then refuses +2147483648. Stopping here also keeps long digit
        // strings from overflowing the 64-bit magnitude.
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

// Weeks run Monday to Sunday, so a Sunday goes back six days, not forward one.
DateTime MondayOf(DateTime date) {
    date = date.Date();
    return AddDays(date, -WeeklyPhaseSchedule::Phase::IsoIndex(date.DayOfWeek()));
}

// Plain division rounds towards zero, which would put the weeks just before the anchor in week 0.
// Here -1 / 7 gives q = 0 with a remainder and differing signs, hence -1, while -7 / 7 stays -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

} // namespace

// ---- Fixed window ----

FixedWindowSchedule::FixedWindowSchedule(DateTime firstActiveDay, DateTime lastActiveDay)
    : _start(firstActiveDay.Date().WithKind(DateTimeKind::Utc)),
      _end(AddDays(lastActiveDay.Date(), 1).WithKind(DateTimeKind::Utc)) {}

bool FixedWindowSchedule::TryCreate(const std::optional<std::string>& startRaw, const std::optional<std::string>& endRaw,
                                    FixedWindowSchedule& schedule) {
    schedule = {};
    DateTime start, end;
    if (!RecurringSchedule::TryParseTimestamp(startRaw, start) || !RecurringSchedule::TryParseTimestamp(endRaw, end))
        return false;
    // Equal dates are accepted and make a one-day window, since the last day is inclusive: 1 March
    // to 3 March ends at 4 March 00:00.
    if (end < start) return false;
    schedule = FixedWindowSchedule(start, end);
    return true;
}

bool FixedWindowSchedule::IsActiveAt(DateTime t) const { return _start <= t && t < _end; }

std::optional<DateTime> FixedWindowSchedule::CurrentWindowStartAt(DateTime t) const {
    return IsActiveAt(t) ? std::optional(_start) : std::nullopt;
}

std::optional<DateTime> FixedWindowSchedule::CurrentWindowEndAt(DateTime t) const {
    return IsActiveAt(t) ? std::optional(_end) : std::nullopt;
}

// There is one window, so from its start onwards no next one exists.
std::optional<DateTime> FixedWindowSchedule::NextWindowStartAt(DateTime t) const {
    return t < _start ? std::optional(_start) : std::nullopt;
}

// ---- Recurring ----

bool RecurringSchedule::TryParseTimestamp(const std::optional<std::string>& text, DateTime& date) {
    if (!text) return false;
    return TryParseTimestamp(std::string_view(*text), date);
}

bool RecurringSchedule::TryParseTimestamp(std::string_view text, DateTime& date) {
    if (text.empty()) return false;
    text = Trim(text);
    // Only a bare yyyy-MM-dd passes, blanks around it aside; a time of day or a one-digit month is
    // refused. The output date is written only on success.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int year = 0, month = 0, day = 0;
    if (!Digits(text.substr(0, 4), year) || !Digits(text.substr(5, 2), month) || !Digits(text.substr(8, 2), day)) return false;
    auto parsed = DateTime::TryFromParts(year, month, day, 0, 0, 0, 0, DateTimeKind::Utc);
    if (!parsed) return false;
    date = *parsed;
    return true;
}

bool RecurringSchedule::TryCreate(const std::optional<std::string>& anchorText, std::int32_t durationDays,
                                  std::int32_t cooldownDays, RecurringSchedule& schedule) {
    schedule = {};
    DateTime anchor;
    // A cooldown of 0 is refused as well, so two successive windows are separated by at least one
    // day.
    if (!TryParseTimestamp(anchorText, anchor) || durationDays <= 0 || cooldownDays <= 0) return false;
    schedule = RecurringSchedule(anchor, durationDays, cooldownDays);
    return true;
}

// Days since the current cycle began, with fractions. Before the anchor it returns the duration
// itself, the first position that no longer counts as active, so IsActiveAt needs no separate
// test. With 3 active days in a 7-day cycle, 8.5 days after the anchor gives 1.5, which is active.
double RecurringSchedule::PositionInCycle(DateTime t) const {
    const double x = static_cast<double>((t - _anchor).ticks) / static_cast<double>(TicksPerDay);
    if (x < 0 || Degenerate()) return _durationDays;
    return std::fmod(x, static_cast<double>(CycleDays()));
}

std::int64_t RecurringSchedule::CycleIndex(DateTime t) const {
    const double x = static_cast<double>((t - _anchor).ticks) / static_cast<double>(TicksPerDay);
    // The -1 makes "index + 1" name cycle 0 before the anchor, so the next window then starts at
    // the anchor itself.
    if (x < 0 || Degenerate()) return -1;
    return static_cast<std::int64_t>(x / static_cast<double>(CycleDays()));
}

DateTime RecurringSchedule::CycleStart(std::int64_t cycle) const {
    // cycle is at most the calendar's days and CycleDays fits 32 bits twice: no overflow.
    const std::int64_t days = Degenerate() ? 0 : cycle * CycleDays();
    return AddDays(_anchor, days).WithKind(DateTimeKind::Utc);
}

// Doesn't check that a window is open: during a cooldown it gives the window that has just ended,
// and before the anchor a cycle that doesn't exist. Use CurrentWindowStartAt when that matters.
DateTime RecurringSchedule::WindowStartAt(DateTime t) const { return CycleStart(CycleIndex(t)); }
DateTime RecurringSchedule::WindowEndAt(DateTime t) const { return AddDays(WindowStartAt(t), _durationDays); }
// Refers to the following cycle even while a window is open, so it pairs with NextWindowStartAt
// and not with the current window.
DateTime RecurringSchedule::NextWindowEndAt(DateTime t) const { return AddDays(CycleStart(CycleIndex(t) + 1), _durationDays); }

bool RecurringSchedule::HasLastWindowAt(DateTime t) const {
    if (Degenerate()) return false;
    // An open window isn't a past one, so it steps back a cycle; in a cooldown the current cycle's
    // window is already over. With 3 active days in 7, day 1 gives 0 - 1 = -1 and no last window,
    // day 4 gives 0 and day 8 gives 1 - 1 = 0.
    return CycleIndex(t) - (IsActiveAt(t) ? 1 : 0) >= 0;
}

// Meaningful only when HasLastWindowAt is true for the same moment; otherwise the index is -1 and
// the date lies before the anchor.
DateTime RecurringSchedule::LastWindowStartAt(DateTime t) const { return CycleStart(CycleIndex(t) - (IsActiveAt(t) ? 1 : 0)); }
DateTime RecurringSchedule::LastWindowEndAt(DateTime t) const { return AddDays(LastWindowStartAt(t), _durationDays); }

bool RecurringSchedule::IsActiveAt(DateTime t) const { return !Degenerate() && PositionInCycle(t) < _durationDays; }

std::optional<DateTime> RecurringSchedule::CurrentWindowStartAt(DateTime t) const {
    return IsActiveAt(t) ? std::optional(WindowStartAt(t)) : std::nullopt;
}

std::optional<DateTime> RecurringSchedule::CurrentWindowEndAt(DateTime t) const {
    return IsActiveAt(t) ? std::optional(WindowEndAt(t)) : std::nullopt;
}

std::optional<DateTime> RecurringSchedule::NextWindowStartAt(DateTime t) const {
    if (Degenerate()) return std::nullopt;
    return CycleStart(CycleIndex(t) + 1);
}

// Each of these wrappers reads the clock anew, so two calls in a row can fall on either side of a
// window's edge. Take one time and use the At methods when several answers must agree.
bool RecurringSchedule::IsActive() const { return IsActiveAt(GameTime::UtcNow()); }
DateTime RecurringSchedule::CurrentWindowStart() const { return WindowStartAt(GameTime::UtcNow()); }
DateTime RecurringSchedule::CurrentWindowEnd() const { return WindowEndAt(GameTime::UtcNow()); }
DateTime RecurringSchedule::NextWindowStart() const { return CycleStart(CycleIndex(GameTime::UtcNow()) + 1); }
DateTime RecurringSchedule::NextWindowEnd() const { return NextWindowEndAt(GameTime::UtcNow()); }
bool RecurringSchedule::HasLastWindow() const { return HasLastWindowAt(GameTime::UtcNow()); }
DateTime RecurringSchedule::LastWindowStart() const { return LastWindowStartAt(GameTime::UtcNow()); }
DateTime RecurringSchedule::LastWindowEnd() const { return LastWindowEndAt(GameTime::UtcNow()); }

// ---- Weekly phases ----

std::string WeeklyPhaseSchedule::Phase::ToString() const {
    const char* day = Start >= 0 && Start < 7 ? LongDays[static_cast<std::size_t>(Start)] : "?";
    return std::string(day) + ":" + std::to_string(Length);
}

bool WeeklyPhaseSchedule::TryCreate(const std::optional<std::string>& anchorText, const std::optional<std::string>& phasesText,
                                    WeeklyPhaseSchedule& schedule) {
    schedule = {};
    DateTime anchor;
    std::vector<Phase> phases;
    if (!RecurringSchedule::TryParseTimestamp(anchorText, anchor) || !TryParsePhases(phasesText, phases)) return false;
    schedule = WeeklyPhaseSchedule(anchor, std::move(phases));
    return true;
}

// The order of the items is the order of the weeks: "Mon:5;Sat:2" gives Monday to Friday in the
// anchor's week, the weekend in the next, then repeats. One bad item rejects the whole list,
// because dropping it would shift the weeks after it. A trailing semicolon leaves an empty item
// and so fails too.
bool WeeklyPhaseSchedule::TryParsePhases(const std::optional<std::string>& text, std::vector<Phase>& phases) {
    phases.clear();
    if (!text || text->empty()) return false;
    std::vector<Phase> parsed;
    std::string_view rest(*text);
    while (true) {
        const auto split = rest.find(';');
        const std::string_view item = rest.substr(0, split);
        Phase phase;
        if (!TryParsePhase(item, phase)) {
            // The quoted item is cut to 64 characters to keep a broken data set from flooding the
            // log.
            Engine::Log::Warning(
                "[WeeklyPhaseSchedule] Rejecting schedule - phase \"{}\" is malformed or doesn't fit in one Monday-Sunday week.",
                item.substr(0, 64));
            return false;
        }
        parsed.push_back(phase);
        if (split == std::string_view::npos) break;
        rest.remove_prefix(split + 1);
    }
    phases = std::move(parsed);
    return true;
}

bool WeeklyPhaseSchedule::TryParsePhase(std::string_view text, Phase& phase) {
    const auto colon = text.find(':');
    // Exactly one colon is required, so "Mon:5:2" fails instead of being read in part.
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) return false;
    int day = 0;
    std::int32_t length = 0;
    if (!TryParseDayOfWeek(text.substr(0, colon), day) || !ParseInt32(Trim(text.substr(colon + 1)), length)) return false;
    Phase parsed{day, length};
    if (length < 1 || !parsed.FitsInOneWeek()) return false;
    phase = parsed;
    return true;
}

bool WeeklyPhaseSchedule::TryParseDayOfWeek(std::string_view text, int& day) {
    text = Trim(text);
    for (int i = 0; i < 7; ++i)
        if (EqualsIgnoringCase(text, ShortDays[static_cast<std::size_t>(i)])) {
            day = i;
            return true;
        }
    return false;
}

// The anchor only fixes which week is week 0, and its whole week counts, even the days before it.
// The rotation also runs backwards from there, so unlike a recurring schedule it can be active
// before its anchor.
const WeeklyPhaseSchedule::Phase* WeeklyPhaseSchedule::PhaseFor(DateTime date) const {
    if (_phases.empty()) return nullptr;
    const auto n = static_cast<std::int64_t>(_phases.size());
    const std::int64_t k = FloorDiv((MondayOf(date) - MondayOf(_anchor)).ticks / TicksPerDay, 7);
    // The remainder of a negative week is negative, hence the added n: with 3 phases, week -1
    // gives -1 + 3 = 2, the last phase.
    return &_phases[static_cast<std::size_t>(((k % n) + n) % n)];
}

bool WeeklyPhaseSchedule::IsDateActive(DateTime date) const {
    const Phase* p = PhaseFor(date);
    // Counts days since the phase's start, wrapping at Sunday = 0. For "Fri:3", Sunday is (0 - 5 +
    // 7) % 7 = 2 and active, while Monday gives 3 and isn't. Phases that fit in one week keep this
    // from reaching into the next.
    return p && ((date.DayOfWeek() - p->Start + 7) % 7) < p->Length;
}

// True when each phase covers Monday to Sunday. Such a schedule has no inactive day to end a
// window, so the window queries use one full rotation as the window instead.
bool WeeklyPhaseSchedule::AlwaysActive() const {
    if (_phases.empty()) return false;
    for (const Phase& p : _phases)
        if (Phase::IsoIndex(p.Start) != 0 || p.Length < 7) return false;
    return true;
}

// Needs at least one phase, as it divides by their number; callers establish that first through
// IsDateActive or AlwaysActive. With 2 phases, week 3 gives 1 * 2 * 7 = 14 days after the first
// Monday, and week -1 gives 14 days before it.
DateTime WeeklyPhaseSchedule::RotationStart(DateTime date) const {
    const auto n = static_cast<std::int64_t>(_phases.size());
    const DateTime first = MondayOf(_anchor);
    const std::int64_t weeks = FloorDiv((MondayOf(date) - first).ticks / TicksPerDay, 7);
    return AddDays(first, FloorDiv(weeks, n) * n * 7).WithKind(DateTimeKind::Utc);
}

bool WeeklyPhaseSchedule::IsActiveAt(DateTime t) const { return IsDateActive(t.Date()); }

std::optional<DateTime> WeeklyPhaseSchedule::CurrentWindowStartAt(DateTime t) const {
    DateTime day = t.Date();
    if (!IsDateActive(day)) return std::nullopt;
    if (AlwaysActive()) return RotationStart(day);
    // Walking by day joins phases that touch across a weekend: with "Fri:3;Mon:2", a Tuesday in
    // the second week belongs to a window that began the Friday before.
    for (std::int64_t walked = 0; walked < WalkLimitDays(); ++walked) {
        const DateTime previous = AddDays(day, -1);
        // At the calendar's edge AddDays no longer moves the date, which ends the walk.
        if (previous == day || !IsDateActive(previous)) break;
        day = previous;
    }
    return day.WithKind(DateTimeKind::Utc);
}

std::optional<DateTime> WeeklyPhaseSchedule::CurrentWindowEndAt(DateTime t) const {
    DateTime day = t.Date();
    if (!IsDateActive(day)) return std::nullopt;
    if (AlwaysActive()) return AddDays(RotationStart(day), 7 * static_cast<std::int64_t>(_phases.size()));
    for (std::int64_t walked = 0; walked < WalkLimitDays(); ++walked) {
        const DateTime next = AddDays(day, 1);
        if (next == day) break;
        day = next;
        // The first inactive day is kept as the result, because its midnight is the exclusive end.
        if (!IsDateActive(day)) break;
    }
    return day.WithKind(DateTimeKind::Utc);
}

std::optional<DateTime> WeeklyPhaseSchedule::NextWindowStartAt(DateTime t) const {
    if (_phases.empty()) return std::nullopt;
    if (AlwaysActive()) return AddDays(RotationStart(t.Date()), 7 * static_cast<std::int64_t>(_phases.size()));
    // Starts past the open window so that its own days aren't found again; when inactive, today
    // can be skipped.
    DateTime day = IsActiveAt(t) ? *CurrentWindowEndAt(t) : AddDays(t.Date(), 1);
    for (std::int64_t tested = 0; tested < WalkLimitDays(); ++tested) {
        // A window starts on an active day that follows an inactive one, so a phase that merely
        // continues the previous week's isn't reported as a new window.
        if (IsDateActive(day) && !IsDateActive(AddDays(day, -1))) return day.WithKind(DateTimeKind::Utc);
        const DateTime next = AddDays(day, 1);
        if (next == day) break;
        day = next;
    }
    return std::nullopt;
}

} // namespace Frostmere::Runtime::Features::RecurringSchedules
