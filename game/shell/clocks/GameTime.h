#pragma once
// The static game clock for code outside the container: the device's time shifted by a debug
// offset kept under "GameTime_OffsetTicks". Persistent timers run on it.
#include "game/shell/clocks/DateTime.h"

namespace Frostmere {

class GameTime {
public:
    static constexpr const char* OFFSET_TICKS_KEY = "GameTime_OffsetTicks";

    static DateTime Now();
    static DateTime UtcNow();
    static TimeSpan Offset();
    static void SetOffset(TimeSpan offset);
    // Forgets the loaded offset so the next use reads the store again (a new store in tests).
    static void Reload();
};

} // namespace Frostmere
