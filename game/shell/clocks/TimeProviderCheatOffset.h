#pragma once
// A debug shift of the container's clocks, kept under "TimeProviderCheatOffset_Ticks".
#include "game/shell/clocks/DateTime.h"

namespace Frostmere {

class TimeProviderCheatOffset {
public:
    static constexpr const char* OffsetTicksKey = "TimeProviderCheatOffset_Ticks";

    TimeProviderCheatOffset();
    TimeSpan Offset() const { return _offset; }
    void SetOffset(TimeSpan offset);

private:
    TimeSpan _offset;
};

} // namespace Frostmere
