#pragma once
// The debug shifts of the clocks are a developer tool: only a build with the developer tools
// honours a stored offset. Any other build reads it as zero and says so once per key.
#include "game/shell/clocks/DateTime.h"

#include <string_view>

namespace Frostmere {

class DebugClockOffsets {
public:
    static bool HonouredInThisBuild();
    // The offset to use for a stored one under `key`.
    static TimeSpan Apply(std::string_view key, TimeSpan stored);
    static TimeSpan Apply(std::string_view key, TimeSpan stored, bool honoured);
    // Lets the next ignored offset of each key be logged again (tests).
    static void ResetLog();
};

} // namespace Frostmere
