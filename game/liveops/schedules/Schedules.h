#pragma once
// Time windows read from data sets. A schedule never reads a clock: every question takes the
// instant to judge, and the caller decides which clock that is.
#include "game/shell/clocks/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere::Runtime::Features::RecurringSchedules {

class ISchedule {
public:
    virtual ~ISchedule() = default;
    virtual bool IsActiveAt(DateTime utcNow) const = 0;
    virtual std::optional<DateTime> CurrentWindowStartAt(DateTime utcNow) const = 0;
    // Exclusive.
    virtual std::optional<DateTime> CurrentWindowEndAt(DateTime utcNow) const = 0;
    virtual std::optional<DateTime> NextWindowStartAt(DateTime utcNow) const = 0;
};

// One window from the first active day 00:00 to the day after the last one.
class FixedWindowSchedule final : public ISchedule {
public:
    FixedWindowSchedule() = default;
    FixedWindowSchedule(DateTime firstActiveDay, DateTime lastActiveDay);
    static bool TryCreate(const std::optional<std::string>& startRaw, const std::optional<std::string>& endRaw,
                          FixedWindowSchedule& schedule);

    DateTime Start() const { return _start; }
    DateTime End() const { return _end; }

    bool IsActiveAt(DateTime utcNow) const override;
    std::optional<DateTime> CurrentWindowStartAt(DateTime utcNow) const override;
    std::optional<DateTime> CurrentWindowEndAt(DateTime utcNow) const override;
    std::optional<DateTime> NextWindowStartAt(DateTime utcNow) const override;

private:
    DateTime _start, _end;
};

// A window of DurationDays every DurationDays + CooldownDays from the anchor.
class RecurringSchedule final : public ISchedule {
public:
    RecurringSchedule() = default;
    RecurringSchedule(DateTime anchor, std::int32_t durationDays, std::int32_t cooldownDays)
        : _anchor(anchor), _durationDays(durationDays), _cooldownDays(cooldownDays) {}

    // Exactly "yyyy-MM-dd" after trimming blanks, as that date at 00:00 UTC.
    static bool TryParseTimestamp(const std::optional<std::string>& text, DateTime& date);
    static bool TryParseTimestamp(std::string_view text, DateTime& date);
    static bool TryParseTimestamp(const std::string& text, DateTime& date) {
        return TryParseTimestamp(std::string_view(text), date);
    }
    // "schedule_anchor", "schedule_duration_days", "schedule_cooldown_days" of the data set.
    static bool TryLoadFromDatabase(std::string_view dataSetId, RecurringSchedule& schedule);
    // The same from already read cells (the loader's rules without the registry).
    static bool TryCreate(const std::optional<std::string>& anchor, std::int32_t durationDays, std::int32_t cooldownDays,
                          RecurringSchedule& schedule);

    DateTime Anchor() const { return _anchor; }
    std::int32_t DurationDays() const { return _durationDays; }
    std::int32_t CooldownDays() const { return _cooldownDays; }
    std::int64_t CycleDays() const { return std::int64_t{_durationDays} + _cooldownDays; }

    double PositionInCycle(DateTime t) const;
    std::int64_t CycleIndex(DateTime t) const;
    DateTime WindowStartAt(DateTime t) const;
    DateTime WindowEndAt(DateTime t) const;
    DateTime NextWindowEndAt(DateTime t) const;
    bool HasLastWindowAt(DateTime t) const;
    DateTime LastWindowStartAt(DateTime t) const;
    DateTime LastWindowEndAt(DateTime t) const;
    // The same questions at GameTime's now (no feature judges its window by them).
    bool IsActive() const;
    DateTime CurrentWindowStart() const;
    DateTime CurrentWindowEnd() const;
    DateTime NextWindowStart() const;
    DateTime NextWindowEnd() const;
    bool HasLastWindow() const;
    DateTime LastWindowStart() const;
    DateTime LastWindowEnd() const;

    bool IsActiveAt(DateTime utcNow) const override;
    std::optional<DateTime> CurrentWindowStartAt(DateTime utcNow) const override;
    std::optional<DateTime> CurrentWindowEndAt(DateTime utcNow) const override;
    // Always a value, except for a schedule built by hand with no positive duration or cycle.
    std::optional<DateTime> NextWindowStartAt(DateTime utcNow) const override;

private:
    bool Degenerate() const { return _durationDays <= 0 || CycleDays() <= 0; }
    DateTime CycleStart(std::int64_t cycle) const;

    DateTime _anchor;
    std::int32_t _durationDays = 0;
    std::int32_t _cooldownDays = 0;
};

// One phase a Monday-to-Sunday week, the phases taking turns week by week from the anchor's week.
class WeeklyPhaseSchedule final : public ISchedule {
public:
    struct Phase {
        int Start = 0;              // day of week, Sunday 0
        std::int32_t Length = 0;    // days
        static int IsoIndex(int dayOfWeek) { return (dayOfWeek + 6) % 7; }
        bool FitsInOneWeek() const { return Length >= 1 && IsoIndex(Start) + std::int64_t{Length} <= 7; }
        // "Monday:3"
        std::string ToString() const;
        bool operator==(const Phase&) const = default;
    };

    WeeklyPhaseSchedule() = default;
    WeeklyPhaseSchedule(DateTime anchor, std::vector<Phase> phases) : _anchor(anchor), _phases(std::move(phases)) {}

    static bool TryLoadFromDatabase(std::string_view dataSetId, WeeklyPhaseSchedule& schedule,
                                    std::string_view keyPrefix = "schedule");
    static bool TryCreate(const std::optional<std::string>& anchor, const std::optional<std::string>& phases,
                          WeeklyPhaseSchedule& schedule);
    static bool TryParsePhases(const std::optional<std::string>& text, std::vector<Phase>& phases);
    static bool TryParsePhase(std::string_view text, Phase& phase);
    static bool TryParseDayOfWeek(std::string_view text, int& day);

    DateTime Anchor() const { return _anchor; }
    const std::vector<Phase>& Phases() const { return _phases; }
    bool IsDateActive(DateTime date) const;

    bool IsActiveAt(DateTime utcNow) const override;
    // When every day is active a run has no first or last day: the walk stops after one full
    // rotation of the phases, and each rotation (n weeks from the anchor's Monday) is a window.
    std::optional<DateTime> CurrentWindowStartAt(DateTime utcNow) const override;
    std::optional<DateTime> CurrentWindowEndAt(DateTime utcNow) const override;
    std::optional<DateTime> NextWindowStartAt(DateTime utcNow) const override;

private:
    const Phase* PhaseFor(DateTime date) const;
    std::int64_t WalkLimitDays() const { return 7 * static_cast<std::int64_t>(_phases.size()) + 7; }
    bool AlwaysActive() const;
    DateTime RotationStart(DateTime date) const;

    DateTime _anchor;
    std::vector<Phase> _phases;
};

} // namespace Frostmere::Runtime::Features::RecurringSchedules
