/*
 * Converts calendar fields, Unix seconds and text to and from one tick count that starts at
 * 0001-01-01, using day-number arithmetic. TryFromParts checks the fields for both FromParts and
 * ParseRoundTrip, and the date getters undo its work through CivilOf. Adding a span clamps at the
 * ends of the range. Zone conversions ask the C library for the local offset at the instant in
 * question, so they follow daylight saving.
 */
#include "game/shell/clocks/DateTime.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace Frostmere {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count toward the year before, which puts the leap day at the very end
    // of the shifted year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from 1 March: 10 March gives 9, 1 January gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years hold 146097 days, and 719468 is the day number of 1970-01-01 counted from 1 March
    // of year 0, so that date comes out as 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    int year;
    int month;
    int day;
};

Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    // Rounds toward negative infinity, so days before the starting point land in the preceding era
    // with a non-negative remainder.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365; otherwise the last days of a leap year would
    // spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Moves day numbers between the 1970 origin and the tick origin: TryFromParts adds it, CivilOf
// subtracts it.
constexpr std::int64_t DaysFromYear1ToEpoch = 719162;

// The month indexes the table, so it must already be 1 to 12. February has 28 days in 1900 and 29
// in 2000.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

Civil CivilOf(std::int64_t ticks) { return CivilFromDays(ticks / TimeSpan::TicksPerDay - DaysFromYear1ToEpoch); }

// Accepts exactly count digits, with no sign or space, and writes the result only on success.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

// The zone's offset from UTC at a UTC instant, in seconds.
long LocalOffsetAtUtc(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    // Seconds east of UTC, daylight saving included. A failed lookup above is treated as UTC.
    return local.tm_gmtoff;
}

} // namespace

TimeSpan TimeSpan::FromSeconds(double seconds) {
    const double ticks = std::round(seconds * static_cast<double>(TicksPerSecond));
    // Written as a negation so that NaN is caught here too. Half the integer range leaves room to
    // negate the span or add to it without overflow.
    if (!(ticks > -9.2e18)) return {std::numeric_limits<std::int64_t>::min() / 2};
    if (!(ticks < 9.2e18)) return {std::numeric_limits<std::int64_t>::max() / 2};
    return {static_cast<std::int64_t>(ticks)};
}

std::optional<DateTime> DateTime::TryFromParts(int year, int month, int day, int hour, int minute, int second,
                                               std::int64_t fractionTicks, DateTimeKind kind) {
    // The month is tested before DaysInMonth is called, and short-circuiting keeps a bad month
    // away from its table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || fractionTicks < 0 ||
        fractionTicks >= TimeSpan::TicksPerSecond)
        return std::nullopt;
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                              DaysFromYear1ToEpoch;
    return DateTime(days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
                        second * TimeSpan::TicksPerSecond + fractionTicks,
                    kind);
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind) {
    auto value = TryFromParts(year, month, day, hour, minute, second,
                              static_cast<std::int64_t>(millisecond) * TimeSpan::TicksPerMillisecond, kind);
    if (!value) throw std::out_of_range("DateTime: fields outside the calendar");
    return *value;
}

std::optional<DateTime> DateTime::FromUnixSeconds(std::int64_t seconds) {
    constexpr std::int64_t minSeconds = -UnixEpochTicks / TimeSpan::TicksPerSecond;
    constexpr std::int64_t maxSeconds = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerSecond;
    // Checked in seconds, before the multiplication into ticks could overflow.
    if (seconds < minSeconds || seconds > maxSeconds) return std::nullopt;
    return DateTime(UnixEpochTicks + seconds * TimeSpan::TicksPerSecond, DateTimeKind::Utc);
}

int DateTime::Year() const { return CivilOf(_ticks).year; }
int DateTime::Month() const { return CivilOf(_ticks).month; }
int DateTime::Day() const { return CivilOf(_ticks).day; }

std::int64_t DateTime::UnixSeconds() const {
    const std::int64_t delta = _ticks - UnixEpochTicks;
    // Rounds down on both sides of 1970: one tick before the epoch is second -1, where plain
    // division would give 0.
    return delta >= 0 ? delta / TimeSpan::TicksPerSecond : -((-delta + TimeSpan::TicksPerSecond - 1) / TimeSpan::TicksPerSecond);
}

DateTime DateTime::operator+(TimeSpan span) const {
    std::int64_t ticks = _ticks;
    // Compares the span with the room left instead of adding first, so the sum cannot overflow.
    if (span.ticks > 0) ticks = span.ticks > MaxTicks - ticks ? MaxTicks : ticks + span.ticks;
    else if (span.ticks < 0) ticks = -span.ticks > ticks ? 0 : ticks + span.ticks;
    return DateTime(ticks, _kind);
}

DateTime DateTime::ToLocalTime() const {
    // An unspecified time is read as UTC here, whereas ToUniversalTime reads it as local.
    if (_kind == DateTimeKind::Local) return *this;
    const long offset = LocalOffsetAtUtc(UnixSeconds());
    return (*this + TimeSpan{offset * TimeSpan::TicksPerSecond}).WithKind(DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (_kind == DateTimeKind::Utc) return *this;
    // The offset at the local reading taken as UTC is right except within a switch-over hour.
    long offset = LocalOffsetAtUtc(UnixSeconds());
    // The second lookup corrects the first guess. In a zone going from -5 to -4 hours at 07:00
    // UTC, local 04:00 first gives -5; 09:00 UTC then gives -4, and the result is 08:00 UTC.
    offset = LocalOffsetAtUtc(UnixSeconds() - offset);
    return (*this - TimeSpan{offset * TimeSpan::TicksPerSecond}).WithKind(DateTimeKind::Utc);
}

std::string DateTime::ToRoundTrip() const {
    const Civil c = CivilOf(_ticks);
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}", c.year, c.month, c.day, Hour(), Minute(),
                                   Second(), _ticks % TimeSpan::TicksPerSecond);
    if (_kind == DateTimeKind::Utc) {
        text += 'Z';
    } else if (_kind == DateTimeKind::Local) {
        const long offset = LocalOffsetAtUtc(ToUniversalTime().UnixSeconds());
        // The sign is split off so that both parts print as positive numbers: -12600 seconds
        // becomes "-03:30".
        const long minutes = (offset < 0 ? -offset : offset) / 60;
        text += fmt::format("{}{:02}:{:02}", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    return text;
}

std::optional<DateTime> DateTime::ParseRoundTrip(std::string_view text) {
    int year, month, day;
    // The length test stands before the separators are indexed, so short text fails without
    // reading past its end.
    if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, month) || text[7] != '-' ||
        !Digits(text, 8, 2, day))
        return std::nullopt;
    if (text.size() == 10) return TryFromParts(year, month, day, 0, 0, 0, 0, DateTimeKind::Unspecified);
    int hour, minute, second;
    if (text[10] != 'T' || !Digits(text, 11, 2, hour) || text.size() < 19 || text[13] != ':' || !Digits(text, 14, 2, minute) ||
        text[16] != ':' || !Digits(text, 17, 2, second))
        return std::nullopt;
    std::size_t at = 19;
    std::int64_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        int count = 0;
        // Stops after seven digits; an eighth is left at the front of the zone text and fails the
        // checks there.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && count < 7) {
            fraction = fraction * 10 + (text[at] - '0');
            ++at;
            ++count;
        }
        if (count == 0) return std::nullopt;
        for (; count < 7; ++count) fraction *= 10;
    }
    const std::string_view zone = text.substr(at);
    if (zone.empty()) return TryFromParts(year, month, day, hour, minute, second, fraction, DateTimeKind::Unspecified);
    // Validates the fields as written; with a numeric offset the value is not yet UTC until the
    // offset is removed below.
    auto value = TryFromParts(year, month, day, hour, minute, second, fraction, DateTimeKind::Utc);
    if (!value) return std::nullopt;
    if (zone == "Z") return value;
    int offsetHours, offsetMinutes;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !Digits(zone, 1, 2, offsetHours) || zone[3] != ':' ||
        !Digits(zone, 4, 2, offsetMinutes) || offsetHours > 14 || offsetMinutes > 59)
        return std::nullopt;
    const std::int64_t offset = (offsetHours * 60 + offsetMinutes) * TimeSpan::TicksPerMinute;
    // A positive offset is ahead of UTC and is subtracted: 20:00 at +02:00 becomes 18:00 UTC.
    const std::int64_t utcTicks = zone[0] == '+' ? value->Ticks() - offset : value->Ticks() + offset;
    // Near the calendar's ends the shift can leave the range: 0001-01-01T00:00:00+02:00 yields
    // nullopt instead of being clamped.
    if (!IsValidTicks(utcTicks)) return std::nullopt;
    return DateTime(utcTicks, DateTimeKind::Utc);
}

} // namespace Frostmere
