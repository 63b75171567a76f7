#pragma once
// The device's wall clock. Tests replace its source to move time forward without waiting.
#include "game/shell/clocks/DateTime.h"

#include <functional>

namespace Frostmere {

class DeviceClock {
public:
    static DateTime UtcNow();
    // Local time of the device's zone.
    static DateTime Now() { return UtcNow().ToLocalTime(); }

    // A source returning a UTC date-time; an empty one restores the system clock.
    // Setting one (or clearing it) also makes the trusted time start over from this clock.
    static void SetSource(std::function<DateTime()> utcNow);
    // The source set now (empty: the system clock), for one that builds on it.
    static std::function<DateTime()> CurrentSource();
    static DateTime SystemUtcNow();
    static bool HasSource();
};

} // namespace Frostmere
