#pragma once
// Date-times as the game's records hold them: 100-nanosecond ticks since 0001-01-01 00:00 with a
// kind (UTC, local or unspecified). Comparisons look at the ticks only, whatever the kind.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Frostmere {

enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

struct TimeSpan {
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    std::int64_t ticks = 0;

    static TimeSpan FromSeconds(double seconds);
    static constexpr TimeSpan FromDays(std::int64_t days) { return {days * TicksPerDay}; }
    double TotalSeconds() const { return static_cast<double>(ticks) / TicksPerSecond; }
    auto operator<=>(const TimeSpan&) const = default;
    TimeSpan operator+(TimeSpan other) const { return {ticks + other.ticks}; }
    TimeSpan operator-(TimeSpan other) const { return {ticks - other.ticks}; }
};

class DateTime {
public:
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999; // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    constexpr DateTime() = default;
    constexpr explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified) : _ticks(ticks), _kind(kind) {}

    // Throws std::out_of_range for fields outside the calendar.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
                              DateTimeKind kind = DateTimeKind::Unspecified);
    static std::optional<DateTime> TryFromParts(int year, int month, int day, int hour, int minute, int second,
                                                std::int64_t fractionTicks, DateTimeKind kind);
    // nullopt outside years 1 to 9999.
    static std::optional<DateTime> FromUnixSeconds(std::int64_t seconds);
    static bool IsValidTicks(std::int64_t ticks) { return ticks >= 0 && ticks <= MaxTicks; }

    std::int64_t Ticks() const { return _ticks; }
    DateTimeKind Kind() const { return _kind; }
    DateTime WithKind(DateTimeKind kind) const { return DateTime(_ticks, kind); }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((_ticks / TimeSpan::TicksPerHour) % 24); }
    int Minute() const { return static_cast<int>((_ticks / TimeSpan::TicksPerMinute) % 60); }
    int Second() const { return static_cast<int>((_ticks / TimeSpan::TicksPerSecond) % 60); }
    // 0 is Sunday.
    int DayOfWeek() const { return static_cast<int>((_ticks / TimeSpan::TicksPerDay + 1) % 7); }
    DateTime Date() const { return DateTime(_ticks - _ticks % TimeSpan::TicksPerDay, _kind); }
    TimeSpan TimeOfDay() const { return {_ticks % TimeSpan::TicksPerDay}; }
    std::int64_t UnixSeconds() const;

    // Results outside years 1 to 9999 are clamped to the range.
    DateTime operator+(TimeSpan span) const;
    DateTime operator-(TimeSpan span) const { return *this + TimeSpan{-span.ticks}; }
    TimeSpan operator-(DateTime other) const { return {_ticks - other._ticks}; }
    DateTime AddSeconds(double seconds) const { return *this + TimeSpan::FromSeconds(seconds); }
    DateTime AddDays(std::int64_t days) const { return *this + TimeSpan::FromDays(days); }

    bool operator==(const DateTime& other) const { return _ticks == other._ticks; }
    std::strong_ordering operator<=>(const DateTime& other) const { return _ticks <=> other._ticks; }

    // Conversions through the device's time zone.
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;

    // ISO 8601 with seven fractional digits: "2024-03-10T08:00:00.0000000Z" for UTC, an offset
    // for local times, nothing for unspecified ones.
    std::string ToRoundTrip() const;
    // Accepts "yyyy-MM-ddTHH:mm:ss[.f{1,7}][Z|±hh:mm]" and "yyyy-MM-dd"; a "Z" or offset gives UTC.
    static std::optional<DateTime> ParseRoundTrip(std::string_view text);

private:
    std::int64_t _ticks = 0;
    DateTimeKind _kind = DateTimeKind::Unspecified;
};

} // namespace Frostmere
