#pragma once
// The time every reward reads, underneath the game clock and the container's clocks. With a
// time server's answer it is that answer advanced by the monotonic counter; before one (or with
// no time server set) it is the device's clock. Either way it never runs backwards: it is held at
// least at the highest time it has given, which is kept in the store across restarts and advanced
// by the monotonic counter while the game runs. A device clock moved back therefore reopens
// nothing; one moved forward offline cannot be told from waiting and counts once, after which
// the clock going back waits for real time to catch up. Local time is held the same way, so a
// zone moved west never replays a local day.
#include "game/shell/clocks/DateTime.h"

#include <cstdint>
#include <functional>

namespace Frostmere {

class TrustedTime {
public:
    static constexpr const char* UtcMarkKey = "TrustedTime_HighWaterUtcTicks";
    static constexpr const char* LocalMarkKey = "TrustedTime_HighWaterLocalTicks";

    static DateTime UtcNow();
    // Local time of the device's zone, with the same guard of its own.
    static DateTime Now();

    // A good answer of the time server (Unix seconds), dated to the monotonic counter now.
    static void AdoptServerTime(std::int64_t epochSeconds);
    static bool HasServerTime();

    // Writes the marks now (the game pauses or quits).
    static void Save();
    // The stored UTC mark, or nothing when none is stored (the autoplay's simulated week).
    static std::optional<DateTime> StoredUtcMark();

    // Seconds of a monotonic counter. The default is the process's steady clock; while a test
    // holds the device clock by hand no time passes unless it sets one.
    static void SetMonotonicSource(std::function<double()> seconds);
    // Forgets the marks and the server answer held in memory (a new store in tests). With
    // forgetStoredMarks, the marks already in the store are not read either: a device clock set
    // by hand is another clock, and what the machine's clock left there does not hold it.
    static void Reset(bool forgetStoredMarks = false);
};

} // namespace Frostmere
