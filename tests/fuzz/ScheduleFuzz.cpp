// Any text as a schedule's cells and any stored offer record: the parsers never crash, what they
// accept is well formed, and every window question answers in bounded time with a window that
// holds the instant asked about.
#include "game/liveops/offers/ScheduledOffer.h"
#include "game/liveops/schedules/Schedules.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::RecurringSchedules;
using Frostmere::Runtime::Features::ScheduledOffers::ScheduledOfferLocalStorage;

namespace {

// Byte 0 modulo 4 picks a parser, bytes 1 to 8 give an instant and the rest is text, split at the
// first '|' into two cells for the weekly and fixed schedules. Schedules that are accepted go
// through CheckWindows; the default case writes a stored offer record and reads it back instead.
// CheckWindows demands that a window's start and end come together, that a window is reported only
// while the schedule is active, and that it holds the instant with both ends included. The next
// start may equal the instant but not precede it.
void CheckWindows(const ISchedule& schedule, DateTime t) {
    const bool active = schedule.IsActiveAt(t);
    const auto start = schedule.CurrentWindowStartAt(t);
    const auto end = schedule.CurrentWindowEndAt(t);
    if (start.has_value() != end.has_value()) std::abort();
    if (start && (!active || *start > t || *end < t)) std::abort();
    if (const auto next = schedule.NextWindowStartAt(t); next && *next < t) std::abort();
}

// The modulo folds any 64-bit value into 0 to MaxTicks, so the constructor gets a tick count in
// range: MaxTicks stays as it is, MaxTicks + 1 becomes 0 and MaxTicks + 5 becomes 4.
DateTime Instant(std::uint64_t bits) {
    return DateTime(static_cast<std::int64_t>(bits % static_cast<std::uint64_t>(DateTime::MaxTicks + 1)), DateTimeKind::Utc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One selector byte and eight instant bytes must be there before the text; with exactly nine
    // bytes the text is empty.
    if (size < 9) return 0;
    std::uint64_t bits = 0;
    // Copied rather than cast, because data + 1 need not be aligned for a 64-bit read.
    std::memcpy(&bits, data + 1, sizeof bits);
    const DateTime t = Instant(bits);
    const std::string text(reinterpret_cast<const char*>(data + 9), size - 9);
    const auto split = text.find('|');
    const std::string first = text.substr(0, split);
    // Only the first '|' splits: "a|b|c" gives "a" and "b|c". With none, the whole text is the
    // first cell and the second is empty.
    const std::string second = split == std::string::npos ? std::string() : text.substr(split + 1);

    switch (data[0] % 4) {
    case 0: {
        WeeklyPhaseSchedule weekly;
        if (!WeeklyPhaseSchedule::TryCreate(first, second, weekly)) break;
        for (const auto& phase : weekly.Phases())
            if (!phase.FitsInOneWeek() || phase.Start < 0 || phase.Start > 6) std::abort();
        CheckWindows(weekly, t);
        break;
    }
    case 1: {
        FixedWindowSchedule fixed;
        if (!FixedWindowSchedule::TryCreate(first, second, fixed)) break;
        if (fixed.End() <= fixed.Start()) std::abort();
        CheckWindows(fixed, t);
        break;
    }
    case 2: {
        std::int32_t duration = 0, cooldown = 0;
        std::memcpy(&duration, data + 1, sizeof duration);
        std::memcpy(&cooldown, data + 5, sizeof cooldown);
        RecurringSchedule recurring;
        if (RecurringSchedule::TryCreate(first, duration, cooldown, recurring)) {
            CheckWindows(recurring, t);
            // The first instant is made of the same eight bytes as duration and cooldown, so it is
            // tied to them. The product gives a second instant; unsigned overflow simply wraps.
            CheckWindows(recurring, Instant(bits * 2654435761u));
        }
        // Built by hand, the checks are off: any numbers answer without a crash.
        DateTime anchor;
        if (RecurringSchedule::TryParseTimestamp(first, anchor)) {
            const RecurringSchedule raw(anchor, duration, cooldown);
            (void)raw.IsActiveAt(t);
            (void)raw.NextWindowStartAt(t);
            (void)raw.LastWindowEndAt(t);
        }
        break;
    }
    default: {
        const auto state = ScheduledOfferLocalStorage::Parse(text);
        if (!state) break;
        if (!DateTime::IsValidTicks(state->WindowStartTicks)) std::abort();
        const auto again = ScheduledOfferLocalStorage::Parse(ScheduledOfferLocalStorage::ToJson(*state));
        if (!again || !(*again == *state)) std::abort();
        break;
    }
    }
    return 0;
}
